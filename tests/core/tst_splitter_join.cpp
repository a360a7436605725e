#include "core/splitter/clscrc32.h"
#include "core/splitter/splitter.h"

#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kasto::splitter;

class tst_SplitterJoin : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_quelle;
    QByteArray m_daten;

    JoinErgebnis join(const QStringList &eintraege, const QString &ziel, std::function<void(int)> vor = {},
                      std::function<bool()> abbruch = {})
    {
        JoinAuftrag a;
        a.ordner = m_dir.path();
        a.eintraege = eintraege;
        a.ziel = ziel;
        a.vorFragment = std::move(vor);
        a.abbruch = std::move(abbruch);
        return verbinden(a);
    }

    QStringList liste() const { return fragmenteVon(ordnerListe(m_dir.path()), m_quelle); }

private slots:
    // Five fragments of film.avi (the last one short) for every case.
    void init()
    {
        QVERIFY(m_dir.isValid());
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
        m_quelle = m_dir.filePath(u"film.avi"_s);
        m_daten = testutil::randomBytes(4 * 1024 + 100, 11);
        QVERIFY(testutil::writeFile(m_quelle, m_daten));
        SplitAuftrag a;
        a.quelle = m_quelle;
        a.fragmentKB = 1;
        QCOMPARE(splitten(a).gesamt, 5);
    }

    void rundreise()
    {
        const QString ziel = m_dir.filePath(u"aus/film.avi"_s);
        QDir().mkpath(m_dir.filePath(u"aus"_s));
        QList<int> reihe;
        const JoinErgebnis e = join(liste(), ziel, [&](int i) { reihe << i; });
        QCOMPARE(e.status, JoinStatus::Ok);
        QCOMPARE(reihe, (QList<int>{0, 1, 2, 3, 4}));
        QCOMPARE(e.laenge, m_daten.size());
        QVERIFY(testutil::readFile(ziel) == m_daten);
        QCOMPARE(DateiCRC32(ziel), DateiCRC32(m_quelle));
    }

    // The join writes the listed fragments, from whichever one the list starts with.
    void abZweitem()
    {
        QStringList l = liste();
        l.removeFirst();
        const QString ziel = m_dir.filePath(u"rest.bin"_s);
        QCOMPARE(join(l, ziel).status, JoinStatus::Ok);
        QVERIFY(testutil::readFile(ziel) == m_daten.mid(1024));
    }

    // A missing fragment is found before anything is written; an old target stays as it was.
    void fragmentFehlt_data()
    {
        QTest::addColumn<bool>("zielDa");
        QTest::newRow("no target yet") << false;
        QTest::newRow("old target") << true;
    }

    void fragmentFehlt()
    {
        QFETCH(bool, zielDa);
        const QString ziel = m_dir.filePath(u"neu.avi"_s);
        if (zielDa)
            QVERIFY(testutil::writeFile(ziel, "alt"));
        QVERIFY(QFile::remove(fragmentPfad(m_quelle, 4)));
        const QStringList l{u"film.avi._001"_s, u"film.avi._002"_s, u"film.avi._003"_s, u"film.avi._004"_s,
                            u"film.avi._005"_s};
        bool angefangen = false;
        const JoinErgebnis e = join(l, ziel, [&](int) { angefangen = true; });
        QCOMPARE(e.status, JoinStatus::FragmentFehlt);
        QCOMPARE(e.pfad, QDir(m_dir.path()).filePath(u"film.avi._004"_s));
        QCOMPARE(meldung(e), u"Fragmentdatei "_s + QDir::toNativeSeparators(e.pfad)
                                 + u" wurde nicht gefunden ! Zusammenfügen wurde abgebrochen. "
                                   u"Dateifragmentliste und Dateiverzeichnis überprüfen !"_s);
        QVERIFY(!angefangen);
        QCOMPARE(QFileInfo::exists(ziel), zielDa);
        if (zielDa)
            QCOMPARE(testutil::readFile(ziel), QByteArray("alt"));
    }

    // Saving under a listed fragment's name would destroy that fragment: refused, nothing lost.
    void zielIstFragment()
    {
        const QString fragment = fragmentPfad(m_quelle, 3);
        const QByteArray vorher = testutil::readFile(fragment);
        const JoinErgebnis e = join(liste(), fragment);
        QCOMPARE(e.status, JoinStatus::ZielIstFragment);
        QVERIFY(meldung(e).contains(u"ist eines der Dateifragmente"_s));
        QVERIFY(testutil::readFile(fragment) == vorher);
        QCOMPARE(liste().size(), 5);
    }

    // A fragment that vanishes after the check: message, no partial target, an old one kept.
    void verschwindet_data()
    {
        QTest::addColumn<bool>("zielDa");
        QTest::newRow("new target") << false;
        QTest::newRow("old target") << true;
    }

    void verschwindet()
    {
        QFETCH(bool, zielDa);
        const QString ziel = m_dir.filePath(u"ziel.avi"_s);
        if (zielDa)
            QVERIFY(testutil::writeFile(ziel, "vorher"));
        const JoinErgebnis e = join(liste(), ziel, [&](int i) {
            if (i == 1)
                QFile::remove(fragmentPfad(m_quelle, 3));
        });
        QCOMPARE(e.status, JoinStatus::Fehler);
        QVERIFY(meldung(e).startsWith(u"Fehler beim Zusammenfügen: "_s));
        QVERIFY(meldung(e).contains(u"film.avi._003"_s));
        QCOMPARE(QFileInfo::exists(ziel), zielDa);
        if (zielDa)
            QCOMPARE(testutil::readFile(ziel), QByteArray("vorher"));
        // No temporary file left behind either.
        const QStringList rest = QDir(m_dir.path()).entryList(QDir::Files);
        QVERIFY2(rest.filter(u"ziel"_s).size() == (zielDa ? 1 : 0), qPrintable(rest.join(u' ')));
    }

    // A cancel at any question: no partial target; an old one keeps its bytes and its rights;
    // the fragments stay; no temporary file is left.
    void abbruch_data()
    {
        QTest::addColumn<int>("halt");       // the question that says stop: 0 the first, -1 the last
        QTest::addColumn<QByteArray>("alt"); // the old target, or none
        QTest::addColumn<bool>("schreibgeschuetzt");
        QTest::newRow("first question, new target") << 0 << QByteArray() << false;
        QTest::newRow("middle, new target") << 5 << QByteArray() << false;
        QTest::newRow("last question, new target") << -1 << QByteArray() << false;
        QTest::newRow("middle, old target") << 5 << QByteArray("vorher") << false;
        QTest::newRow("last question, old read-only target") << -1 << QByteArray("vorher") << true;
    }

    void abbruch()
    {
        QFETCH(int, halt);
        QFETCH(QByteArray, alt);
        QFETCH(bool, schreibgeschuetzt);
        int fragen = 0;
        const QString probe = m_dir.filePath(u"probe.avi"_s);
        QCOMPARE(join(liste(), probe, {}, [&] { return ++fragen < 0; }).status, JoinStatus::Ok);
        QVERIFY(QFile::remove(probe));
        QVERIFY(fragen >= 10); // before each fragment and after its block
        if (halt < 0)
            halt += fragen;

        const QString ziel = m_dir.filePath(u"ziel.avi"_s);
        const bool zielDa = !alt.isNull();
        if (zielDa) {
            QVERIFY(testutil::writeFile(ziel, alt));
            if (schreibgeschuetzt)
                QVERIFY(QFile::setPermissions(ziel, QFile::ReadOwner));
        }
        const auto rechte = QFile::permissions(ziel);
        const QStringList vorher = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
        int gefragt = 0;
        const JoinErgebnis e = join(liste(), ziel, {}, [&] { return gefragt++ == halt; });
        QCOMPARE(e.status, JoinStatus::Abgebrochen);
        QCOMPARE(gefragt, halt + 1);
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), vorher);
        QCOMPARE(QFileInfo::exists(ziel), zielDa);
        if (zielDa) {
            QCOMPARE(testutil::readFile(ziel), alt);
            QCOMPARE(QFile::permissions(ziel), rechte);
            QCOMPARE(meldung(e), u"Abgebrochen: Die Dateifragmente wurden nicht zusammengefügt; die vorhandene "
                                 u"Datei "_s
                                     + QDir::toNativeSeparators(ziel) + u" ist unverändert."_s);
        } else {
            QCOMPARE(meldung(e), u"Abgebrochen: Die Dateifragmente wurden nicht zusammengefügt; die Zieldatei "_s
                                     + QDir::toNativeSeparators(ziel) + u" wurde nicht angelegt."_s);
        }
        QByteArray fragmente;
        for (const QString &f : liste())
            fragmente += testutil::readFile(m_dir.filePath(f));
        QVERIFY(fragmente == m_daten);
    }

    void sonderfaelle()
    {
        QCOMPARE(join({}, m_dir.filePath(u"x"_s)).status, JoinStatus::LeereListe);
        QCOMPARE(meldung(join({}, m_dir.filePath(u"x"_s))),
                 u"Keine Dateifragmente in Dateifragmentliste ! Bitte erst das erste Dateifragment auswählen. "_s);
        // A target in a folder that does not exist.
        const JoinErgebnis e = join(liste(), m_dir.filePath(u"nirgends/x.avi"_s));
        QCOMPARE(e.status, JoinStatus::Fehler);
        QVERIFY(!QFileInfo::exists(m_dir.filePath(u"nirgends"_s)));
        // A write-protected target is replaced.
        const QString ziel = m_dir.filePath(u"schreibschutz.avi"_s);
        QVERIFY(testutil::writeFile(ziel, "alt"));
        QFile::setPermissions(ziel, QFile::ReadOwner);
        QCOMPARE(join(liste(), ziel).status, JoinStatus::Ok);
        QVERIFY(testutil::readFile(ziel) == m_daten);
    }

    // The checksum file of the split checks the joined file as it is written; a mismatch leaves
    // the file for the user to decide.
    void pruefung_data()
    {
        QTest::addColumn<QString>("aendern");
        QTest::addColumn<JoinErgebnis::Pruefung>("erwartet");
        QTest::newRow("intact") << QString() << JoinErgebnis::Pruefung::Stimmt;
        QTest::newRow("a byte flipped in one fragment") << u"kippen"_s << JoinErgebnis::Pruefung::Falsch;
        QTest::newRow("fragments of another split, same size") << u"neu"_s << JoinErgebnis::Pruefung::Falsch;
        QTest::newRow("no checksum file") << u"ohne"_s << JoinErgebnis::Pruefung::Keine;
        QTest::newRow("checksum file of another file") << u"fremd"_s << JoinErgebnis::Pruefung::Keine;
    }

    void pruefung()
    {
        QFETCH(QString, aendern);
        QFETCH(JoinErgebnis::Pruefung, erwartet);
        const QString crcDatei = m_dir.filePath(u"film.avi.crc"_s);
        const QString soll = DateiCRC32(m_quelle);
        QCOMPARE(testutil::readFile(crcDatei), soll.toLatin1() + "  film.avi\n");
        QByteArray erwartetBytes = m_daten;
        if (aendern == u"kippen"_s) {
            const QString dritter = fragmentPfad(m_quelle, 3);
            QByteArray b = testutil::readFile(dritter);
            b[500] = char(b.at(500) ^ 0x10);
            QVERIFY(testutil::writeFile(dritter, b));
            erwartetBytes[2 * 1024 + 500] = b.at(500);
        } else if (aendern == u"neu"_s) {
            // New fragments whose checksum file did not get written.
            erwartetBytes = testutil::randomBytes(m_daten.size(), 12);
            for (int k = 1; k <= 5; ++k) {
                const QByteArray teil = erwartetBytes.mid(qsizetype(k - 1) * 1024, 1024);
                QVERIFY(testutil::writeFile(fragmentPfad(m_quelle, k), teil));
            }
        } else if (aendern == u"ohne"_s) {
            QVERIFY(QFile::remove(crcDatei));
        } else if (aendern == u"fremd"_s) {
            QVERIFY(testutil::writeFile(crcDatei, "00000000  anders.avi\n"));
        }
        const QString ziel = m_dir.filePath(u"ziel.avi"_s);
        const JoinErgebnis e = join(liste(), ziel);
        QCOMPARE(e.status, JoinStatus::Ok);
        QCOMPARE(e.pruefung, erwartet);
        QVERIFY(testutil::readFile(ziel) == erwartetBytes);
        if (erwartet == JoinErgebnis::Pruefung::Keine)
            return;
        QCOMPARE(e.crcSoll, soll);
        QCOMPARE(e.crcIst, DateiCRC32(ziel));
        QCOMPARE(e.crcDatei, crcDatei);
        QCOMPARE(e.pfad, ziel);
    }

    // Checksum lines as this and other tools write them; anything else is no checksum.
    void crcLesen_data()
    {
        QTest::addColumn<QByteArray>("inhalt");
        QTest::addColumn<int>("wert"); // -1: none
        QTest::newRow("ours") << QByteArray("0A1B2C3D  film.avi\n") << 0x0A1B2C3D;
        QTest::newRow("lower case, CR LF") << QByteArray("0a1b2c3d  film.avi\r\n") << 0x0A1B2C3D;
        QTest::newRow("binary marker") << QByteArray("0A1B2C3D *film.avi\n") << 0x0A1B2C3D;
        QTest::newRow("other name") << QByteArray("0A1B2C3D  film.mpg\n") << -1;
        QTest::newRow("not hex") << QByteArray("0A1B2C3G  film.avi\n") << -1;
        QTest::newRow("0x prefix") << QByteArray("0x1B2C3D  film.avi\n") << -1;
        QTest::newRow("seven digits") << QByteArray("A1B2C3D  film.avi\n") << -1;
        QTest::newRow("empty") << QByteArray() << -1;
    }

    void crcLesen()
    {
        QFETCH(QByteArray, inhalt);
        QFETCH(int, wert);
        const QString pfad = m_dir.filePath(u"x.crc"_s);
        QVERIFY(testutil::writeFile(pfad, inhalt));
        const std::optional<quint32> r = kasto::splitter::crcLesen(pfad, u"film.avi"_s);
        QCOMPARE(r.has_value(), wert >= 0);
        if (r)
            QCOMPARE(*r, quint32(wert));
    }

    // A hole is a number missing between the lowest and the highest of the first entry's file.
    void luecke_data()
    {
        QTest::addColumn<QStringList>("liste");
        QTest::addColumn<QString>("fehlt");
        QTest::newRow("complete") << QStringList{u"f.avi._001"_s, u"f.avi._002"_s} << QString();
        QTest::newRow("hole") << QStringList{u"f.avi._001"_s, u"f.avi._002"_s, u"f.avi._004"_s}
                              << u"f.avi._003"_s;
        QTest::newRow("starts later") << QStringList{u"f.avi._002"_s, u"f.avi._003"_s} << QString();
        QTest::newRow("other file's number does not fill it")
            << QStringList{u"f.avi._001"_s, u"f.mpg._002"_s, u"f.avi._003"_s} << u"f.avi._002"_s;
        QTest::newRow("unnumbered entry") << QStringList{u"f.avi._001"_s, u"f.avi._abc"_s, u"f.avi._002"_s}
                                          << QString();
        QTest::newRow("first entry unnumbered") << QStringList{u"f.avi._abc"_s, u"f.avi._003"_s} << QString();
        QTest::newRow("empty") << QStringList() << QString();
    }

    void luecke()
    {
        QFETCH(QStringList, liste);
        QFETCH(QString, fehlt);
        QCOMPARE(kasto::splitter::luecke(liste), fehlt);
    }

    // The list sums only names ending in "_" and three characters that exist.
    void summe()
    {
        QCOMPARE(summeGroessen(m_dir.path(), liste()), m_daten.size());
        QCOMPARE(summeGroessen(m_dir.path(), {u"film.avi._001"_s, u"film.avi._009"_s, u"film.avi"_s}), 1024);
    }
};

QTEST_GUILESS_MAIN(tst_SplitterJoin)
#include "tst_splitter_join.moc"
