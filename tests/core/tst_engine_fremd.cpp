// Archives from strangers: where the archive is found in a file with bytes around it, and the
// zip bomb's tricks (shared data, sizes that lie, extreme ratios, sizes beyond the free space),
// for list, test and extract. Nothing may be written for a refused archive or entry.
#include "core/engine/unzipcomponent.h"
#include "rohzip.h"
#include "tst_engine_hilfe.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace enginetest;
using kasto::engine::Grund;

namespace {

const QByteArray kText = QByteArray("Zeile mit Text\n").repeated(300);
const QByteArray kZufall = testutil::randomBytes(70000, 7);

// An honest archive of three entries and what they hold.
QByteArray ehrlich()
{
    return rohzip::archiv({rohzip::gespeichert("a.txt", "hallo"), rohzip::deflated("d/b.txt", kText),
                           rohzip::gespeichert("z.bin", kZufall)});
}
const QMap<QString, QByteArray> kInhalt{{u"a.txt"_s, "hallo"}, {u"d/b.txt"_s, kText}, {u"z.bin"_s, kZufall}};

qsizetype endeSatz(const QByteArray &a) { return a.lastIndexOf("PK\5\6"); }

// David Fifield's construction: each entry's deflate stream quotes the next entry's local header
// in a stored block and then runs on into that entry's data, so all entries share one kernel.
QByteArray fifield(int anzahl, const QByteArray &kern)
{
    QList<rohzip::Eintrag> e(anzahl);
    QByteArray daten = rohzip::deflate(kern);
    QByteArray inhalt = kern;
    for (int i = anzahl - 1; i >= 0; --i) {
        e[i].name = "bombe" + QByteArray::number(i);
        e[i].methode = 8;
        e[i].daten = daten;
        e[i].groesse = quint64(inhalt.size());
        e[i].crc = rohzip::crc32(inhalt);
        const QByteArray kopf = rohzip::lokalerKopf(e[i]);
        const auto n = quint64(kopf.size());
        daten = QByteArray(1, '\0') + rohzip::le(n, 2) + rohzip::le(~n & 0xFFFF, 2) + kopf + daten;
        inhalt = kopf + inhalt;
    }
    quint64 offset = 0;
    for (int i = 0; i < anzahl; ++i) {
        e[i].lokalOffset = offset;
        e[i].lokalSchreiben = i == 0;
        offset += quint64(rohzip::lokalerKopf(e[i]).size()) + 5;
    }
    return rohzip::archiv(e);
}

struct Lauf {
    bool liste = false, test = false, entpackt = false;
    QStringList namen;
    QString text; // the last status text of extraction
};

Lauf allesVersuchen(const QString &zip, const QString &ziel, UnzipComponent &u)
{
    Lauf l;
    Mitschnitt m(u);
    u.setZipFile(zip);
    l.liste = u.ListArchive();
    l.namen = m.namen();
    u.setTestOnly(true);
    l.test = u.ExtractAll();
    u.setTestOnly(false);
    u.setTargetFolder(ziel);
    l.entpackt = u.ExtractAll();
    l.text = m.texte.join(u'\n');
    return l;
}

} // namespace

class tst_EngineFremd : public QObject
{
    Q_OBJECT

