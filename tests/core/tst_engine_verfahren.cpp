// The compression methods libzip cannot read (LZMA, XZ, Zstandard, PPMd, …): archives made by 7-Zip and
// entries built from the output of the xz and zstd tools list, test and extract to the bytes
// 7-Zip extracts; damaged streams, sizes and CRCs that lie are reported for the entry and leave
// no file. Writing keeps such entries as they are.
#include "tst_engine_hilfe.h"

#include "core/engine/dekoder.h"
#include "altpacker.h"
#include "rohzip.h"

#include <QTemporaryDir>

#include <array>
#include <cstring>
#include <tuple>

using namespace Qt::StringLiterals;
using namespace enginetest;
using kasto::engine::Grund;

Q_DECLARE_METATYPE(Grund)

namespace {

const QByteArray kPasswort = "geheim";

// The files every archive holds: text beyond one block of the engine, data that do not shrink,
// an empty file, and a mixture in a folder.
QMap<QString, QByteArray> quelldateien()
{
    QByteArray text;
    for (int i = 0; text.size() < 300000; ++i)
        text += "Zeile " + QByteArray::number(i) + ": Kasto entpackt, was 7-Zip packt.\n";
    return {{u"text.txt"_s, text},
            {u"zufall.bin"_s, testutil::randomBytes(70000, 5)},
            {u"leer.txt"_s, QByteArray()},
            {u"ordner/mix.bin"_s, text.left(200000) + testutil::randomBytes(400000, 6) + text.right(100000)}};
}

// The output of `prog args datei` (xz, zstd) for `inhalt`.
QByteArray werkzeug(const QString &ordner, const QString &prog, const QStringList &args, const QByteArray &inhalt)
{
    const QString datei = ordner + u"/werkzeug.ein"_s;
    testutil::writeFile(datei, inhalt);
    const testutil::ProcessResult r = testutil::run(prog, args + QStringList{datei});
    return r.exitCode == 0 ? r.out : QByteArray();
}

// An entry of method `methode` whose data `daten` unpack to `inhalt`.
rohzip::Eintrag eintrag(const QByteArray &name, quint16 methode, const QByteArray &daten, const QByteArray &inhalt)
{
    rohzip::Eintrag e;
    e.name = name;
    e.methode = methode;
    e.daten = daten;
    e.crc = rohzip::crc32(inhalt);
    e.groesse = quint64(inhalt.size());
    return e;
}

// An entry's data as stored (encrypted, if so), where they are in the file, and the general
// purpose flags of its local header.
struct Roh {
    QByteArray daten;
    qsizetype offset = -1;
    quint16 flags = 0;
};
Roh rohdaten(const QString &zip, const char *name)
{
    Roh roh;
    int err = 0;
    zip_t *za = zip_open(QFile::encodeName(zip).constData(), ZIP_RDONLY, &err);
    if (!za)
        return roh;
    const zip_int64_t i = zip_name_locate(za, name, 0);
    zip_file_t *zf = i >= 0 ? zip_fopen_index(za, zip_uint64_t(i), ZIP_FL_ENCRYPTED) : nullptr;
    std::array<char, 65536> puffer{};
    for (zip_int64_t n = 0; zf && (n = zip_fread(zf, puffer.data(), puffer.size())) > 0;)
        roh.daten.append(puffer.data(), qsizetype(n));
    if (zf)
        zip_fclose(zf);
    zip_discard(za);
    const QByteArray bytes = testutil::readFile(zip);
    roh.offset = roh.daten.isEmpty() ? -1 : bytes.indexOf(roh.daten);
    const qsizetype kopf = roh.offset < 0 ? -1 : bytes.lastIndexOf("PK\3\4", roh.offset);
    if (kopf >= 0)
        roh.flags = quint16(uchar(bytes[kopf + 6]) | (uchar(bytes[kopf + 7]) << 8));
    return roh;
}

// Name, size and packed size of each file entry as `7zz l -slt` lists them.
QMap<QString, QPair<qint64, qint64>> siebenListe(const QString &zip, const QByteArray &passwort)
{
    const auto r = testutil::run(u"7zz"_s, {u"l"_s, u"-slt"_s, u"-p"_s + QString::fromUtf8(passwort), zip});
    QMap<QString, QPair<qint64, qint64>> liste;
    QString pfad;
    qint64 groesse = -1;
    for (const QByteArray &zeile : r.out.split('\n')) {
        const QString z = QString::fromUtf8(zeile).trimmed();
        if (z.startsWith(u"Path = "_s))
            pfad = z.mid(7);
        else if (z.startsWith(u"Size = "_s))
            groesse = z.mid(7).toLongLong();
        else if (z.startsWith(u"Packed Size = "_s) && !pfad.isEmpty() && groesse >= 0)
            liste.insert(pfad, {groesse, z.mid(14).toLongLong()});
    }
    return liste;
}

// The first of the peers that make and judge the archives here that is missing; "" when all are there.
QString fehlenderPeer()
{
    for (const QString &prog : {u"7zz"_s, u"xz"_s, u"zstd"_s}) {
        if (!testutil::haveProgram(prog))
            return prog;
    }
    return {};
}

void mitPasswort(UnzipComponent &u, const QByteArray &passwort)
{
    u.passwortFrage = [passwort](const kasto::engine::LesePasswortFrage &) {
        return kasto::engine::LesePasswortAntwort{false, QString::fromUtf8(passwort)};
    };
}

} // namespace

