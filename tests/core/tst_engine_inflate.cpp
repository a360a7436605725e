// Extraction and test of deflated entries read in one piece: the bytes that went in, the same
// as the peers give; damage reported with the texts of the streaming path; one action reads the
// archive it opened first.
#include "tst_engine_hilfe.h"

#include "core/engine/inflieren.h"
#include "core/engine/statustexte.h"
#include "rohzip.h"

#include <QTemporaryDir>

#include <zlib.h>

using namespace Qt::StringLiterals;
using namespace enginetest;
using kasto::engine::Grund;

namespace {

// Compressible, not trivially: hex digits of random bytes with runs of words in between.
QByteArray inhaltVon(qsizetype groesse, quint32 seed)
{
    QByteArray b;
    b.reserve(groesse + 64);
    const QByteArray zufall = testutil::randomBytes(groesse / 2 + 16, seed).toHex();
    for (qsizetype i = 0; b.size() < groesse; i += 48)
        b += zufall.mid(i % (zufall.size() - 48), 48) + " Zeile " + QByteArray::number(i) + '\n';
    b.truncate(groesse);
    return b;
}

// More than the engine inflates in one piece (8 MiB): streamed.
constexpr qsizetype kGross = qsizetype(9) << 20;

bool verschluessele(const QString &zip, int verfahren, const char *passwort)
{
    int err = 0;
    zip_t *za = zip_open(QFile::encodeName(zip).constData(), 0, &err);
    if (!za)
        return false;
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        if (zip_file_set_encryption(za, zip_uint64_t(i), zip_uint16_t(verfahren), passwort) != 0) {
            zip_discard(za);
            return false;
        }
    }
    return zip_close(za) == 0;
}

} // namespace

class tst_EngineInflate : public QObject
{
    Q_OBJECT

private slots:
    // The folding CRC gives zlib's value at every length and alignment, in one piece or two.
    void crcWieZlib_data()
    {
        QTest::addColumn<int>("laenge");
        QTest::addColumn<int>("versatz");
        for (const int laenge : {0, 1, 15, 16, 17, 63, 64, 65, 255, 4096 + 7, (1 << 20) + 3})
            for (const int versatz : {0, 1, 3})
                QTest::addRow("%d bytes at +%d", laenge, versatz) << laenge << versatz;
    }
    void crcWieZlib()
    {
        QFETCH(int, laenge);
        QFETCH(int, versatz);
        const QByteArray b = testutil::randomBytes(laenge + versatz, quint32(laenge));
        const char *p = b.constData() + versatz;
        const uLong zlib = crc32(0, reinterpret_cast<const Bytef *>(p), uInt(laenge));
        QCOMPARE(kasto::engine::crc32Weiter(0, p, size_t(laenge)), uint32_t(zlib));
        const size_t haelfte = size_t(laenge) / 2;
        QCOMPARE(kasto::engine::crc32Weiter(kasto::engine::crc32Weiter(0, p, haelfte), p + haelfte,
                                            size_t(laenge) - haelfte),
                 uint32_t(zlib));
    }

