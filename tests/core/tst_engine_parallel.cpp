// New entries deflated in worker threads and written raw by libzip: the archives the peers
// read, the bytes, CRCs and methods of every entry, passwords, replaced entries, and the cases
// in which the archive must stay as it was (a file changing while it is packed, a stop).
#include "tst_engine_hilfe.h"

#include "core/engine/packwerk.h"
#include "core/engine/zipzugriff.h"

#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <zlib.h>

using namespace Qt::StringLiterals;
using namespace enginetest;
using kasto::engine::Grund;
using kasto::engine::Packwerk;
using kasto::engine::Verschluesselung;

namespace {

using Dateien = QMap<QString, QByteArray>;

constexpr qint64 block = Packwerk::blockGroesse;

// Text that deflates well but not to nothing: numbered lines with a scrambled value each.
QByteArray text(qint64 groesse, quint32 saat = 0)
{
    QByteArray t;
    t.reserve(groesse + 100);
    for (quint32 i = 0; t.size() < groesse; ++i)
        t += "Zeile " + QByteArray::number(i) + ": Grüße aus dem Archiv, Wert "
             + QByteArray::number((i * 2654435761u + saat) % 100003u) + '\n';
    t.truncate(groesse);
    return t;
}

bool schreibe(const QString &wurzel, const Dateien &dateien)
{
    for (auto it = dateien.cbegin(); it != dateien.cend(); ++it) {
        if (!testutil::writeFile(wurzel + u'/' + it.key(), it.value()))
            return false;
    }
    return true;
}

// The peers test the archive and 7-Zip unpacks it into `aus`; the tree below `aus` + `quelle`
// must be the source tree.
void pruefePeers(const QString &zip, const QString &quelle, const QString &aus, const QString &passwort = {},
                 bool unzipKann = true)
{
    const QString p = u"-p"_s + passwort;
    const auto t = peer(u"7zz"_s, {u"t"_s, p, zip});
    QVERIFY2(t.exitCode == 0, t.out.constData());
    if (unzipKann) {
        QStringList a{u"-t"_s};
        if (!passwort.isEmpty())
            a << u"-P"_s << passwort;
        const auto u = peer(u"unzip"_s, a << zip);
        QVERIFY2(u.exitCode == 0, u.out.constData());
    }
    const auto x = peer(u"7zz"_s, {u"x"_s, p, u"-o"_s + aus, zip});
    QVERIFY2(x.exitCode == 0, x.out.constData());
    QCOMPARE(baum(aus + quelle), baum(quelle));
}

struct Stand {
    zip_uint16_t methode = 0;
    zip_uint32_t crc = 0;
    qint64 groesse = -1;
};

// What libzip reads in the central directory for each entry, by name.
QMap<QString, Stand> staende(const QString &zip)
{
    QMap<QString, Stand> out;
    int err = 0;
    kasto::engine::ZipHandle za(zip_open(QFile::encodeName(zip).constData(), ZIP_RDONLY, &err));
    if (!za)
        return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za.get(), 0); ++i) {
        zip_stat_t st;
        if (zip_stat_index(za.get(), zip_uint64_t(i), 0, &st) == 0)
            out.insert(QString::fromUtf8(st.name), {st.comp_method, st.crc, qint64(st.size)});
    }
    return out;
}

zip_uint32_t crcVon(const QByteArray &daten)
{
    return zip_uint32_t(crc32_z(0, reinterpret_cast<const Bytef *>(daten.constData()), size_t(daten.size())));
}

