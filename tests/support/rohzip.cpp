#include "rohzip.h"

#include <zlib.h>

namespace rohzip {

QByteArray le(quint64 v, int n)
{
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b += char(v >> (8 * i));
    return b;
}

quint32 crc32(const QByteArray &inhalt)
{
    return quint32(::crc32(0, reinterpret_cast<const Bytef *>(inhalt.constData()), uInt(inhalt.size())));
}

QByteArray deflate(const QByteArray &inhalt)
{
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    QByteArray out(qsizetype(deflateBound(&z, uLong(inhalt.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(inhalt.constData()));
    z.avail_in = uInt(inhalt.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    const bool ok = ::deflate(&z, Z_FINISH) == Z_STREAM_END;
    out.truncate(qsizetype(z.total_out));
    deflateEnd(&z);
    return ok ? out : QByteArray();
}

Eintrag gespeichert(const QByteArray &name, const QByteArray &inhalt)
{
    Eintrag e;
    e.name = name;
    e.daten = inhalt;
    e.crc = crc32(inhalt);
    e.groesse = quint64(inhalt.size());
    return e;
}

Eintrag deflated(const QByteArray &name, const QByteArray &inhalt)
{
    Eintrag e = gespeichert(name, inhalt);
    e.daten = deflate(inhalt);
    e.methode = 8;
    return e;
}

namespace {

// Flags to the sizes, as local and central headers share them. Sizes that do not fit 32 bits
// are written as 0xFFFFFFFF (the caller adds the ZIP64 field).
QByteArray gemeinsam(const Eintrag &e)
{
    const auto k32 = [](quint64 v) { return le(v > 0xFFFFFFFFu ? 0xFFFFFFFFu : v, 4); };
    return le(e.flags, 2) + le(e.methode, 2) + le(0x7A21, 2) + le(0x5A8C, 2) + le(e.crc, 4)
         + k32(e.kompGroesse.value_or(quint64(e.daten.size()))) + k32(e.groesse);
}

} // namespace

QByteArray lokalerKopf(const Eintrag &e)
{
    return "PK\3\4" + le(20, 2) + gemeinsam(e) + le(quint64(e.name.size()), 2) + le(quint64(e.extraLokal.size()), 2)
         + e.name + e.extraLokal;
}

QByteArray archiv(const QList<Eintrag> &eintraege, const QByteArray &kommentar, QList<quint64> *offsets)
{
    QByteArray datei;
    QByteArray cd;
    for (const Eintrag &e : eintraege) {
        const quint64 hier = quint64(datei.size());
        if (e.lokalSchreiben)
            datei += lokalerKopf(e) + e.daten;
        const quint64 offset = e.lokalOffset.value_or(hier);
        if (offsets)
            offsets->append(offset);
        cd += "PK\1\2" + le(e.erstelltMit, 2) + le(20, 2) + gemeinsam(e) + le(quint64(e.name.size()), 2)
            + le(quint64(e.extraZentral.size()), 2) + le(0, 2) + le(0, 2) + le(0, 2) + le(e.externeAttribute, 4)
            + le(offset > 0xFFFFFFFFu ? 0xFFFFFFFFu : offset, 4) + e.name + e.extraZentral;
    }
    const quint64 cdOffset = quint64(datei.size());
    const quint64 cdGroesse = quint64(cd.size());
    const quint64 n = quint64(eintraege.size());
    datei += cd;
    // Numbers that do not fit the end record go into the ZIP64 end record and its locator.
    const bool zip64 = n > 0xFFFF || cdOffset > 0xFFFFFFFFu || cdGroesse > 0xFFFFFFFFu;
    if (zip64) {
        const quint64 hier = quint64(datei.size());
        datei += "PK\6\6" + le(44, 8) + le(45, 2) + le(45, 2) + le(0, 8) + le(n, 8) + le(n, 8) + le(cdGroesse, 8)
               + le(cdOffset, 8) + "PK\6\7" + le(0, 4) + le(hier, 8) + le(1, 4);
    }
    const auto k16 = [zip64](quint64 v) { return le(zip64 ? 0xFFFF : v, 2); };
    const auto k32 = [zip64](quint64 v) { return le(zip64 ? 0xFFFFFFFF : v, 4); };
    datei += "PK\5\6" + le(0, 4) + k16(n) + k16(n) + k32(cdGroesse) + k32(cdOffset)
           + le(quint64(kommentar.size()), 2) + kommentar;
    return datei;
}

} // namespace rohzip
