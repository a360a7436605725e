// Stopping the engine: at every point where a call asks whether to go on, a stop leaves what its
// guarantees promise. Each test first counts the questions of an uncancelled run, then stops at
// each of them in turn.
#include "tst_engine_hilfe.h"

#include "core/engine/statustexte.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace enginetest;
using kasto::engine::Angabe;
using kasto::engine::Ergebnis;
using kasto::engine::Grund;
using kasto::engine::Ueberschreiben;
namespace texte = kasto::engine::texte;

namespace {

// Says stop from its n-th question on (0: never) and counts the questions.
struct StopNach {
    int n = 0;
    int gefragt = 0;
    kasto::engine::AbbruchHandler handler()
    {
        return [this] { return ++gefragt >= n && n > 0; };
    }
};

struct Inhalt {
    QString name;
    QByteArray daten;
};

// In archive order: a file, a large one in folders of its own (many blocks), a folder, more files.
QList<Inhalt> entpackInhalt()
{
    return {{u"a.txt"_s, "erste Datei"},
            {u"neu/tief/gross.bin"_s, testutil::randomBytes(qsizetype(2) * 1024 * 1024, 21)},
            {u"leer/"_s, {}},
            {u"b.txt"_s, "zweite Datei"},
            {u"c.txt"_s, "dritte Datei"}};
}

// Every file and folder below `root`, as baum() shows it; a folder entry as "name/".
QMap<QString, QByteArray> soll(const QList<Inhalt> &inhalt, qsizetype fertig, QMap<QString, QByteArray> vorher)
{
    for (qsizetype i = 0; i < fertig; ++i)
        vorher.insert(inhalt.at(i).name, inhalt.at(i).daten);
    return vorher;
}

// Everything in a folder, hidden files too: temporaries show up here.
QStringList eintraegeIn(const QString &ordner)
{
    return QDir(ordner).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Files to add, an archive to change (behind leading bytes for "sfx", none yet for "neu"), and
// one call on it, each time from the same start.
struct AenderFall {
    QTemporaryDir tmp;
    const QString quelle = tmp.filePath(u"q"_s);
    const QString ordner = tmp.filePath(u"archiv"_s); // the archive alone, so temporaries show
    const QString zip = ordner + u"/a.zip"_s;
    const QString aufruf; // "add", "delete name", "delete muster"
    const QString archiv;
    QByteArray original;
    bool bereit = false;

    AenderFall(const QString &aufruf_, const QString &archiv_)
        : aufruf(aufruf_)
        , archiv(archiv_)
    {
        const QString vorlage = tmp.filePath(u"vorlage.zip"_s);
        const QList<Eintrag> alt{{"alt1.bin", testutil::randomBytes(1024 * 1024, 5)}, {"alt2.txt", "zwei"}};
        const QByteArray gross = QByteArray("Zeile für Zeile, ").repeated(60000);
        bereit = testutil::writeFile(quelle + u"/gross.txt"_s, gross)
                 && testutil::writeFile(quelle + u"/sub/klein.txt"_s, "klein") && baueArchiv(vorlage, alt);
        original = testutil::readFile(vorlage);
        if (archiv == u"sfx"_s)
            original.prepend(testutil::randomBytes(5000, 8));
    }

    std::pair<bool, Ergebnis> lauf(StopNach &stop)
    {
        QDir(ordner).removeRecursively();
        QDir().mkpath(ordner);
        if (archiv != u"neu"_s)
            testutil::writeFile(zip, original);
        ZipComponent z;
        z.abbruch = stop.handler();
        z.setZipFile(zip);
        z.setNoPaths(true);
        z.setSubfolders(true);
        const bool ok = aufruf == u"add"_s           ? z.AddFiles(quelle)
                        : aufruf == u"delete name"_s ? z.DeleteFiles(u"alt2.txt"_s, Angabe::Name)
                                                     : z.DeleteFiles(u"*.TXT"_s, Angabe::Muster);
        return {ok, z.ergebnis()};
    }
};

} // namespace

class tst_EngineAbbruch : public QObject
{
    Q_OBJECT

private slots:
    // A listing asks every 256 entries and lets the window breathe each time; a stop ends it
    // between entries with the rows so far.
    void liste()
    {
        QTemporaryDir tmp;
        const QString zip = tmp.filePath(u"l.zip"_s);
        QList<Eintrag> eintraege;
        for (int i = 0; i < 1000; ++i)
            eintraege.append({u"d%1.txt"_s.arg(i, 4, 10, QChar(u'0')).toUtf8(), {}});
        QVERIFY(baueArchiv(zip, eintraege));
        const auto lauf = [&zip](StopNach &stop, int *idle, QStringList *namen) {
            UnzipComponent u;
            Mitschnitt m(u);
            u.abbruch = stop.handler();
            u.idle = [idle] { ++*idle; };
            u.setZipFile(zip);
            const bool ok = u.ListArchive();
            *namen = m.namen();
            [&] { QCOMPARE(m.letzter(), u.ergebnis().text); }();
            return std::pair(ok, u.ergebnis());
        };
        StopNach nie;
        int idle = 0;
        QStringList alle;
        QVERIFY(lauf(nie, &idle, &alle).first);
        QCOMPARE(alle.size(), 1000);
        QCOMPARE(nie.gefragt, 4); // entries 0, 256, 512, 768
        QCOMPARE(idle, nie.gefragt);
        for (int n = 1; n <= nie.gefragt; ++n) {
            StopNach stop{n};
            QStringList namen;
            const auto [ok, e] = lauf(stop, &idle, &namen);
            QVERIFY(!ok);
            QCOMPARE(e.grund, Grund::Abgebrochen);
            QCOMPARE(e.erledigt, qint64(256) * (n - 1));
            QCOMPARE(namen, alle.mid(0, qsizetype(e.erledigt)));
            QCOMPARE(e.text, texte::listeAbgebrochen(e.erledigt, 1000));
            QCOMPARE(stop.gefragt, n);
        }
    }