    // Every way an entry's data can be stored gives back exactly what went in, testing passes,
    // and the peers read the same bytes from the archive.
    void gleicheBytes_data()
    {
        QTest::addColumn<int>("methode");
        QTest::addColumn<int>("verfahren");
        QTest::addColumn<qsizetype>("groesse");
        QTest::newRow("stored") << int(ZIP_CM_STORE) << int(ZIP_EM_NONE) << qsizetype(70000);
        QTest::newRow("deflated, empty") << int(ZIP_CM_DEFLATE) << int(ZIP_EM_NONE) << qsizetype(0);
        QTest::newRow("deflated, one byte") << int(ZIP_CM_DEFLATE) << int(ZIP_EM_NONE) << qsizetype(1);
        QTest::newRow("deflated, several blocks") << int(ZIP_CM_DEFLATE) << int(ZIP_EM_NONE) << qsizetype(1000003);
        QTest::newRow("deflated, streamed") << int(ZIP_CM_DEFLATE) << int(ZIP_EM_NONE) << kGross;
        QTest::newRow("zipcrypto, deflated") << int(ZIP_CM_DEFLATE) << int(ZIP_EM_TRAD_PKWARE) << qsizetype(300001);
        QTest::newRow("zipcrypto, stored") << int(ZIP_CM_STORE) << int(ZIP_EM_TRAD_PKWARE) << qsizetype(70000);
        QTest::newRow("aes, deflated") << int(ZIP_CM_DEFLATE) << int(ZIP_EM_AES_256) << qsizetype(300001);
        QTest::newRow("aes, deflated, short") << int(ZIP_CM_DEFLATE) << int(ZIP_EM_AES_128) << qsizetype(19);
    }
    void gleicheBytes()
    {
        QFETCH(int, methode);
        QFETCH(int, verfahren);
        QFETCH(qsizetype, groesse);
        QTemporaryDir tmp;
        const QString zip = tmp.filePath(u"g.zip"_s);
        const QByteArray inhalt = inhaltVon(groesse, 7);
        const QByteArray klein = inhaltVon(5000, 8);
        QVERIFY(baueArchiv(zip, {{"daten.txt", inhalt, ZIP_FL_ENC_UTF_8, 0, methode},
                                 {"dir/klein.txt", klein, ZIP_FL_ENC_UTF_8, 0, methode}}));
        if (verfahren != ZIP_EM_NONE)
            QVERIFY(verschluessele(zip, verfahren, "richtig"));

        UnzipComponent u;
        Mitschnitt m(u);
        u.passwortFrage = [](const kasto::engine::LesePasswortFrage &) {
            return kasto::engine::LesePasswortAntwort{false, u"richtig"_s};
        };
        u.setZipFile(zip);
        u.setTestOnly(true);
        QVERIFY2(u.ExtractAll(), qPrintable(m.letzter()));
        u.setTestOnly(false);
        const QString ziel = tmp.filePath(u"ziel"_s);
        u.setTargetFolder(ziel);
        QVERIFY2(u.ExtractAll(), qPrintable(m.letzter()));
        QCOMPARE(testutil::readFile(ziel + u"/daten.txt"_s), inhalt);
        QCOMPARE(testutil::readFile(ziel + u"/dir/klein.txt"_s), klein);

        // 7-Zip reads every kind; Info-ZIP's unzip all but AES.
        bool verglichen = false;
        if (testutil::haveProgram(u"7zz"_s)) {
            const auto r = peer(u"7zz"_s, {u"e"_s, u"-so"_s, u"-prichtig"_s, zip, u"daten.txt"_s});
            QCOMPARE(r.exitCode, 0);
            QVERIFY(r.out == inhalt);
            verglichen = true;
        }
        if (testutil::haveProgram(u"unzip"_s) && verfahren != ZIP_EM_AES_128 && verfahren != ZIP_EM_AES_256) {
            const auto r = peer(u"unzip"_s, {u"-p"_s, u"-P"_s, u"richtig"_s, zip, u"daten.txt"_s});
            QCOMPARE(r.exitCode, 0);
            QVERIFY(r.out == inhalt);
            verglichen = true;
        }
        if (!verglichen)
            QSKIP("peer programs 7zz and unzip are not installed: compared with the input only");
    }

    // Damage found while inflating or checking gives the text and reason it always gave, small
    // entries (inflated in one piece) and large ones (streamed) alike; nothing is written.
    void schaden_data()
    {
        QTest::addColumn<QString>("fall");
        QTest::addColumn<qsizetype>("groesse");
        QTest::addColumn<Grund>("grund");
        QTest::addColumn<QString>("grundText"); // the reason in the entry's text
        for (const qsizetype g : {qsizetype(300000), kGross}) {
            const char *art = g == kGross ? "streamed" : "in one piece";
            QTest::addRow("wrong crc, %s", art) << u"crc"_s << g << Grund::Crc << kasto::engine::grundText(Grund::Crc);
            QTest::addRow("reserved block type, %s", art)
                << u"block"_s << g << Grund::Daten << kasto::engine::grundText(Grund::Daten, ZIP_ER_ZLIB);
            QTest::addRow("stream cut short, %s", art) << u"abgeschnitten"_s << g << Grund::Crc
                                                       << kasto::engine::grundText(Grund::Crc);
            QTest::addRow("declared one byte longer, %s", art)
                << u"laenger"_s << g << Grund::Groesse << kasto::engine::texte::grundZuKurz(g, g + 1);
            QTest::addRow("declared one byte shorter, %s", art)
                << u"kuerzer"_s << g << Grund::Groesse << kasto::engine::texte::grundZuLang(g - 1);
        }
    }
    void schaden()
    {
        QFETCH(QString, fall);
        QFETCH(qsizetype, groesse);
        QFETCH(Grund, grund);
        QFETCH(QString, grundText);
        const QByteArray inhalt = inhaltVon(groesse, 9);
        rohzip::Eintrag e = rohzip::deflated("x.txt", inhalt);
        if (fall == u"crc"_s)
            e.crc ^= 0x00010000u;
        else if (fall == u"block"_s)
            e.daten[0] = char(e.daten[0] | 0x06); // BTYPE 11: reserved
        else if (fall == u"abgeschnitten"_s)
            e.daten.truncate(e.daten.size() / 2);
        else if (fall == u"laenger"_s)
            e.groesse += 1;
        else if (fall == u"kuerzer"_s)
            e.groesse -= 1;
        QTemporaryDir tmp;
        const QString zip = tmp.filePath(u"s.zip"_s);
        QVERIFY(testutil::writeFile(zip, rohzip::archiv({rohzip::gespeichert("a.txt", "a"), e})));
        const QString ziel = tmp.filePath(u"ziel"_s);
        for (const bool test : {true, false}) {
            UnzipComponent u;
            Mitschnitt m(u);
            u.setZipFile(zip);
            u.setTestOnly(test);
            u.setTargetFolder(ziel);
            const QString text = test ? kasto::engine::texte::testFehler(u"x.txt"_s, grundText)
                                      : kasto::engine::texte::eintragFehler(u"x.txt"_s, grundText);
            // All entries (the data may go to a second thread) and the one entry alone.
            for (const bool alle : {true, false}) {
                QVERIFY(!(alle ? u.ExtractAll() : u.ExtractFile(u"x.txt"_s)));
                const auto &erg = u.ergebnis();
                QCOMPARE(erg.ursache(), grund);
                QCOMPARE(erg.probleme.size(), 1);
                QCOMPARE(erg.probleme.first().text, text);
                QVERIFY(m.texte.contains(text));
            }
        }
        QCOMPARE(baum(ziel), (QMap<QString, QByteArray>{{u"a.txt"_s, "a"}}));
    }

