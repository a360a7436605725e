#include "core/sfx/stubpruefung.h"

#include "core/engine/zipzugriff.h"
#include "zipformat/zipformat.h"

using namespace Qt::StringLiterals;

namespace kasto {

namespace {

QString verfahrensName(zip_uint16_t methode)
{
    switch (methode) {
    case 1: return u"Shrink"_s;
    case 6: return u"Implode"_s;
    case 9: return u"Deflate64"_s;
    case 12: return u"BZip2"_s;
    case 14: return u"LZMA"_s;
    case 93: return u"Zstandard"_s;
    case 95: return u"XZ"_s;
    case 98: return u"PPMd"_s;
    default: return u"Verfahren %1"_s.arg(methode);
    }
}

// A warning lists this many names; a message box with hundreds of lines helps nobody.
constexpr qsizetype kGezeigt = 10;

} // namespace

QList<StubFremderEintrag> stubNichtEntpackbar(const QString &zip)
{
    QList<StubFremderEintrag> fremd;
    qint64 vorspann = 0;
    int code = 0;
    const engine::ZipHandle za = engine::oeffneLesend(zip, &vorspann, &code);
    if (!za)
        return fremd;
    const zip_int64_t n = zip_get_num_entries(za.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        // libzip names the method behind WinZip AES, as the stub reads it.
        if (zip_stat_index(za.get(), zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_COMP_METHOD)
            || zipformat::stubEntpackt(st.comp_method))
            continue;
        // Folders hold no data: their method does not matter.
        if (engine::eintragArt(za.get(), zip_uint64_t(i)) == engine::Art::Ordner)
            continue;
        fremd.append({engine::gelisteterName(za.get(), zip_uint64_t(i)), verfahrensName(st.comp_method)});
    }
    return fremd;
}

QString stubWarnung(const QList<StubFremderEintrag> &eintraege)
{
    QString text = eintraege.size() == 1
                       ? u"Ein Eintrag ist mit einem Verfahren gepackt, das das SFX-Archiv nicht entpacken kann "
                         u"(es entpackt nur gespeicherte und mit Deflate gepackte Einträge):"_s
                       : u"%1 Einträge sind mit Verfahren gepackt, die das SFX-Archiv nicht entpacken kann "
                         u"(es entpackt nur gespeicherte und mit Deflate gepackte Einträge):"_s.arg(eintraege.size());
    for (qsizetype i = 0; i < eintraege.size() && i < kGezeigt; ++i)
        text += u"\n%1 (%2)"_s.arg(eintraege.at(i).name, eintraege.at(i).verfahren);
    if (eintraege.size() > kGezeigt)
        text += u"\n… und %1 weitere"_s.arg(eintraege.size() - kGezeigt);
    return text;
}

} // namespace kasto
