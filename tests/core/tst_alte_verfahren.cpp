// Shrink and Implode, the methods of PKZIP 1.x. No tool of today writes them, so the fixtures
// come from altpacker (coded from the published format); Info-ZIP's unzip, which reads both, judges
// every one, and our decoders must give the bytes it gives, in pieces of any size. Damaged, cut and
// hostile streams end in an error, never in a crash, a loop or bytes that pass for the entry.

#include "altpacker.h"
#include "core/engine/dekoder.h"
#include "rohzip.h"
#include "testutil.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <zip.h>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;
using kasto::engine::Dekoder;
using kasto::engine::Eintragsangaben;
using kasto::engine::RohLeser;
using Fehler = Dekoder::Fehler;
using namespace altpacker;

namespace {

// Text from a small vocabulary: repeats enough for long strings and matches, varied enough to
// fill an LZW table.
QByteArray text(qsizetype groesse, quint32 seed)
{
    static const char *const woerter[] = {"Archiv", "Eintrag", "Datei", "Ordner", "packen", "lesen", "und",
                                          "der", "die", "das", "mit", "Zeile", "Kasto", "alt", "neu", "Baum"};
    QByteArray b;
    quint32 x = seed;
    while (b.size() < groesse) {
        x = x * 1103515245u + 12345u;
        b += woerter[(x >> 16) % 16];
        b += (x >> 8) % 11 == 0 ? '\n' : ' ';
        if ((x >> 4) % 7 == 0)
            b += QByteArray::number((x >> 12) % 1000);
    }
    b.truncate(groesse);
    return b;
}

Eintragsangaben angaben(quint16 methode, quint16 flags, quint64 groesse)
{
    Eintragsangaben a;
    a.methode = methode;
    a.flags = flags;
    a.groesse = groesse;
    return a;
}

std::unique_ptr<Dekoder> dekoder(const Eintragsangaben &a, RohLeser leser)
{
    return a.methode == kasto::engine::methode::Shrink ? kasto::engine::shrinkDekoder(a, std::move(leser))
                                                        : kasto::engine::implodeDekoder(a, std::move(leser));
}

// Hands out `roh` in pieces of at most `stueck` bytes.
RohLeser ausSpeicher(const QByteArray &roh, size_t stueck)
{
    return [roh, stueck, pos = qsizetype(0)](char *puffer, size_t max) mutable -> int64_t {
        const qsizetype n = std::min<qsizetype>({qsizetype(max), qsizetype(stueck), roh.size() - pos});
        std::copy_n(roh.constData() + pos, n, puffer);
        pos += n;
        return n;
    };
}

struct Ausgabe {
    QByteArray daten;
    Fehler fehler = Fehler::Keiner;
    bool fehlgeschlagen = false;
    bool zuverlaessig = true; // more than asked for never came, and the end or failure stayed
};

// Everything the decoder gives, asked for `stueck` bytes at a time.
Ausgabe alles(Dekoder &d, size_t stueck)
{
    Ausgabe a;
    std::vector<char> puffer(stueck);
    for (;;) {
        const int64_t n = d.lies(puffer.data(), stueck);
        if (n <= 0) {
            a.fehlgeschlagen = n < 0;
            a.fehler = d.fehler();
            a.zuverlaessig = d.lies(puffer.data(), stueck) == n && (n < 0) == (a.fehler != Fehler::Keiner);
            return a;
        }
        if (size_t(n) > stueck) {
            a.zuverlaessig = false;
            return a;
        }
        a.daten.append(puffer.data(), qsizetype(n));
    }
}

Ausgabe dekodiere(quint16 methode, quint16 flags, const QByteArray &roh, quint64 groesse, size_t stueck = 4096,
                  size_t rohStueck = 100000)
{
    auto d = dekoder(angaben(methode, flags, groesse), ausSpeicher(roh, rohStueck));
    return alles(*d, stueck);
}

struct Fall {
    quint16 methode;
    quint16 flags;
    QByteArray inhalt;
    QByteArray roh;
};

// The archive of one entry "alt.txt" with `roh` as its data, written to `zip`.
bool archivSchreiben(const QString &zip, const Fall &fall, const QByteArray &roh)
{
    rohzip::Eintrag e = rohzip::gespeichert("alt.txt", fall.inhalt);
    e.methode = fall.methode;
    e.flags |= fall.flags;
    e.daten = roh;
    return testutil::writeFile(zip, rohzip::archiv({e}));
}

} // namespace

