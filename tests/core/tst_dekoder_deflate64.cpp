// The Deflate64 decoder on the raw data of archives 7-Zip wrote and on streams built bit by bit
// here: the bytes 7-Zip extracts, in every piece size the caller asks for; damage, hostile code
// tables and streams cut short reported as damage, never a read or write out of bounds (ASan).
#include "core/engine/dekoder.h"
#include "core/engine/dekoder_deflate64.h"
#include "core/engine/inflieren.h"
#include "dekodieren.h"
#include "rohdaten.h"
#include "testutil.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

#include <array>
#include <cstring>

using namespace Qt::StringLiterals;
using kasto::engine::Dekoder;
using Fehler = kasto::engine::Dekoder::Fehler;

namespace {

struct Ausgang {
    QByteArray daten;
    Fehler fehler = Fehler::Keiner;
    kasto::engine::Deflate64Zaehler zaehler;
};

// Decodes `roh` handing it over in pieces of at most `einStueck` bytes and taking the output in
// pieces of `ausStueck`. After the end (or an error) further calls must keep saying so.
Ausgang dekodiere(const QByteArray &roh, qsizetype ausStueck, qsizetype einStueck = 1 << 16)
{
    auto d = kasto::engine::deflate64Dekoder({}, testutil::leserUeber(roh, einStueck));
    Ausgang a;
    a.fehler = testutil::liesAus(*d, a.daten, ausStueck);
    a.zaehler = *kasto::engine::deflate64Zaehler(*d);
    return a;
}

// Words with a small vocabulary: short matches at every distance.
QByteArray text(qsizetype groesse, quint32 seed)
{
    const QByteArray zufall = testutil::randomBytes(groesse, seed);
    QByteArray t;
    t.reserve(groesse + 16);
    for (qsizetype i = 0; t.size() < groesse; i += 3) {
        const auto w = quint8(zufall[i]);
        t += QByteArray::number(w % 97, 36) + (w % 5 ? "en " : "ung\n");
    }
    t.truncate(groesse);
    return t;
}

// Random blocks of 33..64 KiB each written twice: matches of codes 30 and 31 only.
QByteArray fern(int bloecke, quint32 seed)
{
    QByteArray f;
    for (int i = 0; i < bloecke; ++i) {
        const QByteArray b = testutil::randomBytes(33000 + (i * 7919) % 32500, seed + quint32(i));
        f += b + b;
    }
    return f;
}

// Ones and zeros written LSB first, Huffman codes MSB first, as Deflate packs them.
class Bits
{
public:
    void wert(quint32 v, int n)
    {
        for (int i = 0; i < n; ++i)
            bit((v >> i) & 1u);
    }
    void code(quint32 c, int laenge)
    {
        for (int i = laenge - 1; i >= 0; --i)
            bit((c >> i) & 1u);
    }
    void ausrichten()
    {
        while (m_n != 0)
            bit(0);
    }
    void bytes(const QByteArray &b)
    {
        ausrichten();
        m_b += b;
    }
    QByteArray fertig()
    {
        ausrichten();
        return m_b;
    }

private:
    void bit(quint32 b)
    {
        m_akku = quint8(m_akku | (b << m_n));
        if (++m_n == 8) {
            m_b += char(m_akku);
            m_akku = 0;
            m_n = 0;
        }
    }
    QByteArray m_b;
    quint8 m_akku = 0;
    int m_n = 0;
};

// The fixed code of Deflate's literal/length alphabet.
void festesSymbol(Bits &b, int s)
{
    if (s < 144)
        b.code(quint32(0x30 + s), 8);
    else if (s < 256)
        b.code(quint32(0x190 + s - 144), 9);
    else if (s < 280)
        b.code(quint32(s - 256), 7);
    else
        b.code(quint32(0xC0 + s - 280), 8);
}

// A block of the fixed code with these literal/length symbols (extra bits go in by hand after).
Bits festerBlock(std::initializer_list<int> symbole, bool letzter = true)
{
    Bits b;
    b.wert(letzter ? 1 : 0, 1);
    b.wert(1, 2);
    for (const int s : symbole)
        festesSymbol(b, s);
    return b;
}

// A stored block; `laenge` and `gegen` (its complement) as written unless given.
void gespeicherterBlock(Bits &b, const QByteArray &teil, bool letzter, int laenge = -1, int gegen = -1)
{
    if (laenge < 0)
        laenge = int(teil.size());
    if (gegen < 0)
        gegen = ~laenge & 0xFFFF;
    b.wert(letzter ? 1 : 0, 1);
    b.wert(0, 2);
    b.ausrichten();
    b.wert(quint32(laenge), 16);
    b.wert(quint32(gegen), 16);
    b.bytes(teil);
}

// Canonical codes for these lengths (also for sets that are no prefix code: they are what the
// hostile streams are made of).
QList<quint32> kanonisch(const QList<int> &laengen)
{
    std::array<quint32, 17> zahl{}, naechster{};
    for (const int l : laengen)
        ++zahl[size_t(l)];
    zahl[0] = 0;
    quint32 c = 0;
    for (size_t l = 1; l < 17; ++l) {
        c = (c + zahl[l - 1]) << 1;
        naechster[l] = c;
    }
    QList<quint32> codes;
    for (const int l : laengen)
        codes << (l ? naechster[size_t(l)]++ : 0);
    return codes;
}

// A dynamic block's header. The code-length code has every symbol (16, 17, 18 in 2 bits, the
// lengths 0..15 in 6) unless `clLaengen` says otherwise; each item is a code-length symbol with
// its extra bits; then the block's symbols follow through `symbol`.
struct Dynamisch {
    QList<int> lit, dist;                 // code lengths; their counts go into HLIT and HDIST
    QList<std::array<int, 3>> folge = {}; // symbol, extra bits, extra value; empty: lit + dist plainly
    QList<int> clLaengen = {};
};

struct Block {
    QList<quint32> litCodes, distCodes;
    QList<int> lit, dist;
};

Block dynamisch(Bits &b, const Dynamisch &d, bool letzter)
{
    static constexpr std::array<int, 19> reihe = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    QList<int> cl = d.clLaengen;
    if (cl.isEmpty()) {
        cl = QList<int>(19, 6);
        cl[16] = cl[17] = cl[18] = 2;
    }
    const QList<quint32> clCodes = kanonisch(cl);
    b.wert(letzter ? 1 : 0, 1);
    b.wert(2, 2);
    b.wert(quint32(d.lit.size() - 257), 5);
    b.wert(quint32(d.dist.size() - 1), 5);
    b.wert(19 - 4, 4);
    for (const int s : reihe)
        b.wert(quint32(cl[s]), 3);
    QList<std::array<int, 3>> folge = d.folge;
    if (folge.isEmpty())
        for (const int l : d.lit + d.dist)
            folge.append({l, 0, 0});
    for (const auto &[s, n, v] : folge) {
        b.code(clCodes[s], cl[s]);
        b.wert(quint32(v), n);
    }
    return {kanonisch(d.lit), kanonisch(d.dist), d.lit, d.dist};
}

// Lengths with these symbols set to `laenge` and all else 0.
QList<int> laengen(int anzahl, std::initializer_list<std::pair<int, int>> gesetzt)
{
    QList<int> l(anzahl, 0);
    for (const auto &[s, n] : gesetzt) {
        if (s >= anzahl)
            qFatal("symbol %d outside an alphabet of %d", s, anzahl);
        l[s] = n;
    }
    return l;
}

// The data 7-Zip wrote, shared by the tests: made once.
struct Archiv {
    QTemporaryDir tmp;
    QString zip;
    QString ausgepackt; // by `7zz x`
    QMap<QString, QByteArray> inhalt;
};

} // namespace