    // Entries that share their bytes expand a small archive without end. They are refused as a
    // whole, before any byte is written.
    static void bombenZeilen()
    {
        const QByteArray kern(1 << 20, '\0');
        QTest::newRow("Fifield's overlapping entries")
            << fifield(20, kern) << u"die Daten von „bombe0“ und „bombe1“ überlappen sich (mögliche ZIP-Bombe)"_s;

        QList<rohzip::Eintrag> einKopf{rohzip::deflated("kern", kern)};
        for (int i = 1; i < 100; ++i) {
            rohzip::Eintrag e = einKopf.first();
            e.name = "kern" + QByteArray::number(i);
            e.lokalOffset = 0;
            e.lokalSchreiben = false;
            einKopf << e;
        }
        QTest::newRow("one local header, 100 entries") << rohzip::archiv(einKopf) << u"überlappen sich"_s;

        rohzip::Eintrag lang = rohzip::gespeichert("lang.txt", "kurz");
        lang.kompGroesse = 200;
        QTest::newRow("data reaching into the directory")
            << rohzip::archiv({rohzip::gespeichert("a.txt", "a"), lang})
            << u"die Daten von „lang.txt“ reichen ins Inhaltsverzeichnis"_s;
        rohzip::Eintrag weit = rohzip::gespeichert("weit.txt", "x");
        weit.lokalOffset = 0xFFFFFFF0;
        QTest::newRow("local header beyond the file") << rohzip::archiv({weit}) << u"reichen ins Inhaltsverzeichnis"_s;
    }

private slots:
    // Bytes around an archive, and zip bombs. Around: libzip's reading wins, leading bytes are found only where it sees
    // no archive, and an archive inside the comment is not the archive.
    void fundort_data()
    {
        QTest::addColumn<QByteArray>("datei");
        QTest::addColumn<QString>("fehler"); // "": the three entries list, test and extract
        const QByteArray a = ehrlich();
        const qsizetype e = endeSatz(a);
        const QByteArray leer = rohzip::archiv({});
        const auto kommentar = [&](const QByteArray &k) {
            return a.left(e + 20) + rohzip::le(quint64(k.size()), 2) + k;
        };
        QTest::newRow("plain") << a << QString();
        QTest::newRow("bytes after it") << a + "Anhang" << QString();
        QTest::newRow("bytes before and after") << testutil::randomBytes(4000, 3) + a + "Anhang" << QString();
        QTest::newRow("gap before the end record") << a.left(e) + "Lücke" + a.mid(e) << QString();
        QTest::newRow("empty archive in the comment") << kommentar(leer) << QString();
        QTest::newRow("archive in the comment")
            << kommentar(rohzip::archiv({rohzip::gespeichert("versteckt.txt", "boese")})) << QString();
        QTest::newRow("archive in the comment, leading bytes")
            << testutil::randomBytes(3000, 5) + kommentar(rohzip::archiv({rohzip::gespeichert("versteckt.txt", "x")}))
            << QString();
        // The directory's offset 7 too small: read as leading bytes, the entries are not where it says.
        QTest::newRow("directory offset too small")
            << a.left(e + 16) + rohzip::le(quint64(a.indexOf("PK\1\2")) - 7, 4) + a.mid(e + 20)
            << u"stehen nicht dort, wo das Inhaltsverzeichnis sie nennt"_s;
        QTest::newRow("directory offset too large")
            << a.left(e + 16) + rohzip::le(quint64(a.indexOf("PK\1\2")) + 7, 4) + a.mid(e + 20)
            << u"Archiv beschädigt oder abgeschnitten"_s;
        // A ZIP64 end record whose directory size wraps around when added to its offset.
        const QByteArray z64 = "PK\6\6" + rohzip::le(44, 8) + rohzip::le(45, 2) + rohzip::le(45, 2) + rohzip::le(0, 8)
                             + rohzip::le(3, 8) + rohzip::le(3, 8) + rohzip::le(0x40, 8) + rohzip::le(~quint64(0) - 0x20, 8)
                             + "PK\6\7" + rohzip::le(0, 4) + rohzip::le(quint64(e), 8) + rohzip::le(1, 4);
        QTest::newRow("ZIP64 directory size wraps around")
            << a.left(e) + z64 + "PK\5\6" + rohzip::le(0, 4) + rohzip::le(0xFFFF, 2) + rohzip::le(0xFFFF, 2)
                   + rohzip::le(0xFFFFFFFF, 4) + rohzip::le(0xFFFFFFFF, 4) + rohzip::le(0, 2)
            << u"Archiv beschädigt"_s;
        bombenZeilen();
    }

    void fundort()
    {
        QFETCH(QByteArray, datei);
        QFETCH(QString, fehler);
        QTemporaryDir tmp;
        const QString zip = tmp.filePath(u"x.zip"_s);
        QVERIFY(testutil::writeFile(zip, datei));
        UnzipComponent u;
        const Lauf l = allesVersuchen(zip, tmp.filePath(u"aus"_s), u);
        if (fehler.isEmpty()) {
            QVERIFY2(l.liste && l.test && l.entpackt, qPrintable(l.text));
            QCOMPARE(l.namen, QStringList(kInhalt.keys()));
            QCOMPARE(baum(tmp.filePath(u"aus"_s)), kInhalt);
        } else {
            QVERIFY(!l.liste && !l.test && !l.entpackt);
            QVERIFY2(l.text.contains(fehler), qPrintable(l.text));
            QCOMPARE(u.ergebnis().grund, Grund::Beschaedigt);
            QVERIFY(baum(tmp.filePath(u"aus"_s)).isEmpty());
        }
    }

    // An empty archive behind leading bytes (the self-extractor of an empty archive) lists as empty.
    void leeresArchivMitVorspann()
    {
        QTemporaryDir tmp;
        const QString zip = tmp.filePath(u"leer.run"_s);
        QVERIFY(testutil::writeFile(zip, testutil::randomBytes(5000, 8) + rohzip::archiv({})));
        UnzipComponent u;
        u.setZipFile(zip);
        QVERIFY2(u.ListArchive(), qPrintable(u.ergebnis().text));
        QCOMPARE(u.ergebnis().erledigt, 0);
    }

