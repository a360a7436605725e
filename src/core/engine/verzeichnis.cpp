#include "core/engine/verzeichnis.h"

#include "core/engine/statustexte.h"
#include "core/engine/zipzugriff.h"
#include "zipformat/zipformat.h"

#include <QFile>

#include <algorithm>
#include <vector>

namespace zf = kasto::zipformat;

namespace kasto::engine {

namespace {

QByteArray lesenAn(QFile &f, uint64_t position, uint64_t laenge)
{
    if (position > uint64_t(f.size()) || laenge > uint64_t(f.size()) - position || !f.seek(qint64(position)))
        return {};
    QByteArray b = f.read(qint64(laenge));
    return b.size() == qint64(laenge) ? b : QByteArray();
}

zf::Bytes bytesVon(const QByteArray &b)
{
    return {reinterpret_cast<const uint8_t *>(b.constData()), size_t(b.size())};
}

} // namespace

QString verzeichnisPruefen(const QString &path, qint64 vorspann, zip_t *za, std::vector<uint16_t> *flags)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return texte::grundNichtLesbar();
    const zf::EndeErgebnis fund = endeInDatei(f);
    const zip_int64_t anzahl = zip_get_num_entries(za, 0);
    // An empty archive has nothing to overlap; libzip reads one behind leading bytes as it is.
    if (anzahl == 0 && fund.fehler == zf::Fehler::Keiner && fund.ende.anzahl == 0)
        return {};
    // libzip and this reader must see the same directory; where they do not, nobody can say
    // which entries the archive holds.
    if (fund.fehler != zf::Fehler::Keiner || fund.ende.vorspann != uint64_t(vorspann)
        || fund.ende.anzahl != uint64_t(anzahl))
        return texte::grundVerzeichnisUneindeutig();
    const zf::Ende &ende = fund.ende;
    const QByteArray cd = lesenAn(f, ende.vorspann + ende.cdOffset, ende.cdGroesse);
    if (cd.size() != qint64(ende.cdGroesse))
        return texte::grundBeschaedigt();

    std::vector<zf::Bereich> bereiche;
    bereiche.reserve(size_t(anzahl));
    if (flags) {
        flags->clear();
        flags->reserve(size_t(anzahl));
    }
    uint64_t ersterKopf = UINT64_MAX;
    QString insVerzeichnis;
    zf::Bytes rest = bytesVon(cd);
    for (zip_int64_t i = 0; i < anzahl; ++i) {
        const zf::Zentral z = zf::zentralLesen(rest);
        const char *name = zip_get_name(za, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        if (z.fehler != zf::Fehler::Keiner || !name || std::string_view(name).size() != z.name.size()
            || std::string_view(name).compare(0, z.name.size(), reinterpret_cast<const char *>(z.name.data()),
                                              z.name.size())
                   != 0)
            return texte::grundVerzeichnisUneindeutig();
        const zf::Bereich b = zf::datenBereich(z.daten, size_t(i));
        if (b.ende > ende.cdOffset && insVerzeichnis.isEmpty())
            insVerzeichnis = texte::grundReichtInsVerzeichnis(eintragName(za, zip_uint64_t(i)));
        ersterKopf = std::min(ersterKopf, b.anfang);
        bereiche.push_back(b);
        if (flags)
            flags->push_back(z.daten.flags);
        rest = rest.subspan(z.laenge);
    }
    // The first entry's local header must stand where the directory says; offsets that are all
    // wrong by the same amount (a directory offset that lies) otherwise show up as a riddle for
    // every entry.
    if (!bereiche.empty() && ersterKopf < ende.cdOffset
        && lesenAn(f, ende.vorspann + ersterKopf, 4) != QByteArrayView("PK\3\4"))
        return texte::grundKeinLokalerKopf();
    if (!insVerzeichnis.isEmpty())
        return insVerzeichnis;
    if (const auto u = zf::ueberlappungFinden(bereiche))
        return texte::grundUeberlappung(eintragName(za, u->erster), eintragName(za, u->zweiter));
    return {};
}

} // namespace kasto::engine