Q_DECLARE_METATYPE(Fall)

class tst_AlteVerfahren : public QObject
{
    Q_OBJECT

private:
    static void faelle()
    {
        QTest::addColumn<Fall>("fall");
        using kasto::engine::methode::Implode;
        using kasto::engine::methode::Shrink;

        // Each fixture must show what its name says.
        const QByteArray klein = text(3000, 1);
        ShrinkBericht sb;
        QByteArray roh = shrink(klein, 400, &sb);
        QVERIFY(sb.leerungen == 1 && sb.breite == 10 && sb.vorgriffe > 0);
        QTest::newRow("shrink, partial clear, 10-bit codes") << Fall{Shrink, 0, klein, roh};

        const QByteArray gross = text(400000, 2);
        roh = shrink(gross, 0, &sb);
        QVERIFY(sb.leerungen >= 2 && sb.breite == 13 && sb.waisen > 0);
        QTest::newRow("shrink, 13-bit codes, full table cleared, orphaned entries") << Fall{Shrink, 0, gross, roh};

        const QByteArray kurz = "aaaaaaaaaaaaaaaaaaaaaaaaab";
        QTest::newRow("shrink, runs of one byte") << Fall{Shrink, 0, kurz, shrink(kurz)};
        QTest::newRow("shrink, one byte") << Fall{Shrink, 0, "x", shrink("x")};

        for (const quint16 flags : {0x00, 0x02, 0x04, 0x06}) {
            // Random bytes twice, nearly a window apart, and a run longer than the longest match.
            const int fenster = flags & 0x02 ? 8192 : 4096;
            const QByteArray zufall = testutil::randomBytes(fenster - 300, flags);
            const QByteArray inhalt = text(6000, 3) + zufall + zufall + QByteArray(700, 'z') + text(500, 5);
            ImplodeBericht ib;
            roh = implode(inhalt, flags, 0, &ib);
            QVERIFY(ib.laengsterTreffer == (flags & 0x04 ? 321 : 320) && ib.weitesterAbstand > fenster - 400);
            QVERIFY(ib.laengsterCode - ib.kuerzesterCode >= 4);
            QTest::addRow("implode, %d KiB window, %d trees", fenster / 1024, flags & 0x04 ? 3 : 2)
                << Fall{Implode, flags, inhalt, roh};
        }
        const QByteArray nullen = QByteArray(40, '\0') + text(2000, 4);
        QTest::newRow("implode, a match before the first byte reads zeros")
            << Fall{Implode, 0x06, nullen, implode(nullen, 0x06, 40)};
        QTest::newRow("implode, one byte") << Fall{Implode, 0x04, "x", implode("x", 0x04)};
    }

private slots:
    // Every fixture is one unzip tests and unpacks to its bytes; libzip hands its raw data over
    // (as the engine will read it), and our decoders give the same bytes.
    void wieUnzip_data() { faelle(); }
    void wieUnzip()
    {
        QFETCH(Fall, fall);
        QTemporaryDir tmp;
        const QString zip = tmp.filePath(u"alt.zip"_s);
        QVERIFY(archivSchreiben(zip, fall, fall.roh));

        if (testutil::haveProgram(u"unzip"_s)) {
            const auto t = testutil::run(u"unzip"_s, {u"-t"_s, zip});
            QVERIFY2(t.exitCode == 0, t.out.constData());
            const auto p = testutil::run(u"unzip"_s, {u"-p"_s, zip, u"alt.txt"_s});
            QCOMPARE(p.exitCode, 0);
            QVERIFY(p.out == fall.inhalt);
        }

        int err = 0;
        zip_t *za = zip_open(QFile::encodeName(zip).constData(), ZIP_RDONLY, &err);
        QVERIFY(za);
        const auto schliessen = qScopeGuard([za] { zip_discard(za); });
        zip_file_t *zf = zip_fopen_index(za, 0, ZIP_FL_COMPRESSED);
        QVERIFY(zf);
        const auto d = dekoder(angaben(fall.methode, fall.flags, quint64(fall.inhalt.size())),
                               [zf](char *puffer, size_t max) -> int64_t { return zip_fread(zf, puffer, max); });
        const Ausgabe a = alles(*d, 65536);
        zip_fclose(zf);
        QCOMPARE(a.fehler, Fehler::Keiner);
        QVERIFY(a.zuverlaessig);
        QVERIFY(a.daten == fall.inhalt);

        if (!testutil::haveProgram(u"unzip"_s))
            QSKIP("unzip is not installed: the fixture was not judged by a peer");
    }