    // An entry gives exactly the bytes it declares; more or fewer is damage, tested or extracted,
    // and no file of it stays. The entries around it come out.
    void groessen_data()
    {
        QTest::addColumn<QByteArray>("datei");
        QTest::addColumn<QString>("fehler");
        const QByteArray viel = QByteArray("0123456789").repeated(26215);
        rohzip::Eintrag mehr = rohzip::deflated("mehr.txt", viel);
        mehr.groesse = 10;
        QTest::newRow("declares 10, inflates to 262150")
            << rohzip::archiv({rohzip::gespeichert("a.txt", "a"), mehr, rohzip::gespeichert("z.txt", "z")})
            << u"Fehler bei mehr.txt: Größe stimmt nicht: mehr Daten als die angegebenen 10 Bytes"_s;
        rohzip::Eintrag wenigerDeflate = rohzip::deflated("mehr.txt", viel);
        wenigerDeflate.groesse = 300000;
        QTest::newRow("deflated, declares more")
            << rohzip::archiv({rohzip::gespeichert("a.txt", "a"), wenigerDeflate, rohzip::gespeichert("z.txt", "z")})
            << u"Größe stimmt nicht: 262150 statt 300000 Bytes"_s;
        rohzip::Eintrag wenigerStored = rohzip::gespeichert("mehr.txt", "fuenf");
        wenigerStored.groesse = 10;
        QTest::newRow("stored, declares more")
            << rohzip::archiv({rohzip::gespeichert("a.txt", "a"), wenigerStored, rohzip::gespeichert("z.txt", "z")})
            << u"Größe stimmt nicht: 5 statt 10 Bytes"_s;
    }

    void groessen()
    {
        QFETCH(QByteArray, datei);
        QFETCH(QString, fehler);
        QTemporaryDir tmp;
        const QString zip = tmp.filePath(u"x.zip"_s);
        QVERIFY(testutil::writeFile(zip, datei));
        UnzipComponent u;
        Mitschnitt m(u);
        u.setZipFile(zip);
        u.setTestOnly(true);
        QVERIFY(!u.ExtractAll());
        QCOMPARE(u.ergebnis().fehlgeschlagen, 1);
        QCOMPARE(u.ergebnis().erledigt, 2);
        QCOMPARE(u.ergebnis().ursache(), Grund::Groesse);
        QVERIFY2(m.texte.join(u'\n').contains(fehler.section(u": "_s, 1)), qPrintable(m.texte.join(u'\n')));
        u.setTestOnly(false);
        u.setTargetFolder(tmp.filePath(u"aus"_s));
        QVERIFY(!u.ExtractAll());
        QVERIFY2(m.texte.join(u'\n').contains(fehler), qPrintable(m.texte.join(u'\n')));
        const QMap<QString, QByteArray> rest{{u"a.txt"_s, "a"}, {u"z.txt"_s, "z"}};
        QCOMPARE(baum(tmp.filePath(u"aus"_s)), rest);
    }

    // A large entry that grows more than 1000-fold is written only when the user says yes;
    // testing reads it anyway.
    void verhaeltnis_data()
    {
        QTest::addColumn<int>("antwort"); // -1: nobody to ask, 0: no, 1: yes
        QTest::addColumn<bool>("entpackt");
        QTest::newRow("nobody to ask") << -1 << false;
        QTest::newRow("no") << 0 << false;
        QTest::newRow("yes") << 1 << true;
    }