// A small file and, behind it, one so large that the workers cannot have read all of it yet
// when libzip turns to it: their window ends well before its last blocks.
struct GrosserFall {
    QTemporaryDir tmp;
    const QString q = tmp.filePath(u"q"_s);
    const QString a = q + u"/a.txt"_s;
    const QString b = q + u"/b.txt"_s;
    const QString zip = tmp.filePath(u"d/x.zip"_s);
    const qint64 groesse = 2 * Packwerk::fensterBytes + 2 * block + 777;
    QByteArray vorher;
    bool bereit = false;
    ZipComponent z; // adds a and b, in that order, without paths
    explicit GrosserFall(bool archivDa)
    {
        bereit = testutil::writeFile(a, "a") && testutil::writeFile(b, text(groesse, 5))
                 && QDir().mkpath(tmp.filePath(u"d"_s)) && (!archivDa || baueArchiv(zip, {{"alt.txt", "alt"}}));
        vorher = testutil::readFile(zip);
        z.setZipFile(zip);
        z.setNoPaths(true);
    }
    bool add() { return z.AddFiles(QStringList{a, b}); }
    // The folder of the archive holds what it held before.
    QStringList imOrdner() const { return QDir(tmp.filePath(u"d"_s)).entryList(QDir::Files | QDir::Hidden); }
};

} // namespace