    // A stop between the blocks of a streamed entry: nothing of it stays, nor its folder; the
    // progress stops at the block before.
    void stopImStrom()
    {
        QTemporaryDir tmp;
        const QString zip = tmp.filePath(u"g.zip"_s);
        QVERIFY(baueArchiv(zip, {{"tief/x.txt", inhaltVon(kGross, 4)}}));
        const QString ziel = tmp.filePath(u"ziel"_s);
        UnzipComponent u;
        int gefragt = 0;
        u.abbruch = [&gefragt] { return ++gefragt == 4; }; // before the entry, after blocks 1 to 3
        QList<qint64> fortschritt;
        connect(&u, &UnzipComponent::Progress, this, [&](qint64 c, qint64, const QString &) { fortschritt << c; });
        u.setZipFile(zip);
        u.setTargetFolder(ziel);
        QVERIFY(!u.ExtractAll());
        QCOMPARE(u.ergebnis().grund, Grund::Abgebrochen);
        QCOMPARE(fortschritt, (QList<qint64>{0, 256 * 1024, 512 * 1024, 768 * 1024}));
        QCOMPARE(baum(ziel), (QMap<QString, QByteArray>{}));
    }

    // One action (the ticked rows, one call each) reads the archive it opened at its first call:
    // replacing the file in between changes nothing until the action ends.
    void aktionOeffnetEinmal_data()
    {
        QTest::addColumn<bool>("test");
        QTest::newRow("extract") << false;
        QTest::newRow("test") << true;
    }
    void aktionOeffnetEinmal()
    {
        QFETCH(bool, test);
        QTemporaryDir tmp;
        const QString zip = tmp.filePath(u"a.zip"_s);
        const QString neu = tmp.filePath(u"neu.zip"_s);
        QVERIFY(baueArchiv(zip, {{"a.txt", "alt a"}, {"b.txt", inhaltVon(20000, 3)}}));
        QVERIFY(baueArchiv(neu, {{"a.txt", "neu a"}}));
        const QString ziel = tmp.filePath(u"ziel"_s);
        UnzipComponent u;
        Mitschnitt m(u);
        u.setZipFile(zip);
        u.setTestOnly(test);
        u.setTargetFolder(ziel);
        u.beginneAktion();
        QVERIFY(u.ExtractFile(u"a.txt"_s));
#ifdef Q_OS_WIN
        QSKIP("Windows deletes no file that is open: the archive cannot be swapped during the action");
#endif
        QVERIFY(QFile::remove(zip));
        QVERIFY(QFile::rename(neu, zip));
        QVERIFY2(u.ExtractFile(u"b.txt"_s), qPrintable(m.letzter()));
        u.beendeAktion();
        if (!test)
            QCOMPARE(baum(ziel), (QMap<QString, QByteArray>{{u"a.txt"_s, "alt a"}, {u"b.txt"_s, inhaltVon(20000, 3)}}));
        // A new action sees the new file.
        u.beginneAktion();
        QVERIFY(!u.ExtractFile(u"b.txt"_s));
        QCOMPARE(u.ergebnis().ursache(), Grund::EintragFehlt);
        u.beendeAktion();
    }
};

QTEST_GUILESS_MAIN(tst_EngineInflate)
#include "tst_engine_inflate.moc"