    void verhaeltnis()
    {
        QFETCH(int, antwort);
        QFETCH(bool, entpackt);
        QTemporaryDir tmp;
        const QString zip = tmp.filePath(u"x.zip"_s);
        const QByteArray nullen(32 << 20, '\0');
        QVERIFY(testutil::writeFile(zip, rohzip::archiv({rohzip::deflated("nullen.bin", nullen),
                                                           rohzip::deflated("text.txt", kText)})));
        UnzipComponent u;
        Mitschnitt m(u);
        QList<kasto::engine::VerhaeltnisFrage> gefragt;
        if (antwort >= 0) {
            u.verhaeltnisFrage = [&](const kasto::engine::VerhaeltnisFrage &f) {
                gefragt << f;
                return antwort == 1;
            };
        }
        u.setZipFile(zip);
        u.setTestOnly(true);
        QVERIFY(u.ExtractAll());
        QVERIFY(gefragt.isEmpty());
        u.setTestOnly(false);
        u.setTargetFolder(tmp.filePath(u"aus"_s));
        QCOMPARE(u.ExtractAll(), entpackt);
        QCOMPARE(gefragt.size(), antwort >= 0 ? 1 : 0);
        if (!gefragt.isEmpty()) {
            QCOMPARE(gefragt.first().eintrag, u"nullen.bin"_s);
            QCOMPARE(gefragt.first().groesse, qint64(nullen.size()));
        }
        QMap<QString, QByteArray> erwartet{{u"text.txt"_s, kText}};
        if (entpackt)
            erwartet.insert(u"nullen.bin"_s, nullen);
        else
            QVERIFY2(m.letzter().contains(u"mehr als 1000:1, mögliche ZIP-Bombe"_s), qPrintable(m.letzter()));
        QCOMPARE(baum(tmp.filePath(u"aus"_s)), erwartet);
    }

    // Declared sizes beyond the target's free space (and beyond any number) are refused before
    // anything is written.
    void freierPlatz_data()
    {
        QTest::addColumn<quint64>("groesse");
        QTest::newRow("one pebibyte") << (quint64(1) << 50);
        QTest::newRow("largest 64-bit size") << ~quint64(0);
    }

    void freierPlatz()
    {
        QFETCH(quint64, groesse);
        QTemporaryDir tmp;
        rohzip::Eintrag riese = rohzip::deflated("riese.bin", "klein");
        riese.groesse = groesse;
        riese.extraZentral = rohzip::le(1, 2) + rohzip::le(8, 2) + rohzip::le(groesse, 8);
        const QString zip = tmp.filePath(u"x.zip"_s);
        QVERIFY(testutil::writeFile(zip, rohzip::archiv({rohzip::gespeichert("a.txt", "a"), riese})));
        UnzipComponent u;
        Mitschnitt m(u);
        u.setZipFile(zip);
        QVERIFY(u.ListArchive());
        u.setTargetFolder(tmp.filePath(u"aus"_s));
        QVERIFY(!u.ExtractAll());
        QCOMPARE(u.ergebnis().grund, Grund::KeinPlatz);
        QVERIFY2(m.letzter().startsWith(u"Fehler: Nicht genug Platz in "_s), qPrintable(m.letzter()));
        QVERIFY(baum(tmp.filePath(u"aus"_s)).isEmpty());
    }

    // kasto-cli: a refused archive or entry is a failure (exit 1) with its German reason;
    // --no-ratio-limit lets the large entry through.
    void kommandozeile_data()
    {
        QTest::addColumn<QString>("befehl");
        QTest::addColumn<QByteArray>("datei");
        QTest::addColumn<QStringList>("optionen");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("meldung");
        const QByteArray bombe = fifield(5, QByteArray(1000, 'x'));
        const QByteArray gross = rohzip::archiv({rohzip::deflated("nullen.bin", QByteArray(20 << 20, '\0'))});
        QTest::newRow("list, overlapping") << u"list"_s << bombe << QStringList() << 1 << u"überlappen sich"_s;
        QTest::newRow("test, overlapping") << u"test"_s << bombe << QStringList() << 1 << u"überlappen sich"_s;
        QTest::newRow("extract, ratio") << u"extract"_s << gross << QStringList() << 1 << u"mögliche ZIP-Bombe"_s;
        QTest::newRow("extract, ratio allowed")
            << u"extract"_s << gross << QStringList{u"--no-ratio-limit"_s} << 0 << u"Fertig: 1 Einträge"_s;
    }

    void kommandozeile()
    {
        QFETCH(QString, befehl);
        QFETCH(QByteArray, datei);
        QFETCH(QStringList, optionen);
        QFETCH(int, code);
        QFETCH(QString, meldung);
        QTemporaryDir tmp;
        const QString zip = tmp.filePath(u"x.zip"_s);
        QVERIFY(testutil::writeFile(zip, datei));
        QStringList args{befehl, zip};
        if (befehl == u"extract"_s)
            args << tmp.filePath(u"aus"_s);
        QProcess p;
        p.start(QStringLiteral(KASTO_CLI), args + optionen);
        QVERIFY(p.waitForFinished(60000));
        const QString ausgabe = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        QCOMPARE(p.exitCode(), code);
        QVERIFY2(ausgabe.contains(meldung), qPrintable(ausgabe));
        if (code != 0)
            QVERIFY(baum(tmp.filePath(u"aus"_s)).isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_EngineFremd)
#include "tst_engine_fremd.moc"