    // Extracting or testing: entries finished before the stop stay and are counted, the file
    // being written is gone with its temporary and the folders made for it, files that were
    // there before are as they were.
    void entpacken_data()
    {
        QTest::addColumn<bool>("test");
        QTest::addColumn<bool>("vorhanden"); // the large file and b.txt exist in the target
        QTest::newRow("extract") << false << false;
        QTest::newRow("extract over existing files") << false << true;
        QTest::newRow("test") << true << false;
    }
    void entpacken()
    {
        QFETCH(bool, test);
        QFETCH(bool, vorhanden);
        QTemporaryDir tmp;
        const QString zip = tmp.filePath(u"e.zip"_s);
        const QList<Inhalt> inhalt = entpackInhalt();
        QList<Eintrag> eintraege;
        for (const Inhalt &i : inhalt)
            eintraege.append({i.name.toUtf8(), i.daten});
        QVERIFY(baueArchiv(zip, eintraege));
        QMap<QString, QByteArray> vorher{{u"fremd.txt"_s, "fremd"}};
        if (vorhanden) {
            vorher.insert(u"neu/tief/gross.bin"_s, "alt");
            vorher.insert(u"b.txt"_s, "alt");
        }
        const auto lauf = [&](StopNach &stop, const QString &ziel) {
            for (auto it = vorher.cbegin(); it != vorher.cend(); ++it)
                testutil::writeFile(ziel + u'/' + it.key(), it.value());
            UnzipComponent u;
            Mitschnitt m(u);
            u.abbruch = stop.handler();
            u.ueberschreibenFrage = [](const QString &) { return Ueberschreiben::JaAlle; };
            u.setZipFile(zip);
            u.setTestOnly(test);
            u.setTargetFolder(ziel);
            const bool ok = u.ExtractAll();
            [&] { QCOMPARE(m.letzter(), u.ergebnis().text); }();
            return std::pair(ok, u.ergebnis());
        };
        StopNach nie;
        QVERIFY(lauf(nie, tmp.filePath(u"ganz"_s)).first);
        QVERIFY(nie.gefragt > inhalt.size() + 4); // also between the blocks of the large entry

        int imGrossen = 0;
        for (int n = 1; n <= nie.gefragt; ++n) {
            const QString ziel = tmp.filePath(u"z%1"_s.arg(n));
            StopNach stop{n};
            const auto [ok, e] = lauf(stop, ziel);
            QVERIFY2(!ok && e.grund == Grund::Abgebrochen, qPrintable(u"stop %1 ignored"_s.arg(n)));
            QCOMPARE(stop.gefragt, n);
            QCOMPARE(e.fehlgeschlagen, 0);
            QCOMPARE(e.text, test ? texte::testAbgebrochen(e.erledigt, inhalt.size())
                                  : texte::entpackenAbgebrochen(e.erledigt, inhalt.size()));
            QCOMPARE(baum(ziel), test ? vorher : soll(inhalt, qsizetype(e.erledigt), vorher));
            imGrossen += e.erledigt == 1 ? 1 : 0;
        }
        // Stops before the large entry and between its blocks were all among them.
        QVERIFY(imGrossen >= 4);
    }