    // Any piece size, of the output asked for and of the raw data handed in.
    void stueckweise_data() { faelle(); }
    void stueckweise()
    {
        QFETCH(Fall, fall);
        const quint64 groesse = quint64(fall.inhalt.size());
        for (const auto &[aus, ein] : {std::pair<size_t, size_t>{1, 1}, {7, 3}, {333, 1}, {8193, 5}}) {
            const Ausgabe a = dekodiere(fall.methode, fall.flags, fall.roh, groesse, aus, ein);
            QCOMPARE(a.fehler, Fehler::Keiner);
            QVERIFY(a.zuverlaessig);
            QVERIFY2(a.daten == fall.inhalt, qPrintable(u"pieces of %1 out, %2 in"_s.arg(aus).arg(ein)));
        }
    }

    // Cut data end in Beschaedigt. A flipped byte gets unzip's verdict: damaged (our decoder fails,
    // or its bytes fail the CRC the caller checks) or, where the change does not show (a longer
    // distance inside a run, bits after the last code), the entry's bytes. Nothing comes out past
    // the declared size.
    void beschaedigt_data() { faelle(); }
    void beschaedigt()
    {
        QFETCH(Fall, fall);
        const quint64 groesse = quint64(fall.inhalt.size());
        const quint32 crc = rohzip::crc32(fall.inhalt);
        // The last byte always holds bits of the last code.
        for (const qsizetype weg : {qsizetype(1), fall.roh.size() / 2, fall.roh.size()}) {
            const Ausgabe a = dekodiere(fall.methode, fall.flags, fall.roh.chopped(weg), groesse);
            QVERIFY2(a.fehlgeschlagen && a.fehler == Fehler::Beschaedigt, qPrintable(u"%1 bytes cut"_s.arg(weg)));
            QVERIFY(a.zuverlaessig);
        }

        if (!testutil::haveProgram(u"unzip"_s))
            QSKIP("unzip is not installed: flipped bytes need a peer's verdict");
        QTemporaryDir tmp;
        const QString zip = tmp.filePath(u"kaputt.zip"_s);
        for (const qsizetype wo : {qsizetype(0), fall.roh.size() / 3, fall.roh.size() / 2, fall.roh.size() - 1}) {
            for (const char maske : {char(0x01), char(0x80), char(0xFF)}) {
                QByteArray kaputt = fall.roh;
                kaputt[wo] = char(kaputt[wo] ^ maske);
                const Ausgabe a = dekodiere(fall.methode, fall.flags, kaputt, groesse);
                QVERIFY(a.zuverlaessig && quint64(a.daten.size()) <= groesse);
                const QString wie = u"byte %1 ^ %2"_s.arg(wo).arg(int(uchar(maske)));
                QVERIFY2(!a.fehlgeschlagen || a.fehler == Fehler::Beschaedigt, qPrintable(wie));
                const bool heil = !a.fehlgeschlagen && quint64(a.daten.size()) == groesse && rohzip::crc32(a.daten) == crc;
                QVERIFY(archivSchreiben(zip, fall, kaputt));
                const bool unzipHeil = testutil::run(u"unzip"_s, {u"-tqq"_s, zip}).exitCode == 0;
                // Where unzip takes a first Shrink code above 255 by its low byte, that is damage here.
                const bool ersterCodeKeinByte = fall.methode == kasto::engine::methode::Shrink
                                              && (uchar(kaputt[0]) | (uchar(kaputt[1]) & 1) << 8) > 255;
                QVERIFY2(heil == unzipHeil || (!heil && ersterCodeKeinByte),
                         qPrintable(wie + (unzipHeil ? u", unzip: intact"_s : u", unzip: damaged"_s)));
            }
        }
    }