class tst_EngineVerfahren : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    QMap<QString, QByteArray> m_dateien = quelldateien();
    QString m_quelle = m_tmp.path() + u"/quelle"_s;
    int m_nummer = 0;

    QString neuerPfad(const QString &endung) { return m_tmp.path() + u"/%1%2"_s.arg(++m_nummer).arg(endung); }

    // An archive of the source files made by 7-Zip with these options; "" when 7zz failed.
    QString siebenZip(const QStringList &optionen)
    {
        const QString zip = neuerPfad(u".zip"_s);
        const auto r = testutil::run(u"7zz"_s, QStringList{u"a"_s, u"-tzip"_s, u"-bso0"_s, u"-bsp0"_s} + optionen
                                                   + QStringList{zip} + m_dateien.keys(),
                                     m_quelle);
        return r.exitCode == 0 ? zip : QString();
    }

    // An archive of the source files, each packed by `prog` (xz, zstd); `stuecke` > 1 packs
    // each file in that many parts, one stream or frame after the other.
    QString werkzeugZip(quint16 methode, const QString &prog, const QStringList &args, int stuecke = 1)
    {
        QList<rohzip::Eintrag> eintraege;
        for (auto it = m_dateien.cbegin(); it != m_dateien.cend(); ++it) {
            // 7-Zip (26.02) calls the stream of an empty file "data after the end of the payload
            // data"; xz itself reads it. Such an entry is left out where 7-Zip is the judge.
            if (it.value().isEmpty() && methode == 95)
                continue;
            QByteArray daten;
            const qsizetype teil = it.value().size() / stuecke + 1;
            for (int i = 0; i < stuecke; ++i)
                daten += werkzeug(m_tmp.path(), prog, args, it.value().mid(i * teil, teil));
            if (daten.isEmpty())
                return {};
            eintraege << eintrag(it.key().toUtf8(), methode, daten, it.value());
        }
        const QString zip = neuerPfad(u".zip"_s);
        return testutil::writeFile(zip, rohzip::archiv(eintraege)) ? zip : QString();
    }

    // An archive of the source files packed by our Shrink or Implode fixture packer (no tool of
    // today writes either method); `flags` are Implode's window and tree bits.
    QString altZip(quint16 methode, quint16 flags = 0)
    {
        QList<rohzip::Eintrag> eintraege;
        for (auto it = m_dateien.cbegin(); it != m_dateien.cend(); ++it) {
            const QByteArray daten = methode == 1 ? altpacker::shrink(it.value())
                                                  : altpacker::implode(it.value(), flags);
            rohzip::Eintrag e = eintrag(it.key().toUtf8(), methode, daten, it.value());
            e.flags = quint16(e.flags | flags);
            eintraege << e;
        }
        const QString zip = neuerPfad(u".zip"_s);
        return testutil::writeFile(zip, rohzip::archiv(eintraege)) ? zip : QString();
    }

    // An archive of one entry "text.txt" with these raw data.
    QString einEintrag(const rohzip::Eintrag &e)
    {
        const QString zip = neuerPfad(u".zip"_s);
        testutil::writeFile(zip, rohzip::archiv({e}));
        return zip;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        for (auto it = m_dateien.cbegin(); it != m_dateien.cend(); ++it)
            QVERIFY(testutil::writeFile(m_quelle + u'/' + it.key(), it.value()));
    }

    // Each archive lists as 7-Zip lists it, tests intact, and extracts to the bytes 7-Zip
    // extracts (and the files packed).
    void lesen_data()
    {
        QTest::addColumn<QString>("zip");
        QTest::addColumn<QByteArray>("passwort");
        if (const QString fehlt = fehlenderPeer(); !fehlt.isEmpty())
            QSKIP(qPrintable(u"peer program %1 is not installed"_s.arg(fehlt)));
        QTest::newRow("7zz LZMA (end marker)") << siebenZip({u"-mm=LZMA"_s}) << QByteArray();
        QTest::newRow("7zz LZMA without end marker") << siebenZip({u"-mm=LZMA:eos=off"_s}) << QByteArray();
        QTest::newRow("7zz LZMA, large dictionary") << siebenZip({u"-mm=LZMA"_s, u"-mx=9"_s}) << QByteArray();
        QTest::newRow("7zz BZip2 (libzip's own)") << siebenZip({u"-mm=BZip2"_s}) << QByteArray();
        QTest::newRow("7zz Deflate64") << siebenZip({u"-mm=Deflate64"_s}) << QByteArray();
        QTest::newRow("7zz Deflate64, ZipCrypto")
            << siebenZip({u"-mm=Deflate64"_s, u"-mem=ZipCrypto"_s, u"-p"_s + QString::fromLatin1(kPasswort)}) << kPasswort;
        QTest::newRow("Shrink") << altZip(1) << QByteArray();
        QTest::newRow("Implode, 4 KiB, two trees") << altZip(6, 0) << QByteArray();
        QTest::newRow("Implode, 8 KiB, three trees") << altZip(6, 6) << QByteArray();
        QTest::newRow("7zz LZMA, AES-256")
            << siebenZip({u"-mm=LZMA"_s, u"-mem=AES256"_s, u"-p"_s + QString::fromUtf8(kPasswort)}) << kPasswort;
        QTest::newRow("7zz LZMA, ZipCrypto")
            << siebenZip({u"-mm=LZMA"_s, u"-mem=ZipCrypto"_s, u"-p"_s + QString::fromUtf8(kPasswort)}) << kPasswort;
        QTest::newRow("7zz PPMd") << siebenZip({u"-mm=PPMd"_s}) << QByteArray();
        QTest::newRow("7zz PPMd, order 16, 1 MiB, cut-off")
            << siebenZip({u"-mm=PPMd"_s, u"-mo=16"_s, u"-mmem=1m"_s, u"-mx=9"_s}) << QByteArray();
        QTest::newRow("7zz PPMd, ZipCrypto")
            << siebenZip({u"-mm=PPMd"_s, u"-mem=ZipCrypto"_s, u"-p"_s + QString::fromUtf8(kPasswort)}) << kPasswort;
        QTest::newRow("7zz PPMd, AES-256")
            << siebenZip({u"-mm=PPMd"_s, u"-mem=AES256"_s, u"-p"_s + QString::fromUtf8(kPasswort)}) << kPasswort;
        QTest::newRow("xz") << werkzeugZip(95, u"xz"_s, {u"-c"_s}) << QByteArray();
        QTest::newRow("xz, three streams") << werkzeugZip(95, u"xz"_s, {u"-c"_s, u"-1"_s}, 3) << QByteArray();
        QTest::newRow("xz, SHA-256 check") << werkzeugZip(95, u"xz"_s, {u"-c"_s, u"-Csha256"_s}) << QByteArray();
        QTest::newRow("zstd") << werkzeugZip(93, u"zstd"_s, {u"-q"_s, u"-c"_s}) << QByteArray();
        QTest::newRow("zstd, three frames") << werkzeugZip(93, u"zstd"_s, {u"-q"_s, u"-c"_s}, 3) << QByteArray();
        QTest::newRow("zstd, no checksum, level 19")
            << werkzeugZip(93, u"zstd"_s, {u"-q"_s, u"-c"_s, u"-19"_s, u"--no-check"_s}) << QByteArray();
    }
    void lesen()
    {
        QFETCH(QString, zip);
        QFETCH(QByteArray, passwort);
        QVERIFY2(!zip.isEmpty(), "the archive could not be made");

        UnzipComponent u;
        mitPasswort(u, passwort);
        Mitschnitt m(u);
        u.setZipFile(zip);
        QVERIFY(u.ListArchive());
        const auto sieben = siebenListe(zip, passwort);
        QMap<QString, QPair<qint64, qint64>> gelistet;
        for (const Zeile &z : std::as_const(m.zeilen)) {
            if (!z.name.isEmpty())
                gelistet.insert(z.path + z.name, {z.size, z.packed});
        }
        QCOMPARE(gelistet, sieben);

        u.setTestOnly(true);
        QVERIFY2(u.ExtractAll(), qPrintable(u.ergebnis().text));
        u.setTestOnly(false);

        const QString kasto = neuerPfad(u"-kasto"_s);
        const QString peer = neuerPfad(u"-7zz"_s);
        u.setTargetFolder(kasto);
        QVERIFY2(u.ExtractAll(), qPrintable(u.ergebnis().text));
        const auto r = testutil::run(u"7zz"_s, {u"x"_s, u"-bso0"_s, u"-p"_s + QString::fromUtf8(passwort),
                                                u"-o"_s + peer, zip});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(baum(kasto), baum(peer));
        QCOMPARE(baum(kasto).value(u"ordner/mix.bin"_s), m_dateien.value(u"ordner/mix.bin"_s));
    }

    // A damaged entry is reported by its name and reason, when testing and when extracting; no
    // file is left of it.
    void schaden_data()
    {
        QTest::addColumn<QString>("zip");
        QTest::addColumn<QList<Grund>>("gruende"); // any of them
        if (const QString fehlt = fehlenderPeer(); !fehlt.isEmpty())
            QSKIP(qPrintable(u"peer program %1 is not installed"_s.arg(fehlt)));
        const QByteArray text = m_dateien.value(u"text.txt"_s);
        const Roh eos = rohdaten(siebenZip({u"-mm=LZMA"_s}), "text.txt");
        const Roh ohne = rohdaten(siebenZip({u"-mm=LZMA:eos=off"_s}), "text.txt");
        const Roh ppmd = rohdaten(siebenZip({u"-mm=PPMd"_s}), "text.txt");
        QVERIFY((eos.flags & 2) && !(ohne.flags & 2));
        const QByteArray &lzmaEos = eos.daten;
        const quint16 flagsEos = eos.flags;
        struct Strom {
            const char *name;
            quint16 methode;
            quint16 flags;
            QByteArray daten;
            bool endmarke; // the stream says where it ends (not only the declared size)
        };
        const QList<Strom> stroeme{
            {"LZMA", 14, flagsEos, lzmaEos, true},
            {"LZMA without end marker", 14, ohne.flags, ohne.daten, false},
            {"xz", 95, 0x0800, werkzeug(m_tmp.path(), u"xz"_s, {u"-c"_s}, text), true},
            {"zstd", 93, 0x0800, werkzeug(m_tmp.path(), u"zstd"_s, {u"-q"_s, u"-c"_s}, text), true},
            // PPMd's end mark follows the declared size: one that comes early, or a symbol where
            // it should be, is damage.
            {"PPMd", 98, 0, ppmd.daten, false},
        };
        for (const Strom &s : stroeme) {
            QVERIFY(!s.daten.isEmpty());
            const auto zeile = [&](const char *was, rohzip::Eintrag e, const QList<Grund> &gruende) {
                QTest::addRow("%s, %s", s.name, was) << einEintrag(e) << gruende;
            };
            rohzip::Eintrag e = eintrag("text.txt", s.methode, s.daten, text);
            e.flags = s.flags;
            rohzip::Eintrag kurz = e;
            kurz.daten = s.daten.left(s.daten.size() / 2);
            zeile("cut short", kurz, {Grund::Daten});
            rohzip::Eintrag gekippt = e;
            gekippt.daten[s.daten.size() / 2] = char(gekippt.daten[s.daten.size() / 2] ^ 0x20);
            zeile("a byte flipped", gekippt, {Grund::Daten, Grund::Crc});
            rohzip::Eintrag ende = e;
            ende.daten[s.daten.size() - 1] = char(ende.daten[s.daten.size() - 1] ^ 0x01);
            zeile("last byte flipped", ende, {Grund::Daten, Grund::Crc});
            rohzip::Eintrag falschCrc = e;
            falschCrc.crc ^= 1;
            zeile("wrong CRC", falschCrc, {Grund::Crc});
            // Without an end in the stream, the declared size is its end: a wrong one shows as
            // damage or as a wrong CRC.
            rohzip::Eintrag groesser = e;
            ++groesser.groesse;
            zeile("declared one byte longer", groesser,
                  s.endmarke ? QList<Grund>{Grund::Groesse} : QList<Grund>{Grund::Daten, Grund::Crc});
            rohzip::Eintrag kleiner = e;
            --kleiner.groesse;
            zeile("declared one byte shorter", kleiner,
                  s.endmarke ? QList<Grund>{Grund::Groesse} : QList<Grund>{Grund::Daten, Grund::Crc});
        }
        QTest::newRow("zstd, no data at all") << einEintrag(eintrag("text.txt", 93, {}, text))
                                              << QList<Grund>{Grund::Daten};
        QByteArray kopf = lzmaEos;
        kopf[2] = 4; // properties of four bytes
        rohzip::Eintrag e = eintrag("text.txt", 14, kopf, text);
        e.flags = flagsEos;
        QTest::newRow("LZMA, properties of the wrong length") << einEintrag(e) << QList<Grund>{Grund::Daten};
        QTest::newRow("method 97 stays unknown") << einEintrag(eintrag("text.txt", 97, lzmaEos, text))
                                                 << QList<Grund>{Grund::Verfahren};
    }
    void schaden()
    {
        QFETCH(QString, zip);
        QFETCH(QList<Grund>, gruende);
        UnzipComponent u;
        u.setZipFile(zip);
        for (const bool test : {true, false}) {
            const QString ziel = neuerPfad(u"-ziel"_s);
            u.setTestOnly(test);
            u.setTargetFolder(ziel);
            QVERIFY(!u.ExtractAll());
            const auto &probleme = u.ergebnis().probleme;
            QCOMPARE(probleme.size(), 1);
            QVERIFY2(gruende.contains(probleme.first().grund), qPrintable(probleme.first().text));
            QVERIFY2(probleme.first().text.startsWith(u"Fehler bei text.txt: "_s), qPrintable(probleme.first().text));
            QCOMPARE(baum(ziel), (QMap<QString, QByteArray>{}));
        }
    }

    // The decoders themselves, fed and read in pieces of every size: one byte of raw data at a
    // time, one byte of output at a time, and across the boundary of two xz streams or zstd frames.
    void stueckweise_data()
    {
        QTest::addColumn<int>("methode");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QByteArray>("roh");
        QTest::addColumn<int>("rohStueck");
        QTest::addColumn<int>("ausStueck");
        if (const QString fehlt = fehlenderPeer(); !fehlt.isEmpty())
            QSKIP(qPrintable(u"peer program %1 is not installed"_s.arg(fehlt)));
        const QByteArray text = m_dateien.value(u"text.txt"_s);
        const QByteArray haelfte1 = text.left(text.size() / 2);
        const QByteArray haelfte2 = text.mid(text.size() / 2);
        const Roh eos = rohdaten(siebenZip({u"-mm=LZMA"_s}), "text.txt");
        const Roh ohne = rohdaten(siebenZip({u"-mm=LZMA:eos=off"_s}), "text.txt");
        const Roh ppmd = rohdaten(siebenZip({u"-mm=PPMd"_s, u"-mo=16"_s, u"-mmem=1m"_s, u"-mx=9"_s}), "text.txt");
        const QByteArray xz = werkzeug(m_tmp.path(), u"xz"_s, {u"-c"_s}, haelfte1)
                              + werkzeug(m_tmp.path(), u"xz"_s, {u"-c"_s}, haelfte2);
        const QByteArray zstd = werkzeug(m_tmp.path(), u"zstd"_s, {u"-q"_s, u"-c"_s}, haelfte1)
                                + werkzeug(m_tmp.path(), u"zstd"_s, {u"-q"_s, u"-c"_s}, haelfte2);
        const QList<std::tuple<const char *, int, int, QByteArray>> stroeme{
            {"LZMA", 14, eos.flags, eos.daten},
            {"LZMA without end marker", 14, ohne.flags, ohne.daten},
            {"PPMd", 98, 0, ppmd.daten},
            {"xz, two streams", 95, 0, xz},
            {"zstd, two frames", 93, 0, zstd}};
        for (const auto &[name, methode, flags, roh] : stroeme) {
            for (const auto &[rohStueck, ausStueck] : {std::pair{1, 1}, {1, 65536}, {4096, 7}, {65536, 262144}})
                QTest::addRow("%s, raw %d, out %d", name, rohStueck, ausStueck)
                    << methode << flags << roh << rohStueck << ausStueck;
        }
    }
    void stueckweise()
    {
        QFETCH(int, methode);
        QFETCH(int, flags);
        QFETCH(QByteArray, roh);
        QFETCH(int, rohStueck);
        QFETCH(int, ausStueck);
        const QByteArray text = m_dateien.value(u"text.txt"_s);
        kasto::engine::Eintragsangaben angaben;
        angaben.methode = quint16(methode);
        angaben.flags = quint16(flags);
        angaben.groesse = quint64(text.size());
        angaben.gepackt = quint64(roh.size());
        qsizetype gelesen = 0;
        const auto dekoder = kasto::engine::dekoderFuer(angaben, [&](char *puffer, size_t max) -> int64_t {
            const qsizetype n = std::min({qsizetype(max), qsizetype(rohStueck), roh.size() - gelesen});
            std::memcpy(puffer, roh.constData() + gelesen, size_t(n));
            gelesen += n;
            return n;
        });
        QVERIFY(dekoder);
        QByteArray aus;
        QByteArray stueck(ausStueck, Qt::Uninitialized);
        int64_t n = 0;
        while (aus.size() <= text.size() && (n = dekoder->lies(stueck.data(), size_t(ausStueck))) > 0)
            aus.append(stueck.constData(), qsizetype(n));
        QCOMPARE(n, int64_t(0));
        QCOMPARE(dekoder->fehler(), kasto::engine::Dekoder::Fehler::Keiner);
        QCOMPARE(aus, text);
        QCOMPARE(dekoder->lies(stueck.data(), size_t(ausStueck)), int64_t(0));
    }

    // AES: libzip decrypts, the decoder decodes; the authentication code finds damage.
    void aes_data()
    {
        QTest::addColumn<QByteArray>("passwort");
        QTest::addColumn<bool>("kippen");
        QTest::addColumn<Grund>("grund");
        QTest::newRow("right password") << kPasswort << false << Grund::Ok;
        QTest::newRow("wrong password") << QByteArray("falsch") << false << Grund::FalschesPasswort;
        QTest::newRow("a byte flipped") << kPasswort << true << Grund::Crc;
    }
    void aes()
    {
        QFETCH(QByteArray, passwort);
        QFETCH(bool, kippen);
        QFETCH(Grund, grund);
        ENGINE_BRAUCHT(u"7zz"_s);
        const QString zip = neuerPfad(u".zip"_s);
        const auto r = testutil::run(u"7zz"_s, {u"a"_s, u"-tzip"_s, u"-bso0"_s, u"-mm=LZMA"_s, u"-mem=AES256"_s,
                                                u"-p"_s + QString::fromUtf8(kPasswort), zip, u"text.txt"_s},
                                     m_quelle);
        QCOMPARE(r.exitCode, 0);
        if (kippen) {
            // Behind salt and password check, inside the LZMA data.
            const Roh roh = rohdaten(zip, "text.txt");
            QVERIFY(roh.offset > 0 && roh.daten.size() > 1000);
            QByteArray bytes = testutil::readFile(zip);
            bytes[roh.offset + 500] = char(bytes[roh.offset + 500] ^ 0x04);
            QVERIFY(testutil::writeFile(zip, bytes));
        }
        UnzipComponent u;
        mitPasswort(u, passwort);
        u.setZipFile(zip);
        const QString ziel = neuerPfad(u"-ziel"_s);
        u.setTargetFolder(ziel);
        QCOMPARE(u.ExtractAll(), grund == Grund::Ok);
        QCOMPARE(u.ergebnis().ursache(), grund);
        const QMap<QString, QByteArray> erwartet =
            grund == Grund::Ok ? QMap<QString, QByteArray>{{u"text.txt"_s, m_dateien.value(u"text.txt"_s)}}
                               : QMap<QString, QByteArray>{};
        QCOMPARE(baum(ziel), erwartet);
    }

    // Progress within a decoded entry, and a stop at each question: the entries finished stay,
    // nothing is left of the one begun.
    void abbruch()
    {
        ENGINE_BRAUCHT(u"7zz"_s);
        const QString zip = siebenZip({u"-mm=LZMA"_s});
        QVERIFY(!zip.isEmpty());
        UnzipComponent u;
        u.setZipFile(zip);
        int gefragt = 0;
        int stopBei = 0; // 0: never
        u.abbruch = [&] { return ++gefragt == stopBei; };
        const qint64 mix = m_dateien.value(u"ordner/mix.bin"_s).size();
        // Progress reported inside ordner/mix.bin (only the empty leer.txt comes before it).
        bool mitten = false;
        connect(&u, &UnzipComponent::Progress, this, [&](qint64 aktuell, qint64, const QString &name) {
            mitten = mitten || (name == u"ordner/mix.bin"_s && aktuell > 0 && aktuell < mix);
        });
        u.setTargetFolder(neuerPfad(u"-ganz"_s));
        QVERIFY(u.ExtractAll());
        QVERIFY(mitten);
        const int fragen = gefragt;
        for (stopBei = 1; stopBei <= fragen; ++stopBei) {
            gefragt = 0;
            const QString ziel = neuerPfad(u"-halt"_s);
            u.setTargetFolder(ziel);
            QVERIFY(!u.ExtractAll());
            QCOMPARE(u.ergebnis().grund, Grund::Abgebrochen);
            const auto da = baum(ziel);
            for (auto it = da.cbegin(); it != da.cend(); ++it) {
                if (!it.key().endsWith(u'/'))
                    QCOMPARE(it.value(), m_dateien.value(it.key()));
            }
        }
    }

    // Adding to an archive and removing from it copy the LZMA entries unchanged; what is added
    // is deflated (or stored), which every reader opens.
    void schreibenBehaeltVerfahren()
    {
        ENGINE_BRAUCHT(u"7zz"_s);
        const QString zip = siebenZip({u"-mm=LZMA"_s});
        QVERIFY(!zip.isEmpty());
        const QString neu = m_tmp.path() + u"/neu.txt"_s;
        QVERIFY(testutil::writeFile(neu, QByteArray("neu hinzugefügt\n").repeated(100)));
        ZipComponent z;
        z.setZipFile(zip);
        z.setNoPaths(true);
        QVERIFY2(z.AddFiles(neu), qPrintable(z.ergebnis().text));
        QVERIFY2(z.DeleteFiles(u"zufall.bin"_s, kasto::engine::Angabe::Name), qPrintable(z.ergebnis().text));

        const auto r = testutil::run(u"7zz"_s, {u"l"_s, u"-slt"_s, zip});
        QMap<QString, QString> methoden;
        QString pfad;
        for (const QByteArray &zeile : r.out.split('\n')) {
            if (zeile.startsWith("Path = "))
                pfad = QString::fromUtf8(zeile.mid(7));
            else if (zeile.startsWith("Method = "))
                methoden.insert(pfad, QString::fromUtf8(zeile.mid(9)));
        }
        QVERIFY2(methoden.value(u"text.txt"_s).startsWith(u"LZMA"_s), qPrintable(methoden.value(u"text.txt"_s)));
        QCOMPARE(methoden.value(u"neu.txt"_s), u"Deflate"_s);
        QVERIFY(!methoden.contains(u"zufall.bin"_s));

        UnzipComponent u;
        u.setZipFile(zip);
        const QString ziel = neuerPfad(u"-ziel"_s);
        u.setTargetFolder(ziel);
        QVERIFY2(u.ExtractAll(), qPrintable(u.ergebnis().text));
        QMap<QString, QByteArray> erwartet = m_dateien;
        erwartet.remove(u"zufall.bin"_s);
        erwartet.insert(u"neu.txt"_s, testutil::readFile(neu));
        QCOMPARE(baum(ziel), erwartet);
    }
};

QTEST_GUILESS_MAIN(tst_EngineVerfahren)
#include "tst_engine_verfahren.moc"