class tst_EngineParallel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ENGINE_BRAUCHT(u"7zz"_s);
        ENGINE_BRAUCHT(u"unzip"_s);
    }

    // Each file's bytes come back; the CRC in the directory is zlib's of the file; what
    // deflates is deflated (also across block boundaries), the rest stored.
    void gepackt_data()
    {
        QTest::addColumn<Dateien>("dateien");
        QTest::addColumn<QStringList>("gespeichert"); // names expected stored, not deflated
        QTest::newRow("empty file") << Dateien{{u"leer"_s, {}}} << QStringList{u"leer"_s};
        QTest::newRow("one byte") << Dateien{{u"eins"_s, "x"}} << QStringList{u"eins"_s};
        QTest::newRow("incompressible, several blocks")
            << Dateien{{u"zufall.bin"_s, testutil::randomBytes(2 * block + 99, 3)}} << QStringList{u"zufall.bin"_s};
        QTest::newRow("text of exactly one block") << Dateien{{u"t.txt"_s, text(block)}} << QStringList{};
        QTest::newRow("text, one byte past a block") << Dateien{{u"t.txt"_s, text(block + 1)}} << QStringList{};
        QTest::newRow("text, several blocks and a rest")
            << Dateien{{u"t.txt"_s, text(3 * block + 4321)}} << QStringList{};
        // Blocks that end inside random data and inside text, and references near each seam.
        QTest::newRow("random and text in turns")
            << Dateien{{u"m.bin"_s, testutil::randomBytes(block / 2, 4) + text(block, 1)
                                        + testutil::randomBytes(block, 5) + text(block / 3, 2)}}
            << QStringList{};
        Dateien viele;
        QStringList klein;
        for (int i = 0; i < 300; ++i) {
            const QString name = u"o%1/f%2.txt"_s.arg(i % 7).arg(i);
            viele.insert(name, i % 50 == 0 ? QByteArray(1, char('a' + i % 26)) : text(200 + (i * 7919) % 60000, quint32(i)));
            if (i % 50 == 0)
                klein << name;
        }
        viele.insert(u"gross.txt"_s, text(2 * block + 17, 9));
        QTest::newRow("many small files and a large one") << viele << klein;
    }
    void gepackt()
    {
        QFETCH(Dateien, dateien);
        QFETCH(QStringList, gespeichert);
        QTemporaryDir tmp;
        const QString quelle = tmp.filePath(u"q"_s);
        QVERIFY(schreibe(quelle, dateien));
        const QString zip = tmp.filePath(u"p.zip"_s);
        ZipComponent z;
        z.setZipFile(zip);
        z.setSubfolders(true);
        QVERIFY(z.AddFiles(quelle));
        QCOMPARE(z.ergebnis().erledigt, dateien.size());
        pruefePeers(zip, quelle, tmp.filePath(u"aus"_s));

        const QMap<QString, Stand> st = staende(zip);
        QCOMPARE(st.size(), dateien.size());
        for (auto it = dateien.cbegin(); it != dateien.cend(); ++it) {
            const Stand s = st.value(quelle.mid(1) + u'/' + it.key());
            QCOMPARE(s.groesse, it.value().size());
            QCOMPARE(s.crc, crcVon(it.value()));
            QCOMPARE(s.methode, zip_uint16_t(gespeichert.contains(it.key()) ? ZIP_CM_STORE : ZIP_CM_DEFLATE));
        }
    }

    // libzip encrypts the finished deflate data; 7-Zip (and unzip for ZipCrypto) read them back.
    void verschluesselt_data()
    {
        QTest::addColumn<int>("verfahren");
        QTest::newRow("aes256") << int(Verschluesselung::Aes256);
        QTest::newRow("zipcrypto") << int(Verschluesselung::ZipCrypto);
    }
    void verschluesselt()
    {
        QFETCH(int, verfahren);
        QTemporaryDir tmp;
        const QString quelle = tmp.filePath(u"q"_s);
        QVERIFY(schreibe(quelle, {{u"gross.txt"_s, text(2 * block + 5)},
                                  {u"klein.txt"_s, "hallo hallo hallo hallo"},
                                  {u"zufall.bin"_s, testutil::randomBytes(70000, 8)}}));
        const QString zip = tmp.filePath(u"v.zip"_s);
        ZipComponent z;
        z.setZipFile(zip);
        z.setUsePassword(true);
        z.passwortFrage = [&](const kasto::engine::SchreibPasswortFrage &) {
            return kasto::engine::SchreibPasswortAntwort{false, u"Geheim ß"_s, Verschluesselung(verfahren)};
        };
        QVERIFY(z.AddFiles(quelle + u"/*.*"_s));
        pruefePeers(zip, quelle, tmp.filePath(u"aus"_s), u"Geheim ß"_s,
                    Verschluesselung(verfahren) == Verschluesselung::ZipCrypto);
        const QMap<QString, Stand> st = staende(zip);
        QCOMPARE(st.value(quelle.mid(1) + u"/gross.txt"_s).methode, zip_uint16_t(ZIP_CM_DEFLATE));
    }

    // A new file in place of an entry in the middle of the archive, and a file given twice: the
    // workers follow libzip's order, and the unchanged entries stay as they were.
    void ersetzt()
    {
        QTemporaryDir tmp;
        const QString zip = tmp.filePath(u"e.zip"_s);
        QVERIFY(baueArchiv(zip, {{"a.txt", "alt a"}, {"b.txt", "alt b"}, {"c.txt", text(3 * block, 3)}}));
        const QString b = tmp.filePath(u"q/b.txt"_s), d = tmp.filePath(u"q/d.txt"_s);
        QVERIFY(testutil::writeFile(b, text(2 * block + 5, 1)));
        QVERIFY(testutil::writeFile(d, text(1000, 2)));
        ZipComponent z;
        z.setZipFile(zip);
        z.setNoPaths(true);
        QVERIFY(z.AddFiles(QStringList{b, d, b}));
        const auto t = peer(u"7zz"_s, {u"t"_s, zip});
        QVERIFY2(t.exitCode == 0, t.out.constData());
        QCOMPARE(peer(u"unzip"_s, {u"-tq"_s, zip}).exitCode, 0);
        const QString aus = tmp.filePath(u"aus"_s);
        QCOMPARE(peer(u"7zz"_s, {u"x"_s, u"-o"_s + aus, zip}).exitCode, 0);
        QCOMPARE(baum(aus), (Dateien{{u"a.txt"_s, "alt a"},
                                     {u"b.txt"_s, text(2 * block + 5, 1)},
                                     {u"c.txt"_s, text(3 * block, 3)},
                                     {u"d.txt"_s, text(1000, 2)}}));
        QCOMPARE(eintraegeNachIndex(zip), (QStringList{u"a.txt"_s, u"b.txt"_s, u"c.txt"_s, u"d.txt"_s}));
    }

    // A file that changes or goes after the workers began with it and before they read its end
    // fails the add as a whole: the archive is byte for byte as it was, and nothing is left
    // beside it.
    void quelleAendertSich_data()
    {
        QTest::addColumn<int>("fall");
        QTest::addColumn<QString>("grund");
        QTest::addColumn<Grund>("ergebnis");
        QTest::newRow("shrinks") << 0 << u"1048576 statt %1 Bytes"_s << Grund::QuelleGeaendert;
        QTest::newRow("grows") << 1 << u"%2 statt %1 Bytes"_s << Grund::QuelleGeaendert;
        QTest::newRow("rewritten, same size") << 2 << u"wurde während des Hinzufügens verändert)"_s
                                              << Grund::QuelleGeaendert;
        QTest::newRow("deleted") << 3 << u"b.txt: Datei oder Ordner nicht gefunden)"_s << Grund::QuelleFehlt;
    }
    void quelleAendertSich()
    {
        QFETCH(int, fall);
        QFETCH(QString, grund);
        QFETCH(Grund, ergebnis);
        GrosserFall f(true);
        QVERIFY(f.bereit);
        ZipComponent &z = f.z;
        bool gestoert = false;
        connect(&z, &ZipComponent::ProgressText, this, [&](const QString &t) {
            if (t != u"Füge hinzu: a.txt"_s || gestoert)
                return;
            gestoert = true;
            QFile d(f.b);
            if (fall == 0) {
                QVERIFY(d.resize(qint64(1) << 20));
            } else if (fall == 1) {
                QVERIFY(d.open(QIODevice::Append));
                QCOMPARE(d.write(QByteArray(4096, 'x')), 4096);
            } else if (fall == 3) {
                QVERIFY(d.remove());
            } else {
                QVERIFY(d.open(QIODevice::ReadWrite));
                QCOMPARE(d.write("neu!"), 4);
                d.close();
                // A second later at least: a file system with coarse times shows the write too.
#ifdef Q_OS_WIN
                QVERIFY(d.open(QIODevice::ReadWrite));
                QVERIFY(d.setFileTime(QDateTime::currentDateTime().addSecs(2), QFileDevice::FileModificationTime));
                d.close();
#else
                const struct timespec zeiten[2] = {{0, UTIME_OMIT}, {time(nullptr) + 2, 0}};
                QCOMPARE(utimensat(AT_FDCWD, QFile::encodeName(f.b).constData(), zeiten, 0), 0);
#endif
            }
        });
        QVERIFY(!f.add());
        QVERIFY(gestoert);
        QCOMPARE(z.ergebnis().grund, ergebnis);
        grund.replace(u"%1"_s, QString::number(f.groesse)).replace(u"%2"_s, QString::number(f.groesse + 4096));
        QVERIFY2(z.ergebnis().text.contains(grund), qPrintable(z.ergebnis().text));
        QVERIFY(z.ergebnis().text.contains(f.b));
        QCOMPARE(testutil::readFile(f.zip), f.vorher);
        QCOMPARE(f.imOrdner(), QStringList{u"x.zip"_s});
    }

    // A stop while the workers are at a large file: the archive stays as it was (a new one is
    // not created), and the call returns (the workers end).
    void abbruchImSchreiben_data()
    {
        QTest::addColumn<bool>("archivDa");
        QTest::newRow("existing archive") << true;
        QTest::newRow("new archive") << false;
    }
    void abbruchImSchreiben()
    {
        QFETCH(bool, archivDa);
        GrosserFall f(archivDa);
        QVERIFY(f.bereit);
        ZipComponent &z = f.z;
        bool stop = false;
        connect(&z, &ZipComponent::ProgressText, this, [&](const QString &t) { stop = stop || t == u"Füge hinzu: a.txt"_s; });
        z.abbruch = [&] { return stop; };
        QVERIFY(!f.add());
        QVERIFY(stop);
        QCOMPARE(z.ergebnis().grund, Grund::Abgebrochen);
        QCOMPARE(testutil::readFile(f.zip), f.vorher);
        QCOMPARE(f.imOrdner(), archivDa ? QStringList{u"x.zip"_s} : QStringList{});
    }

private:
    static QStringList eintraegeNachIndex(const QString &zip)
    {
        QStringList out;
        int err = 0;
        kasto::engine::ZipHandle za(zip_open(QFile::encodeName(zip).constData(), ZIP_RDONLY, &err));
        for (zip_int64_t i = 0; za && i < zip_get_num_entries(za.get(), 0); ++i)
            out << QString::fromUtf8(zip_get_name(za.get(), zip_uint64_t(i), 0));
        return out;
    }
};

QTEST_GUILESS_MAIN(tst_EngineParallel)
#include "tst_engine_parallel.moc"