class tst_DekoderDeflate64 : public QObject
{
    Q_OBJECT

    Archiv m_a;
    bool m_mit7zip = false;

    struct Von7zip {
        QByteArray roh;   // the entry's data as stored
        QByteArray daten; // what `7zz x` made of them
        quint32 crc = 0;
        bool deflate64 = false;
    };
    Von7zip von7zip(const QString &name) const
    {
        Von7zip v;
        int methode = -1;
        v.roh = testutil::rohVon(m_a.zip, name, &v.crc, &methode);
        v.daten = testutil::readFile(m_a.ausgepackt + u'/' + name);
        v.deflate64 = methode == kasto::engine::methode::Deflate64 && !v.roh.isEmpty();
        return v;
    }

private slots:
    void initTestCase()
    {
        if (!testutil::haveProgram(u"7zz"_s))
            return;
        const QByteArray gemischt = text(300000, 4) + testutil::randomBytes(200000, 5) + text(300000, 6);
        m_a.inhalt = {{u"text.txt"_s, text(2500000, 1)},
                      {u"nullen.bin"_s, QByteArray(3000000, '\0')},
                      {u"fern.bin"_s, fern(12, 100)},
                      {u"gemischt.bin"_s, gemischt}};
        const QString quelle = m_a.tmp.filePath(u"quelle"_s);
        QStringList args = {u"a"_s, u"-tzip"_s, u"-mm=Deflate64"_s, u"-bd"_s};
        m_a.zip = m_a.tmp.filePath(u"d64.zip"_s);
        args << m_a.zip;
        for (auto it = m_a.inhalt.cbegin(); it != m_a.inhalt.cend(); ++it) {
            QVERIFY(testutil::writeFile(quelle + u'/' + it.key(), it.value()));
            args << it.key();
        }
        QCOMPARE(testutil::run(u"7zz"_s, args, quelle).exitCode, 0);
        m_a.ausgepackt = m_a.tmp.filePath(u"x"_s);
        QCOMPARE(testutil::run(u"7zz"_s, {u"x"_s, u"-bd"_s, u"-o"_s + m_a.ausgepackt, m_a.zip}).exitCode, 0);
        m_mit7zip = true;
    }

