// The PPMd decoder on the raw data of archives 7-Zip wrote: orders from 2 to 16, models that
// fill their memory many times over and start afresh or cut themselves down, text, binary and
// runs of zeros, each decoded to the bytes packed. Streams cut short, with a byte flipped, with
// a header 7-Zip never writes or a size that lies are damage.
#include "core/engine/dekoder.h"
#include "dekodieren.h"
#include "testutil.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using Fehler = kasto::engine::Dekoder::Fehler;

namespace {

struct Ausgang {
    QByteArray daten;
    Fehler fehler = Fehler::Keiner;
};

// Decodes `roh` as an entry of `groesse` bytes, handing the raw data over in pieces of at most
// `einStueck` bytes and taking the output in pieces of `ausStueck`, one byte past the end as
// the engine does.
Ausgang dekodiere(const QByteArray &roh, quint64 groesse, qsizetype ausStueck = 65536, qsizetype einStueck = 65536)
{
    kasto::engine::Eintragsangaben angaben;
    angaben.methode = kasto::engine::methode::Ppmd;
    angaben.groesse = groesse;
    angaben.gepackt = quint64(roh.size());
    auto d = kasto::engine::dekoderFuer(angaben, testutil::leserUeber(roh, einStueck));
    if (!d)
        qFatal("no decoder for method 98");
    Ausgang a;
    a.fehler = testutil::liesAus(*d, a.daten, ausStueck, groesse);
    return a;
}

// Words drawn at random from a small vocabulary, with numbers between them: text that keeps
// adding contexts at every order, so a model of 1 MiB fills up again and again.
QByteArray text(qsizetype groesse, quint32 seed)
{
    static const QList<QByteArray> woerter{"Kasto",  "packt",   "und",    "entpackt", "die",    "Datei",
                                           "Ordner", "Archiv",  "wird",   "nicht",    "mit",    "einem",
                                           "Fehler", "gemeldet", "Zeile", "Fenster",  "Eintrag", "der"};
    const QByteArray zufall = testutil::randomBytes(groesse, seed);
    QByteArray t;
    t.reserve(groesse + 32);
    for (qsizetype i = 0; t.size() < groesse; i += 2) {
        const auto a = quint8(zufall[i]);
        const auto b = quint8(zufall[i + 1]);
        t += woerter[a % woerter.size()];
        t += b % 7 == 0 ? ' ' + QByteArray::number(a * 37 + b) + ".\n" : QByteArray(" ");
    }
    t.truncate(groesse);
    return t;
}

} // namespace

class tst_DekoderPpmd : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    int m_nummer = 0;

    // The raw data of `inhalt` packed by 7-Zip with these options; "" when 7zz failed or kept
    // the file stored.
    QByteArray siebenPpmd(const QByteArray &inhalt, const QStringList &optionen)
    {
        const QString ordner = m_tmp.path() + u"/%1"_s.arg(++m_nummer);
        if (!testutil::writeFile(ordner + u"/datei"_s, inhalt))
            return {};
        const auto r = testutil::run(u"7zz"_s, QStringList{u"a"_s, u"-tzip"_s, u"-bso0"_s, u"-bsp0"_s, u"-mm=PPMd"_s}
                                                   + optionen + QStringList{u"a.zip"_s, u"datei"_s},
                                     ordner);
        int methode = -1;
        quint32 crc = 0;
        const QByteArray roh =
            r.exitCode == 0 ? testutil::rohVon(ordner + u"/a.zip"_s, u"datei"_s, &crc, &methode) : QByteArray();
        return methode == kasto::engine::methode::Ppmd ? roh : QByteArray();
    }