    // Streams no compressor writes: each is reported as damaged, and decoding ends.
    void feindlich_data()
    {
        QTest::addColumn<int>("methode");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QByteArray>("roh");
        using kasto::engine::methode::Implode;
        using kasto::engine::methode::Shrink;
        const auto codes = [](std::initializer_list<std::pair<int, int>> folge) {
            BitSchreiber b;
            for (const auto &[code, breite] : folge)
                b.bits(quint32(code), breite);
            return b.fertig();
        };
        QTest::newRow("shrink, first code an escape") << int(Shrink) << 0 << codes({{256, 9}, {1, 9}, {65, 10}});
        QTest::newRow("shrink, first code not a byte") << int(Shrink) << 0 << codes({{300, 9}, {65, 9}});
        QTest::newRow("shrink, code not yet defined") << int(Shrink) << 0 << codes({{65, 9}, {66, 9}, {300, 9}});
        QTest::newRow("shrink, code after the next one") << int(Shrink) << 0 << codes({{65, 9}, {258, 9}, {66, 9}});
        QTest::newRow("shrink, unknown escape") << int(Shrink) << 0 << codes({{65, 9}, {256, 9}, {3, 9}, {66, 9}});
        QTest::newRow("shrink, codes past 13 bits")
            << int(Shrink) << 0
            << codes({{65, 9}, {256, 9}, {1, 9}, {256, 10}, {1, 10}, {256, 11}, {1, 11}, {256, 12}, {1, 12},
                      {256, 13}, {1, 13}, {66, 13}});
        // After the clear, 257 is free and the lowest: the next entry names itself as its prefix.
        QTest::newRow("shrink, a code that is its own prefix")
            << int(Shrink) << 0 << codes({{97, 9}, {98, 9}, {257, 9}, {256, 9}, {2, 9}, {99, 9}, {257, 9}, {97, 9}});

        const QByteArray gleich6 = QByteArray("\x03") + QByteArray(4, char(0xF5));   // 64 codes of 6 bits
        const QByteArray lit8 = QByteArray("\x0F") + QByteArray(16, char(0xF7));     // 256 codes of 8 bits
        const QByteArray daten = QByteArray(64, char(0x5A));
        QTest::newRow("implode, too few lengths")
            << int(Implode) << 0 << QByteArray("\x03\xF5\xF5\xF5\xE5", 5) + gleich6 + daten;
        QTest::newRow("implode, too many lengths")
            << int(Implode) << 0 << QByteArray("\x04\xF5\xF5\xF5\xF5\x05", 6) + gleich6 + daten;
        QTest::newRow("implode, lengths claiming codes twice")
            << int(Implode) << 0 << QByteArray("\x03\xF4\xF4\xF4\xF4", 5) + gleich6 + daten;
        QTest::newRow("implode, codes left unused")
            << int(Implode) << 0 << gleich6 + QByteArray("\x03\xF6\xF6\xF6\xF6", 5) + daten;
        QTest::newRow("implode, literal tree cut") << int(Implode) << 0x04 << lit8.left(9);
        QTest::newRow("implode, data end inside a code") << int(Implode) << 0x04 << lit8 + gleich6 + gleich6 + "\x01";
    }
    void feindlich()
    {
        QFETCH(int, methode);
        QFETCH(int, flags);
        QFETCH(QByteArray, roh);
        const Ausgabe a = dekodiere(quint16(methode), quint16(flags), roh, 1000);
        QVERIFY(a.fehlgeschlagen && a.zuverlaessig);
        QCOMPARE(a.fehler, Fehler::Beschaedigt);
    }

    // A failing read is a read error, not damage; an empty entry needs no data at all.
    void lesefehlerUndLeer_data()
    {
        QTest::addColumn<int>("methode");
        QTest::addColumn<int>("flags");
        QTest::newRow("shrink") << int(kasto::engine::methode::Shrink) << 0;
        QTest::newRow("implode") << int(kasto::engine::methode::Implode) << 0x06;
    }
    void lesefehlerUndLeer()
    {
        QFETCH(int, methode);
        QFETCH(int, flags);
        const QByteArray roh = methode == kasto::engine::methode::Shrink ? shrink(text(5000, 9))
                                                                         : implode(text(5000, 9), quint16(flags));
        bool einmal = false;
        auto d = dekoder(angaben(quint16(methode), quint16(flags), 5000),
                         [&](char *puffer, size_t max) -> int64_t {
                             if (einmal)
                                 return -1;
                             einmal = true;
                             const qsizetype n = std::min<qsizetype>(qsizetype(max), roh.size() / 2);
                             std::copy_n(roh.constData(), n, puffer);
                             return n;
                         });
        const Ausgabe a = alles(*d, 100);
        QVERIFY(a.fehlgeschlagen && a.zuverlaessig);
        QCOMPARE(a.fehler, Fehler::Lesefehler);

        const Ausgabe leer = dekodiere(quint16(methode), quint16(flags), {}, 0);
        QCOMPARE(leer.fehler, Fehler::Keiner);
        QVERIFY(!leer.fehlgeschlagen && leer.daten.isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_AlteVerfahren)
#include "tst_alte_verfahren.moc"