    // 7-Zip's streams give 7-Zip's bytes and the entry's CRC, whatever pieces the caller takes;
    // the file with repeats 33..64 KiB apart really uses distance codes 30 and 31.
    void wie7zip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qsizetype>("stueck");
        for (const char *name : {"text.txt", "nullen.bin", "fern.bin", "gemischt.bin"})
            for (const qsizetype stueck : {qsizetype(1), qsizetype(7), qsizetype(65536), qsizetype(1) << 20})
                QTest::addRow("%s in pieces of %lld", name, qlonglong(stueck)) << QString::fromLatin1(name) << stueck;
    }
    void wie7zip()
    {
        QFETCH(QString, name);
        QFETCH(qsizetype, stueck);
        if (!m_mit7zip)
            QSKIP("7zz is not installed: no archive to read");
        const Von7zip v = von7zip(name);
        QVERIFY2(v.deflate64, "7-Zip did not deflate64 the file");
        const Ausgang a = dekodiere(v.roh, stueck, stueck == 1 ? 1 : 1000);
        QCOMPARE(a.fehler, Fehler::Keiner);
        QVERIFY(a.daten == v.daten);
        QVERIFY(a.daten == m_a.inhalt[name]);
        QCOMPARE(kasto::engine::crc32Weiter(0, a.daten.constData(), size_t(a.daten.size())), v.crc);
        if (name == u"fern.bin"_s) {
            QVERIFY(a.zaehler.distanz30 > 0);
            QVERIFY(a.zaehler.distanz31 > 0);
        }
    }

    // Cut short anywhere, the stream is damaged; a flipped byte is reported or at least changes
    // what comes out (the caller's CRC check sees it then). Never a crash.
    void beschaedigt_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("art");
        QTest::addColumn<double>("stelle");
        for (const char *name : {"text.txt", "fern.bin", "gemischt.bin", "nullen.bin"}) {
            for (const double stelle : {0.0, 0.001, 0.5, 0.9999})
                QTest::addRow("%s cut at %g", name, stelle) << QString::fromLatin1(name) << u"cut"_s << stelle;
            for (const double stelle : {0.0, 0.3, 0.6})
                QTest::addRow("%s byte flipped at %g", name, stelle)
                    << QString::fromLatin1(name) << u"flip"_s << stelle;
        }
    }
    void beschaedigt()
    {
        QFETCH(QString, name);
        QFETCH(QString, art);
        QFETCH(double, stelle);
        if (!m_mit7zip)
            QSKIP("7zz is not installed: no archive to damage");
        const Von7zip v = von7zip(name);
        QVERIFY(v.deflate64);
        QByteArray roh = v.roh;
        const auto i = qsizetype(double(roh.size()) * stelle);
        if (art == u"cut"_s) {
            // Even the last byte holds bits of the final end-of-block code.
            const Ausgang a = dekodiere(roh.left(i == roh.size() ? i - 1 : i), 4096);
            QCOMPARE(a.fehler, Fehler::Beschaedigt);
        } else {
            roh[i] = char(roh[i] ^ 0x5A);
            const Ausgang a = dekodiere(roh, 4096);
            QVERIFY(a.fehler == Fehler::Beschaedigt || a.daten != v.daten);
        }
    }

    // Streams built here, each showing one rule: what valid ones give (7-Zip must agree), and
    // that hostile ones are damage.
    void gebaut_data()
    {
        QTest::addColumn<QByteArray>("strom");
        QTest::addColumn<QByteArray>("erwartet");
        QTest::addColumn<bool>("gueltig");

        {
            // Literals, then the longest match from the farthest distance (codes 285 and 31), a
            // length 285 with no extra bits at distance code 30, 258 by code 284 and overlapping
            // copies at short distances.
            const QByteArray vorne = testutil::randomBytes(66000, 9);
            Bits b = festerBlock({});
            for (const char c : vorne)
                festesSymbol(b, quint8(c));
            QByteArray e = vorne;
            const auto treffer = [&](int lSym, int lExtra, int lWert, int laenge, int dSym, int dExtra, int dWert,
                                     int abstand) {
                festesSymbol(b, lSym);
                b.wert(quint32(lWert), lExtra);
                b.code(quint32(dSym), 5);
                b.wert(quint32(dWert), dExtra);
                for (int k = 0; k < laenge; ++k)
                    e += e[e.size() - abstand];
            };
            treffer(285, 16, 65535, 65538, 31, 14, 16383, 65536);
            treffer(285, 16, 0, 3, 30, 14, 0, 32769);
            treffer(284, 5, 31, 258, 31, 14, 0, 49153);
            treffer(285, 16, 100, 103, 2, 0, 0, 3);
            treffer(285, 16, 5000, 5003, 0, 0, 0, 1);
            treffer(265, 1, 1, 12, 8, 3, 7, 24);
            festesSymbol(b, 256);
            QTest::newRow("fixed code: lengths 285 and 284, distances 30 and 31") << b.fertig() << e << true;
        }
        {
            // 70000 bytes need two stored blocks; an empty one and a fixed block without
            // symbols around them.
            const QByteArray d = testutil::randomBytes(70000, 3);
            Bits b = festerBlock({256}, false);
            gespeicherterBlock(b, d.left(65535), false);
            gespeicherterBlock(b, {}, false);
            gespeicherterBlock(b, d.mid(65535), true);
            QTest::newRow("stored blocks") << b.fertig() << d << true;
        }
        {
            // A lone distance code takes one bit; its other half is no code.
            for (const int bit : {0, 1}) {
                Bits b;
                const Block k = dynamisch(b, {laengen(258, {{'a', 1}, {256, 2}, {257, 2}}), {1}}, true);
                b.code(k.litCodes['a'], 1);
                b.code(k.litCodes[257], 2);
                b.wert(quint32(bit), 1);
                b.code(k.litCodes[256], 2);
                QTest::addRow("lone distance code, bit %d", bit) << b.fertig() << QByteArray("aaaa") << (bit == 0);
            }
        }

        const auto kaputt = [](const char *name, Bits b) {
            QTest::newRow(name) << b.fertig() << QByteArray() << false;
        };
        const auto kaputtDynamisch = [&](const char *name, const Dynamisch &d) {
            Bits b;
            dynamisch(b, d, true);
            // Whatever follows would be fine: the header already is not.
            for (int i = 0; i < 64; ++i)
                b.wert(0, 8);
            kaputt(name, b);
        };
        kaputt("empty", {});
        {
            Bits b;
            b.wert(1, 1);
            b.wert(3, 2);
            kaputt("block type 3", b);
        }
        {
            Bits b;
            gespeicherterBlock(b, "hallo", true, 5, 0xFFFB);
            kaputt("stored: LEN and NLEN disagree", b);
        }
        {
            Bits b;
            gespeicherterBlock(b, "nur zwanzig Zeichen.", true, 50);
            kaputt("stored block cut short", b);
        }
        kaputt("no final block", festerBlock({'x', 256}, false));
        // The fixed end-of-block code is seven zero bits: cut off, zeros must not stand in.
        QTest::newRow("final end-of-block code cut off")
            << festerBlock({'x', 256}).fertig().left(2) << QByteArray() << false;
        {
            Bits b = festerBlock({'x', 257});
            b.code(1, 5);
            festesSymbol(b, 256);
            kaputt("distance beyond what was written", b);
        }
        kaputt("length symbol 286", festerBlock({'x', 286, 256}));
        kaputtDynamisch("literal code over-subscribed", {laengen(258, {{'a', 1}, {256, 1}, {257, 1}}), {1}});
        kaputtDynamisch("literal code incomplete", {laengen(258, {{'a', 2}, {256, 2}, {257, 2}}), {1}});
        kaputtDynamisch("distance code incomplete", {laengen(257, {{'a', 1}, {256, 1}}), {2, 2, 2}});
        kaputtDynamisch("no end-of-block code", {laengen(257, {{'a', 1}, {'b', 1}}), {1}});
        {
            QList<int> cl(19, 0);
            for (int s = 0; s < 16; ++s)
                cl[s] = 5;
            kaputtDynamisch("code-length code incomplete", {laengen(257, {{'a', 1}, {256, 1}}), {1}, {}, cl});
        }
        kaputtDynamisch("repeat with nothing before", {laengen(257, {}), {1}, {{16, 2, 0}}});
        kaputtDynamisch("zeros past the last length", {laengen(257, {}), {1}, {{18, 7, 127}, {18, 7, 127}}});
    }
    void gebaut()
    {
        QFETCH(QByteArray, strom);
        QFETCH(QByteArray, erwartet);
        QFETCH(bool, gueltig);
        for (const qsizetype stueck : {qsizetype(1), qsizetype(4099)}) {
            const Ausgang a = dekodiere(strom, stueck, stueck);
            QCOMPARE(a.fehler, gueltig ? Fehler::Keiner : Fehler::Beschaedigt);
            if (gueltig)
                QVERIFY(a.daten == erwartet);
        }
        if (!gueltig)
            return;
        if (!testutil::haveProgram(u"7zz"_s))
            QSKIP("7zz is not installed: the expected bytes are not confirmed by a peer");
        testutil::RohEintrag r;
        r.name = "gebaut.bin";
        r.daten = strom;
        r.inhalt = erwartet;
        r.methode = kasto::engine::methode::Deflate64;
        r.groesse = quint64(erwartet.size());
        QTemporaryDir tmp;
        const QString zip = tmp.filePath(u"gebaut.zip"_s);
        QVERIFY(testutil::writeFile(zip, testutil::rohesZip({r})));
        const auto x = testutil::run(u"7zz"_s, {u"x"_s, u"-so"_s, zip});
        QCOMPARE(x.exitCode, 0);
        QVERIFY(x.out == erwartet);
    }

    // A failed read is told apart from damage.
    void lesefehler()
    {
        bool einmal = false;
        auto d = kasto::engine::deflate64Dekoder({}, [&](char *p, size_t max) -> int64_t {
            if (einmal)
                return -1;
            einmal = true;
            std::memset(p, 0, std::min<size_t>(max, 3)); // a stored block header, then nothing
            return 3;
        });
        char c = 0;
        QCOMPARE(d->lies(&c, 1), int64_t(-1));
        QCOMPARE(d->fehler(), Fehler::Lesefehler);
    }
};

QTEST_GUILESS_MAIN(tst_DekoderDeflate64)
#include "tst_dekoder_deflate64.moc"
