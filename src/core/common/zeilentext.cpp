/*
 * Formats the date, size and ratio columns of an entry row and masks control characters in names.
 * datumText has a fast path that writes digits straight into a fixed 17-character string when
 * every field fits in two digits.
 */
#include "core/common/zeilentext.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kasto {

namespace {

QString zweistellig(int n) { return QString::number(n).rightJustified(2, u'0'); }

} // namespace

QString datumText(int day, int month, int year, int hour, int minute)
{
    const auto klein = [](int n) { return n >= 0 && n <= 99; };
    // A field outside 0..99 does not fit two characters, so this path lets QString::number write
    // it in full.
    if (!(klein(day) && klein(month) && klein(year) && klein(hour) && klein(minute))) {
        const QString century = year >= 80 ? u"19"_s : u"20"_s;
        return zweistellig(day) + u'.' + zweistellig(month) + u'.' + century + zweistellig(year) + u"  "_s
               + zweistellig(hour) + u':' + zweistellig(minute);
    }
    // A list of many entries asks for this once per row: written into place, no temporaries.
    QString text(17, Qt::Uninitialized);
    QChar *z = text.data();
    const auto zwei = [&z](int n) {
        *z++ = QChar(u'0' + n / 10);
        *z++ = QChar(u'0' + n % 10);
    };
    zwei(day);
    *z++ = u'.';
    zwei(month);
    *z++ = u'.';
    zwei(year >= 80 ? 19 : 20);
    zwei(year);
    *z++ = u' ';
    *z++ = u' ';
    zwei(hour);
    *z++ = u':';
    zwei(minute);
    return text;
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
    // Text without control characters comes back unchanged, which spares the copy in the common
    // case.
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
