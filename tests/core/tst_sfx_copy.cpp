// ZIP -> SFX -> ZIP copying: stub choice, block progress, exact bytes, refusals, command line.
#include "core/sfx/sfxkonvert.h"
#include "rohdaten.h"
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QByteArray stubDaten(const QString &plattform)
{
    for (const kasto::SfxStub &s : kasto::sfxStubs()) {
        if (s.plattform == plattform)
            return s.daten;
    }
    return {};
}

QStringList prozente(const QString &praefix, const QStringList &zahlen)
{
    QStringList r;
    for (const QString &z : zahlen)
        r << praefix + z + u" %"_s;
    return r;
}

} // namespace

class tst_SfxCopy : public QObject
{
    Q_OBJECT

private slots:
    void stubs()
    {
        QVERIFY(stubDaten(u"Windows"_s).startsWith("MZ"));
        QVERIFY(stubDaten(u"Linux"_s).startsWith("\x7f" "ELF"));
    }

    // The file type chosen when saving ("" for none that names a system) and the typed name give
    // the file written and the stub in it; a name's own ".exe" or ".run" always wins.
    void stubChoice_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("getippt");
        QTest::addColumn<QString>("datei");
        QTest::addColumn<QString>("stub"); // "eigener": the system Kasto runs on
        QTest::newRow("no type, .exe") << QString() << u"/x/a.exe"_s << u"/x/a.exe"_s << u"Windows"_s;
        QTest::newRow("no type, .EXE") << QString() << u"/x/a.EXE"_s << u"/x/a.EXE"_s << u"Windows"_s;
        QTest::newRow("no type, .run") << QString() << u"/x/a.run"_s << u"/x/a.run"_s << u"Linux"_s;
        QTest::newRow("no type, other") << QString() << u"/x/a.sfx"_s << u"/x/a.sfx"_s << u"eigener"_s;
        QTest::newRow("no type, .exe not last") << QString() << u"/x/a.exe.bak"_s << u"/x/a.exe.bak"_s << u"eigener"_s;
        QTest::newRow("no type, none") << QString() << u"/x/a"_s << u"/x/a"_s << u"eigener"_s;
        QTest::newRow("Windows, none") << u"Windows"_s << u"/x/daten"_s << u"/x/daten.exe"_s << u"Windows"_s;
        QTest::newRow("Windows, dotted") << u"Windows"_s << u"/x/daten.v2"_s << u"/x/daten.v2.exe"_s << u"Windows"_s;
        QTest::newRow("Windows, .exe") << u"Windows"_s << u"/x/a.exe"_s << u"/x/a.exe"_s << u"Windows"_s;
        QTest::newRow("Windows, typed .run") << u"Windows"_s << u"/x/a.run"_s << u"/x/a.run"_s << u"Linux"_s;
        QTest::newRow("Linux, none") << u"Linux"_s << u"/x/daten"_s << u"/x/daten.run"_s << u"Linux"_s;
        QTest::newRow("Linux, .RUN") << u"Linux"_s << u"/x/a.RUN"_s << u"/x/a.RUN"_s << u"Linux"_s;
        QTest::newRow("Linux, other") << u"Linux"_s << u"/x/a.sfx"_s << u"/x/a.sfx.run"_s << u"Linux"_s;
        QTest::newRow("Linux, typed .exe") << u"Linux"_s << u"/x/a.exe"_s << u"/x/a.exe"_s << u"Windows"_s;
    }

    void stubChoice()
    {
        QFETCH(QString, filter);
        QFETCH(QString, getippt);
        QFETCH(QString, datei);
        QFETCH(QString, stub);
#ifdef Q_OS_WIN
        const QString eigener = u"Windows"_s;
#else
        const QString eigener = u"Linux"_s;
#endif
        if (stub == u"eigener"_s)
            stub = eigener;
        const QString name = kasto::sfxZielName(getippt, filter);
        QCOMPARE(name, datei);
        QCOMPARE(kasto::sfxStubFuer(name).plattform, stub);
        QCOMPARE(kasto::sfxStubFuer(name).daten, stubDaten(stub));
    }

    // Both directions: the SFX is stub + bytes, the labels follow the blocks, the way back is exact.
    void roundTrip_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("plattform");
        QTest::addColumn<QStringList>("zahlen");
        QTest::newRow("25000, Windows") << 25000 << u"a.exe"_s << u"Windows"_s << QStringList{u"33"_s, u"67"_s, u"100"_s};
        QTest::newRow("25000, own system")
            << 25000 << u"a.sfx"_s << u"eigener"_s << QStringList{u"33"_s, u"67"_s, u"100"_s};
        QTest::newRow("20000, empty last block") << 20000 << u"a.exe"_s << u"Windows"_s
                                                 << QStringList{u"33"_s, u"67"_s, u"100"_s};
        QTest::newRow("30000") << 30000 << u"a"_s << u"eigener"_s << QStringList{u"25"_s, u"50"_s, u"75"_s, u"100"_s};
        QTest::newRow("under 10000") << 9999 << u"a.exe"_s << u"Windows"_s << QStringList{u"100"_s};
        QTest::newRow("empty archive") << 22 << u"a.sfx"_s << u"eigener"_s << QStringList{u"100"_s};
        // 250 blocks: the first steps round to nothing, later ones are never above 100.
        QTest::newRow("2.5 MB") << 2500000 << u"a.exe"_s << u"Windows"_s << QStringList();
    }

    void roundTrip()
    {
        QFETCH(int, size);
        QFETCH(QString, name);
        QFETCH(QString, plattform);
        QFETCH(QStringList, zahlen);
        // A name without a system's extension gets the stub of the system it is made on.
        if (plattform == u"eigener"_s)
#ifdef Q_OS_WIN
            plattform = u"Windows"_s;
#else
            plattform = u"Linux"_s;
#endif
        QTemporaryDir dir;
        const QString zip = dir.filePath(u"daten.zip"_s);
        const QString sfx = dir.filePath(name);
        const QString zurueck = dir.filePath(u"zurueck.zip"_s);
        const QByteArray daten = size == 22 ? testutil::rohesZip({}) : testutil::zipMitGroesse(size, quint32(size) + 7);
        QCOMPARE(daten.size(), qsizetype(size));
        QVERIFY(testutil::writeFile(zip, daten));

        QStringList labels;
        const auto merken = [&labels](const QString &t) { labels << t; };
        kasto::SfxErgebnis e = kasto::ZipNachSfx(zip, sfx, merken);
        QVERIFY2(e.ok, qPrintable(e.fehler));
        QCOMPARE(testutil::readFile(sfx), stubDaten(plattform) + daten);
        // Windows knows a program by its name, not by a right.
        if (plattform == u"Linux"_s || name.endsWith(u".exe"_s))
            QVERIFY(QFile::permissions(sfx) & QFile::ExeOwner);
        if (zahlen.isEmpty()) {
            QCOMPARE(labels.size(), size / 10000 + 1);
            QCOMPARE(labels.first(), u"SFX-Archiv erstellen:  %"_s);
            QCOMPARE(labels.last(), u"SFX-Archiv erstellen: 100 %"_s);
            for (const QString &l : std::as_const(labels))
                QVERIFY2(l.mid(22).chopped(2).toInt() <= 100, qPrintable(l));
        } else {
            QCOMPARE(labels, prozente(u"SFX-Archiv erstellen: "_s, zahlen));
        }

        labels.clear();
        e = kasto::SfxNachZip(sfx, zurueck, merken);
        QVERIFY2(e.ok, qPrintable(e.fehler));
        QCOMPARE(testutil::readFile(zurueck), daten);
        if (!zahlen.isEmpty())
            QCOMPARE(labels, prozente(u"Zip-Archiv erstellen: "_s, zahlen));
    }

    // Refused conversions write nothing and leave both files as they were.
    void refused_data()
    {
        QTest::addColumn<bool>("nachSfx");
        QTest::addColumn<QString>("quelle"); // kind of source
        QTest::addColumn<QString>("ziel");   // "neu", "alt" (an existing file), "quelle", "quelle anders"
        QTest::addColumn<QString>("meldung");
        const QString keinSfx = u"ist kein mit diesem Programm erzeugtes SFX-Archiv."_s;
        QTest::newRow("plain file back") << false << u"zufall"_s << u"neu"_s << keinSfx;
        QTest::newRow("plain file back, old target kept") << false << u"zufall"_s << u"alt"_s << keinSfx;
        QTest::newRow("shorter than the stub") << false << u"stub gekuerzt"_s << u"neu"_s << keinSfx;
        QTest::newRow("stub damaged") << false << u"stub veraendert"_s << u"alt"_s << keinSfx;
        QTest::newRow("ZIP: target is source") << true << u"zufall"_s << u"quelle"_s << u"dieselbe Datei"_s;
        QTest::newRow("SFX: target is source, other spelling") << false << u"sfx"_s << u"quelle anders"_s
                                                               << u"dieselbe Datei"_s;
        QTest::newRow("ZIP: source missing") << true << u"fehlt"_s << u"alt"_s << u"nicht gefunden"_s;
        QTest::newRow("SFX: source missing") << false << u"fehlt"_s << u"neu"_s << u"nicht gefunden"_s;
        const QString keinZip = u"kann nicht als ZIP-Archiv gelesen werden (kein ZIP-Archiv)."_s;
        QTest::newRow("ZIP: not a ZIP archive") << true << u"zufall"_s << u"neu"_s << keinZip;
        QTest::newRow("ZIP: not a ZIP archive, old target kept") << true << u"zufall"_s << u"alt"_s << keinZip;
        QTest::newRow("ZIP: empty file") << true << u"leer"_s << u"neu"_s << keinZip;
        QTest::newRow("ZIP: overlapping entries") << true << u"bombe"_s << u"neu"_s << u"überlappen sich"_s;
        QTest::newRow("ZIP: cut before its end record") << true << u"zip gekuerzt"_s << u"neu"_s << keinZip;
        QTest::newRow("ZIP: ZIP64 directory size wraps around") << true << u"zip64 verdreht"_s << u"neu"_s
                                                                << u"(Archiv beschädigt oder abgeschnitten)"_s;
        QTest::newRow("SFX: stub without an archive") << false << u"sfx"_s << u"neu"_s << u"Hinter dem Stub von"_s;
        QTest::newRow("SFX: stub and an archive with overlapping entries")
            << false << u"sfx bombe"_s << u"alt"_s << u"überlappen sich"_s;
    }

    void refused()
    {
        QFETCH(bool, nachSfx);
        QFETCH(QString, quelle);
        QFETCH(QString, ziel);
        QFETCH(QString, meldung);
        QTemporaryDir dir;
        const QString q = dir.filePath(u"quelle.bin"_s);
        const QByteArray stub = stubDaten(u"Linux"_s);
        QByteArray inhalt = testutil::randomBytes(stub.size() + 30000, 3);
        if (quelle == u"stub gekuerzt"_s)
            inhalt = stub.chopped(1);
        else if (quelle == u"stub veraendert"_s) {
            QByteArray anders = stub;
            anders[anders.size() / 2] = char(anders.at(anders.size() / 2) ^ 1);
            inhalt = anders + inhalt;
        }
        else if (quelle == u"sfx"_s)
            inhalt = stub + inhalt;
        else if (quelle == u"leer"_s)
            inhalt.clear();
        else if (quelle == u"zip gekuerzt"_s)
            inhalt = testutil::zipMitGroesse(5000).chopped(10);
        else if (quelle == u"zip64 verdreht"_s)
            inhalt = testutil::mitZip64Ende(testutil::zipMitGroesse(500), ~quint64(0) - 15, 32);
        else if (quelle.endsWith(u"bombe"_s)) {
            testutil::RohEintrag zweitesMal = testutil::gespeichert("b", "a");
            zweitesMal.lokalVon = 0;
            inhalt = testutil::rohesZip({testutil::gespeichert("a", "a"), zweitesMal});
            if (quelle.startsWith(u"sfx"_s))
                inhalt.prepend(stub);
        }
        if (quelle != u"fehlt"_s)
            QVERIFY(testutil::writeFile(q, inhalt));

        QString z = dir.filePath(u"ziel.bin"_s);
        const QByteArray alt = "altes Ziel";
        if (ziel == u"alt"_s)
            QVERIFY(testutil::writeFile(z, alt));
        else if (ziel == u"quelle"_s)
            z = q;
        else if (ziel == u"quelle anders"_s)
            z = dir.path() + u"/./unter/../quelle.bin"_s;
        QDir(dir.path()).mkdir(u"unter"_s);

        QStringList labels;
        const auto merken = [&labels](const QString &t) { labels << t; };
        const kasto::SfxErgebnis e = nachSfx ? kasto::ZipNachSfx(q, z, merken) : kasto::SfxNachZip(q, z, merken);
        QVERIFY(!e.ok);
        QVERIFY2(e.fehler.contains(meldung), qPrintable(e.fehler));
        QVERIFY(labels.isEmpty());
        if (quelle != u"fehlt"_s)
            QCOMPARE(testutil::readFile(q), inhalt);
        if (ziel == u"alt"_s)
            QCOMPARE(testutil::readFile(z), alt);
        // Nothing else appeared: no target, no temporary file.
        QStringList erwartet{u"unter"_s};
        if (quelle != u"fehlt"_s)
            erwartet << u"quelle.bin"_s;
        if (ziel == u"alt"_s)
            erwartet << u"ziel.bin"_s;
        erwartet.sort();
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
                 erwartet);
    }

    // The way back reads the archive behind the stub as the stub does: bytes after it are not
    // the archive's; offsets counted from the start of the file (zip -A) would break without the
    // stub and are refused.
    void wayBack_data()
    {
        QTest::addColumn<QByteArray>("nachspann");
        QTest::addColumn<bool>("angepasst");
        QTest::newRow("bytes after the archive") << QByteArray(5000, 'x') << false;
        QTest::newRow("offsets adjusted by zip -A") << QByteArray() << true;
    }

    void wayBack()
    {
        QFETCH(QByteArray, nachspann);
        QFETCH(bool, angepasst);
        if (angepasst && !testutil::haveProgram(u"zip"_s))
            QSKIP("zip fehlt");
        QTemporaryDir dir;
        const QString zip = dir.filePath(u"a.zip"_s);
        const QString sfx = dir.filePath(u"a.sfx"_s);
        const QString zurueck = dir.filePath(u"zurueck.zip"_s);
        const QByteArray daten = testutil::zipMitGroesse(30000, 3);
        QVERIFY(testutil::writeFile(zip, daten));
        QVERIFY(kasto::ZipNachSfx(zip, sfx).ok);
        QVERIFY(testutil::writeFile(sfx, testutil::readFile(sfx) + nachspann));
        if (angepasst)
            QCOMPARE(testutil::run(u"zip"_s, {u"-qA"_s, sfx}).exitCode, 0);
        const QByteArray vorher = testutil::readFile(sfx);

        const kasto::SfxErgebnis e = kasto::SfxNachZip(sfx, zurueck);
        QCOMPARE(testutil::readFile(sfx), vorher);
        if (angepasst) {
            QVERIFY(!e.ok);
            QVERIFY2(e.fehler.contains(u"vom Anfang der Datei"_s), qPrintable(e.fehler));
            QVERIFY(!QFile::exists(zurueck));
        } else {
            QVERIFY2(e.ok, qPrintable(e.fehler));
            QCOMPARE(testutil::readFile(zurueck), daten);
        }
    }

    // An existing target is replaced whole, not overwritten in place.
    void replacesExistingTarget()
    {
        QTemporaryDir dir;
        const QString zip = dir.filePath(u"a.zip"_s);
        const QString sfx = dir.filePath(u"a.exe"_s);
        const QByteArray klein = testutil::rohesZip({});
        QVERIFY(testutil::writeFile(zip, klein));
        QVERIFY(testutil::writeFile(sfx, testutil::randomBytes(3000000)));
        QVERIFY(kasto::ZipNachSfx(zip, sfx).ok);
        QCOMPARE(testutil::readFile(sfx), stubDaten(u"Windows"_s) + klein);
    }

    // A stop after any block: no new target, an existing one unchanged, no temporary, and a
    // result that says so.
    void abbruch_data()
    {
        QTest::addColumn<bool>("nachSfx");
        QTest::addColumn<bool>("zielDa");
        QTest::newRow("ZIP -> SFX, new target") << true << false;
        QTest::newRow("ZIP -> SFX, existing target") << true << true;
        QTest::newRow("SFX -> ZIP, new target") << false << false;
        QTest::newRow("SFX -> ZIP, existing target") << false << true;
    }

    void abbruch()
    {
        QFETCH(bool, nachSfx);
        QFETCH(bool, zielDa);
        QTemporaryDir dir;
        const QString q = dir.filePath(u"quelle.bin"_s);
        const QByteArray daten = testutil::zipMitGroesse(55000, 4); // five full blocks and a rest
        QVERIFY(testutil::writeFile(q, nachSfx ? daten : stubDaten(u"Linux"_s) + daten));
        const QString z = dir.filePath(u"ziel.bin"_s);
        const QByteArray alt = "altes Ziel";
        int gefragt = 0;
        const auto lauf = [&](int stopBei) {
            QFile::remove(z);
            if (zielDa)
                testutil::writeFile(z, alt);
            gefragt = 0;
            const auto abbruch = [&] { return ++gefragt >= stopBei && stopBei > 0; };
            return nachSfx ? kasto::ZipNachSfx(q, z, {}, abbruch) : kasto::SfxNachZip(q, z, {}, abbruch);
        };
        QVERIFY(lauf(0).ok);
        const int fragen = gefragt;
        QCOMPARE(fragen, 7); // before the start and after each of the six blocks

        QStringList erwartet{u"quelle.bin"_s};
        if (zielDa)
            erwartet << u"ziel.bin"_s;
        for (int n = 1; n <= fragen; ++n) {
            const kasto::SfxErgebnis e = lauf(n);
            QVERIFY(!e.ok);
            QVERIFY(e.abgebrochen);
            QCOMPARE(gefragt, n);
            QVERIFY2(e.fehler.startsWith(u"Abgebrochen."_s) && e.fehler.contains(QDir::toNativeSeparators(z)),
                     qPrintable(e.fehler));
            QCOMPARE(e.fehler.contains(u"unverändert"_s), zielDa);
            QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
                     erwartet);
            if (zielDa)
                QCOMPARE(testutil::readFile(z), alt);
        }
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("stdoutText");
        QTest::addColumn<QString>("stderrText");
        QTest::addColumn<QString>("ergebnis"); // file the command should leave, "" for none
        QTest::newRow("sfx") << QStringList{u"sfx"_s, u"daten.zip"_s, u"neu.exe"_s} << 0
                             << u"SFX-Archiv erstellen: 100 %"_s << QString() << u"neu.exe"_s;
        QTest::newRow("unsfx") << QStringList{u"unsfx"_s, u"fertig.sfx"_s, u"neu.zip"_s} << 0
                               << u"Zip-Archiv erstellen: 100 %"_s << QString() << u"neu.zip"_s;
        QTest::newRow("unsfx of a plain ZIP") << QStringList{u"unsfx"_s, u"daten.zip"_s, u"neu.zip"_s} << 1
                                              << QString() << u"ist kein mit diesem Programm erzeugtes SFX-Archiv."_s
                                              << QString();
        QTest::newRow("missing source") << QStringList{u"sfx"_s, u"fehlt.zip"_s, u"neu.exe"_s} << 1 << QString()
                                        << u"nicht gefunden"_s << QString();
        QTest::newRow("source not a ZIP")
            << QStringList{u"sfx"_s, u"zufall.bin"_s, u"neu.exe"_s} << 1 << QString()
            << u"\"zufall.bin\" kann nicht als ZIP-Archiv gelesen werden (kein ZIP-Archiv)."_s << QString();
        QTest::newRow("one argument") << QStringList{u"sfx"_s, u"daten.zip"_s} << 2 << QString()
                                      << u"Aufruf: kasto-cli sfx [--force] [--windows|--linux] ZIP ZIEL"_s << QString();
        QTest::newRow("sfx --linux") << QStringList{u"sfx"_s, u"--linux"_s, u"daten.zip"_s, u"neu"_s} << 0
                                     << u"SFX-Archiv erstellen: 100 %"_s << QString() << u"neu.run"_s;
        QTest::newRow("sfx --windows") << QStringList{u"sfx"_s, u"daten.zip"_s, u"neu"_s, u"--windows"_s} << 0
                                       << u"SFX-Archiv erstellen: 100 %"_s << QString() << u"neu.exe"_s;
        QTest::newRow("sfx, .run") << QStringList{u"sfx"_s, u"daten.zip"_s, u"neu.run"_s} << 0
                                   << u"SFX-Archiv erstellen: 100 %"_s << QString() << u"neu.run"_s;
        QTest::newRow("sfx, both systems") << QStringList{u"sfx"_s, u"--linux"_s, u"--windows"_s, u"daten.zip"_s, u"neu"_s}
                                           << 2 << QString() << u"Aufruf:"_s << QString();
    }

    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, stdoutText);
        QFETCH(QString, stderrText);
        QFETCH(QString, ergebnis);
        QTemporaryDir dir;
        const QByteArray zip = testutil::zipMitGroesse(12345, 9);
        QVERIFY(testutil::writeFile(dir.filePath(u"daten.zip"_s), zip));
        QVERIFY(testutil::writeFile(dir.filePath(u"zufall.bin"_s), testutil::randomBytes(12345, 9)));
        QVERIFY(testutil::writeFile(dir.filePath(u"fertig.sfx"_s), stubDaten(u"Linux"_s) + zip));

        const testutil::ProcessResult r = testutil::run(QStringLiteral(KASTO_CLI), args, dir.path());
        QCOMPARE(r.exitCode, exitCode);
        QCOMPARE(QString::fromUtf8(r.out).trimmed(), stdoutText);
        QVERIFY2(QString::fromUtf8(r.err).contains(stderrText), r.err.constData());
        const QMap<QString, QByteArray> soll{{u"neu.exe"_s, stubDaten(u"Windows"_s) + zip},
                                             {u"neu.run"_s, stubDaten(u"Linux"_s) + zip},
                                             {u"neu.zip"_s, zip}};
        if (!ergebnis.isEmpty())
            QCOMPARE(testutil::readFile(dir.filePath(ergebnis)), soll.value(ergebnis));
        // Nothing else, and nothing under the bare name the options extend.
        const QStringList da = QDir(dir.path()).entryList({u"neu*"_s}, QDir::Files | QDir::Hidden);
        QCOMPARE(da, ergebnis.isEmpty() ? QStringList() : QStringList{ergebnis});
    }
};

QTEST_GUILESS_MAIN(tst_SfxCopy)
#include "tst_sfx_copy.moc"
