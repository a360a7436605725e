#include "rohdaten.h"

#include "testutil.h"

namespace testutil {

RohEintrag gespeichert(const QByteArray &name, const QByteArray &inhalt)
{
    RohEintrag e;
    e.name = name;
    e.daten = inhalt;
    e.inhalt = inhalt;
    e.groesse = quint64(inhalt.size());
    return e;
}

RohEintrag gepackt(const QByteArray &name, const QByteArray &inhalt)
{
    RohEintrag e = gespeichert(name, inhalt);
    e.daten = rohDeflate(inhalt);
    e.methode = 8;
    return e;
}

RohEintrag rohLink(const QByteArray &name, const QByteArray &ziel)
{
    RohEintrag e = gespeichert(name, ziel);
    e.attribute = 0120777u << 16;
    return e;
}

QByteArray rohesZip(const QList<RohEintrag> &eintraege, const QByteArray &kommentar)
{
    constexpr quint64 kVoll = 0xFFFFFFFF;
    constexpr quint16 dosZeit = 12 << 11;
    constexpr quint16 dosDatum = ((2010 - 1980) << 9) | (6 << 5) | 15;
    QByteArray zip, cd;
    QList<quint64> lokal;
    for (const RohEintrag &e : eintraege) {
        const quint32 crc = rohzip::crc32(e.inhalt);
        const quint64 komp = e.kompGroesse < 0 ? quint64(e.daten.size()) : quint64(e.kompGroesse);
        const QByteArray kopf = le(20, 2) + le(0x0800, 2) + le(e.methode, 2) + le(dosZeit, 2) + le(dosDatum, 2)
                                + le(crc, 4) + le(qMin(komp, kVoll), 4) + le(qMin(e.groesse, kVoll), 4)
                                + le(quint64(e.name.size()), 2);
        if (e.lokalVon >= 0) {
            lokal << lokal.at(e.lokalVon);
        } else {
            lokal << quint64(zip.size());
            zip += "PK\3\4" + kopf + le(0, 2) + e.name + e.daten;
        }
        QByteArray extra = e.extra;
        if (e.groesse >= kVoll || komp >= kVoll) {
            QByteArray z64;
            if (e.groesse >= kVoll)
                z64 += le(e.groesse, 8);
            if (komp >= kVoll)
                z64 += le(komp, 8);
            extra.prepend(le(1, 2) + le(quint64(z64.size()), 2) + z64);
        }
        cd += "PK\1\2" + le(e.erstelltMit, 2) + kopf + le(quint64(extra.size()), 2) + le(0, 2) + le(0, 2) + le(0, 2)
              + le(e.attribute, 4) + le(lokal.last(), 4) + e.name + extra;
    }
    const quint64 n = quint64(eintraege.size());
    return zip + cd + "PK\5\6" + le(0, 4) + le(n, 2) + le(n, 2) + le(quint64(cd.size()), 4) + le(quint64(zip.size()), 4)
           + le(quint64(kommentar.size()), 2) + kommentar;
}

QByteArray mitZip64Ende(const QByteArray &zip, quint64 cdGroesse, quint64 cdOffset)
{
    const QByteArray ohneEnde = zip.left(zip.lastIndexOf("PK\5\6"));
    const quint64 pos = quint64(ohneEnde.size());
    return ohneEnde + "PK\6\6" + le(44, 8) + le(45, 2) + le(45, 2) + le(0, 8) + le(1, 8) + le(1, 8) + le(cdGroesse, 8)
           + le(cdOffset, 8) + "PK\6\7" + le(0, 4) + le(pos, 8) + le(1, 4) + "PK\5\6" + le(0, 4) + le(0xFFFF, 2)
           + le(0xFFFF, 2) + le(0xFFFFFFFF, 4) + le(0xFFFFFFFF, 4) + le(0, 2);
}

QByteArray zipMitGroesse(qsizetype groesse, quint32 seed)
{
    // local header 30 + 5, central header 46 + 5, end record 22
    return rohesZip({gespeichert("x.bin", randomBytes(groesse - 108, seed))});
}

} // namespace testutil