    // A single ExtractFile says which entry it did not finish.
    void einzelnerEintrag()
    {
        QTemporaryDir tmp;
        const QString zip = tmp.filePath(u"e.zip"_s);
        QVERIFY(baueArchiv(zip, {{"x.bin", testutil::randomBytes(1024 * 1024, 3)}}));
        StopNach stop{2}; // after the first block
        UnzipComponent u;
        u.abbruch = stop.handler();
        u.setZipFile(zip);
        u.setTargetFolder(tmp.filePath(u"ziel"_s));
        QVERIFY(!u.ExtractFile(u"x.bin"_s));
        QCOMPARE(u.ergebnis().grund, Grund::Abgebrochen);
        QCOMPARE(u.ergebnis().text, texte::eintragAbgebrochen(u"x.bin"_s, false));
        QCOMPARE(baum(tmp.filePath(u"ziel"_s)), (QMap<QString, QByteArray>{}));
    }

    // Adding and removing: a stop while collecting, adding or writing leaves the archive byte
    // for byte as it was (a new one not created) and no temporary beside it. A stop that comes
    // after libzip's last point of return finds the change complete: all or nothing.
    void aendern_data()
    {
        QTest::addColumn<QString>("aufruf"); // "add", "delete name", "delete muster"
        QTest::addColumn<QString>("archiv"); // "zip", "sfx" (leading bytes), "neu" (none yet)
        QTest::newRow("add") << u"add"_s << u"zip"_s;
        QTest::newRow("add, leading bytes") << u"add"_s << u"sfx"_s;
        QTest::newRow("add, new archive") << u"add"_s << u"neu"_s;
        QTest::newRow("delete a name") << u"delete name"_s << u"zip"_s;
        QTest::newRow("delete a pattern, leading bytes") << u"delete muster"_s << u"sfx"_s;
    }
    void aendern()
    {
        QFETCH(QString, aufruf);
        QFETCH(QString, archiv);
        AenderFall f(aufruf, archiv);
        QVERIFY(f.bereit);
        const QString &zip = f.zip;
        const QString &ordner = f.ordner;
        const QByteArray &original = f.original;
        const auto lauf = [&f](StopNach &stop) { return f.lauf(stop); };
        StopNach nie;
        QVERIFY(lauf(nie).first);
        // Collecting, adding and writing ask; libzip also while it copies the old entries (every
        // 8 KiB), and the copies of an archive with leading bytes ask for every 1 MiB block.
        QVERIFY(nie.gefragt > (archiv == u"neu"_s ? 3 : 100));
        const QByteArray geaendert = testutil::readFile(zip);
        QVERIFY(geaendert != original);

        int abgebrochen = 0;
        for (int n = 1; n <= nie.gefragt; ++n) {
            StopNach stop{n};
            const auto [ok, e] = lauf(stop);
            QCOMPARE(stop.gefragt, n);
            QVERIFY(!e.archivGeloescht);
            if (ok) { // too late to stop: the change is whole
                QCOMPARE(testutil::readFile(zip), geaendert);
                continue;
            }
            ++abgebrochen;
            QCOMPARE(e.grund, Grund::Abgebrochen);
            QVERIFY2(e.text.startsWith(u"Abgebrochen"_s), qPrintable(e.text));
            QCOMPARE(e.erledigt, 0);
            if (archiv == u"neu"_s) {
                QCOMPARE(e.text, texte::anlegenAbgebrochen(zip));
                QCOMPARE(eintraegeIn(ordner), QStringList());
            } else {
                QCOMPARE(testutil::readFile(zip), original);
                QCOMPARE(eintraegeIn(ordner), QStringList{u"a.zip"_s});
            }
        }
        // Only libzip's very last question comes too late.
        QVERIFY2(abgebrochen >= nie.gefragt - 1, qPrintable(u"%1 of %2"_s.arg(abgebrochen).arg(nie.gefragt)));
    }
};

QTEST_GUILESS_MAIN(tst_EngineAbbruch)
#include "tst_engine_abbruch.moc"
