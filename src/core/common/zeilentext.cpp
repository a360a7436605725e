#include "core/common/zeilentext.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kasto {

namespace {

QString zweistellig(int n) { return QString::number(n).rightJustified(2, u'0'); }

} // namespace

QString datumText(int day, int month, int year, int hour, int minute)
{
    const QString century = year >= 80 ? u"19"_s : u"20"_s;
    return zweistellig(day) + u'.' + zweistellig(month) + u'.' + century + zweistellig(year) + u"  "_s
           + zweistellig(hour) + u':' + zweistellig(minute);
}

QString groesseText(qint64 size) { return QString::number(size).rightJustified(10, u' '); }

QString ratioText(int ratio) { return QString::number(ratio).rightJustified(3, u' ') + u'%'; }

bool istSteuerzeichen(QChar c)
{
    return c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() <= 0x9f);
}

bool hatSteuerzeichen(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), istSteuerzeichen);
}

QString ohneSteuerzeichen(const QString &text)
{
    if (!hatSteuerzeichen(text))
        return text;
    QString out = text;
    for (QChar &c : out) {
        if (istSteuerzeichen(c))
            c = QChar::ReplacementCharacter;
    }
    return out;
}

} // namespace kasto