private slots:
    void initTestCase() { QVERIFY(m_tmp.isValid()); }

    // 7-Zip's stream decodes to the bytes packed, the model set up as its header says: order,
    // memory, and what happens when the memory is full (start afresh, or cut off, which
    // 7-Zip chooses from -mx=7 on).
    void siebenZip_data()
    {
        QTest::addColumn<QByteArray>("inhalt");
        QTest::addColumn<QStringList>("optionen");
        QTest::addColumn<int>("ordnung");
        QTest::addColumn<int>("mib");    // 0: whatever 7-Zip picks
        QTest::addColumn<bool>("schnitt");
        const QByteArray t = text(3 << 20, 1);
        QByteArray binaer = testutil::readFile(QCoreApplication::applicationFilePath()).left(2 << 20);
        const QByteArray mix = t.left(400000) + testutil::randomBytes(100000, 2) + t.mid(400000, 300000);
        const auto zeile = [](const char *name, const QByteArray &inhalt, const QStringList &optionen, int ordnung,
                              int mib, bool schnitt) {
            QTest::newRow(name) << inhalt << optionen << ordnung << mib << schnitt;
        };
        zeile("text, order 2, 1 MiB", t, {u"-mo=2"_s, u"-mmem=1m"_s}, 2, 1, false);
        zeile("text, order 6, 1 MiB, restart", t, {u"-mo=6"_s, u"-mmem=1m"_s}, 6, 1, false);
        zeile("text, order 8, 1 MiB, cut-off", t, {u"-mo=8"_s, u"-mmem=1m"_s, u"-mx=9"_s}, 8, 1, true);
        zeile("text, order 16, 1 MiB, restart", t, {u"-mo=16"_s, u"-mmem=1m"_s}, 16, 1, false);
        zeile("text, order 16, 1 MiB, cut-off", t, {u"-mo=16"_s, u"-mmem=1m"_s, u"-mx=9"_s}, 16, 1, true);
        zeile("text, 7-Zip's defaults", t, {}, 8, 0, false);
        zeile("binary, order 16, 1 MiB, cut-off", binaer, {u"-mo=16"_s, u"-mmem=1m"_s, u"-mx=9"_s}, 16, 1, true);
        zeile("binary, order 8, 2 MiB, restart", binaer, {u"-mo=8"_s, u"-mmem=2m"_s}, 8, 2, false);
        zeile("zeros, order 16", QByteArray(1 << 20, '\0'), {u"-mo=16"_s, u"-mx=9"_s}, 16, 0, true);
        zeile("text and random bytes, order 4, 1 MiB", mix, {u"-mo=4"_s, u"-mmem=1m"_s}, 4, 1, false);
        zeile("text and random bytes, -mx=9", mix, {u"-mx=9"_s}, 12, 0, true);
    }
    void siebenZip()
    {
        QFETCH(QByteArray, inhalt);
        QFETCH(QStringList, optionen);
        QFETCH(int, ordnung);
        QFETCH(int, mib);
        QFETCH(bool, schnitt);
        if (!testutil::haveProgram(u"7zz"_s))
            QSKIP("peer program 7zz is not installed");
        QVERIFY(!inhalt.isEmpty());
        const QByteArray roh = siebenPpmd(inhalt, optionen);
        QVERIFY2(roh.size() > 2, "7zz did not write a PPMd entry");
        const auto kopf = quint16(quint8(roh[0]) | (quint8(roh[1]) << 8));
        QCOMPARE(int(kopf & 0x0F) + 1, ordnung);
        if (mib != 0)
            QCOMPARE(int((kopf >> 4) & 0xFF) + 1, mib);
        QCOMPARE(kopf >> 12, schnitt ? 1 : 0);
        const Ausgang a = dekodiere(roh, quint64(inhalt.size()));
        QCOMPARE(a.fehler, Fehler::Keiner);
        QVERIFY(a.daten == inhalt); // QCOMPARE would print megabytes
    }

    // Raw data and output in pieces of one byte, and across the buffers' boundaries.
    void stueckweise_data()
    {
        QTest::addColumn<int>("einStueck");
        QTest::addColumn<int>("ausStueck");
        QTest::newRow("raw 1, out 1") << 1 << 1;
        QTest::newRow("raw 1, out 65536") << 1 << 65536;
        QTest::newRow("raw 4093, out 7") << 4093 << 7;
    }
    void stueckweise()
    {
        QFETCH(int, einStueck);
        QFETCH(int, ausStueck);
        if (!testutil::haveProgram(u"7zz"_s))
            QSKIP("peer program 7zz is not installed");
        const QByteArray t = text(200000, 3);
        const QByteArray roh = siebenPpmd(t, {u"-mo=8"_s});
        QVERIFY(!roh.isEmpty());
        const Ausgang a = dekodiere(roh, quint64(t.size()), ausStueck, einStueck);
        QCOMPARE(a.fehler, Fehler::Keiner);
        QVERIFY(a.daten == t);
    }

    // Damage found by the decoder itself (the CRC is the caller's): never more bytes than
    // declared, never a crash or a loop (ASan, UBSan and the fuzzer watch the rest).
    void schaden_data()
    {
        QTest::addColumn<QByteArray>("roh");
        QTest::addColumn<qint64>("groesse");
        if (!testutil::haveProgram(u"7zz"_s))
            QSKIP("peer program 7zz is not installed");
        const QByteArray t = text(300000, 4);
        const QByteArray roh = siebenPpmd(t, {u"-mo=8"_s, u"-mmem=1m"_s, u"-mx=9"_s});
        QVERIFY(!roh.isEmpty());
        const auto n = qint64(t.size());
        const auto gekippt = [&](qsizetype wo, char maske) {
            QByteArray r = roh;
            r[wo] = char(r[wo] ^ maske);
            return r;
        };
        QTest::newRow("cut in half") << roh.left(roh.size() / 2) << n;
        QTest::newRow("last byte missing") << roh.left(roh.size() - 1) << n;
        QTest::newRow("header only") << roh.left(2) << n;
        QTest::newRow("no data at all") << QByteArray() << n;
        QTest::newRow("a byte flipped in the middle") << gekippt(roh.size() / 2, 0x10) << n;
        QTest::newRow("last byte flipped") << gekippt(roh.size() - 1, 0x01) << n;
        QTest::newRow("restoration method 2") << gekippt(1, 0x30) << n;
        QTest::newRow("order 1") << gekippt(0, 0x07) << n;
        // The end mark comes one byte early; one byte short, a symbol comes where the end mark
        // should be.
        QTest::newRow("declared one byte longer") << roh << n + 1;
        QTest::newRow("declared one byte shorter") << roh << n - 1;
    }
    void schaden()
    {
        QFETCH(QByteArray, roh);
        QFETCH(qint64, groesse);
        const Ausgang a = dekodiere(roh, quint64(groesse));
        QCOMPARE(a.fehler, Fehler::Beschaedigt);
        QVERIFY(a.daten.size() <= groesse);
    }

    // An empty entry may come without any data.
    void leer()
    {
        QCOMPARE(dekodiere({}, 0).fehler, Fehler::Keiner);
        QCOMPARE(dekodiere({}, 0).daten, QByteArray());
    }
};

QTEST_GUILESS_MAIN(tst_DekoderPpmd)
#include "tst_dekoder_ppmd.moc"
