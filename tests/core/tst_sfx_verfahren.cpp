// Converting to a self-extractor: the entries the stub cannot unpack (it reads stored and
// deflated data) are named before; the command line converts such an archive only with --force.
#include "core/sfx/sfxkonvert.h"
#include "core/sfx/stubpruefung.h"
#include "rohzip.h"
#include "testutil.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Builds a stored entry and then only relabels its method number, so the data stays plain bytes;
// only the number in the headers decides how the entry is judged.
rohzip::Eintrag mitMethode(const QByteArray &name, quint16 methode)
{
    rohzip::Eintrag e = rohzip::gespeichert(name, "Daten von " + name);
    e.methode = methode;
    return e;
}

// WinZip AES over `methode`: libzip reads the method behind the encryption from the field.
rohzip::Eintrag aesUeber(const QByteArray &name, quint16 methode)
{
    // Forty bytes of payload, so the entry looks like it has encrypted data behind it.
    rohzip::Eintrag e = rohzip::gespeichert(name, QByteArray(40, 'a'));
    // The ZIP standard marks WinZip AES with method 99; the method actually used is only in the
    // extra field.
    e.methode = 99;
    // Bit 0 marks the entry as encrypted and bit 11 marks a UTF-8 name, both per the ZIP standard.
    e.flags = 0x0801;
    e.crc = 0;
    // AES extra field: header ID 0x9901, data size 7 (two bytes vendor version, two bytes "AE",
    // one byte strength, two bytes method), then the inner method that is checked.
    e.extraZentral = rohzip::le(0x9901, 2) + rohzip::le(7, 2) + rohzip::le(2, 2) + "AE" + char(3) + rohzip::le(methode, 2);
    // Same field in the local header so both headers agree.
    e.extraLokal = e.extraZentral;
    return e;
}

} // namespace

class tst_SfxVerfahren : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;

    QString schreibe(const QString &name, const QByteArray &daten)
    {
        const QString pfad = m_tmp.filePath(name);
        // An empty path on a failed write lets the test go on and fail at the check instead of
        // here.
        return testutil::writeFile(pfad, daten) ? pfad : QString();
    }

private slots:
    void fremd_data()
    {
        QTest::addColumn<QByteArray>("zip");
        QTest::addColumn<QStringList>("zeilen"); // what the warning lists, in order
        QTest::newRow("stored and deflated: nothing")
            << rohzip::archiv({rohzip::gespeichert("a.txt", "a"), rohzip::deflated("b.txt", "bbbbbbbb")})
            << QStringList();
        // Method 8 (deflated) is skipped, so "zwei.txt" is absent; an unknown number such as 97 is
        // shown as "Verfahren 97".
        QTest::newRow("the others named, in archive order")
            << rohzip::archiv({mitMethode("eins.lz", 14), rohzip::deflated("zwei.txt", "b"), mitMethode("drei.zst", 93),
                               mitMethode("d/vier.xz", 95), mitMethode("fuenf.d64", 9), mitMethode("sechs.bz2", 12),
                               mitMethode("sieben.ppmd", 98), mitMethode("acht", 97)})
            << QStringList{u"eins.lz (LZMA)"_s,     u"drei.zst (Zstandard)"_s, u"d/vier.xz (XZ)"_s,
                           u"fuenf.d64 (Deflate64)"_s, u"sechs.bz2 (BZip2)"_s,  u"sieben.ppmd (PPMd)"_s,
                           u"acht (Verfahren 97)"_s};
        // The deflate entry behind AES is unpackable and not listed; only the LZMA one is.
        QTest::newRow("behind AES: the method encrypted")
            << rohzip::archiv({aesUeber("deflate.txt", 8), aesUeber("lzma.txt", 14)})
            << QStringList{u"lzma.txt (LZMA)"_s};
        QList<rohzip::Eintrag> viele;
        QStringList zehn;
        for (int i = 0; i < 13; ++i) {
            viele << mitMethode("e" + QByteArray::number(i), 14);
            if (i < 10)
                zehn << u"e%1 (LZMA)"_s.arg(i);
        }
        // 13 LZMA entries give ten named lines plus one line for the 13 − 10 = 3 left over.
        QTest::newRow("13 of them: the first ten, then how many more")
            << rohzip::archiv(viele) << zehn + QStringList{u"… und 3 weitere"_s};
    }
    void fremd()
    {
        QFETCH(QByteArray, zip);
        QFETCH(QStringList, zeilen);
        const QString pfad = schreibe(u"fremd.zip"_s, zip);
        const QList<kasto::StubFremderEintrag> fremd = kasto::stubNichtEntpackbar(pfad);
        // No expected lines means no warning is built, so only the empty result is checked.
        if (zeilen.isEmpty()) {
            QVERIFY(fremd.isEmpty());
            return;
        }
        // The warning text is one lead-in line followed by one line per entry.
        QStringList text = kasto::stubWarnung(fremd).split(u'\n');
        text.removeFirst(); // the lead-in
        QCOMPARE(text, zeilen);
    }

    // kasto-cli sfx refuses such an archive, naming its entries, unless --force; nothing is
    // written when it refuses. The stub of what --force made cannot unpack the entry indeed.
    void cli()
    {
        const QString zip = schreibe(u"gemischt.zip"_s, rohzip::archiv({rohzip::gespeichert("a.txt", "a"),
                                                                          mitMethode("b.lz", 14)}));
        // A stub this system runs.
#ifdef Q_OS_WIN
        const QString ziel = m_tmp.filePath(u"gemischt.exe"_s);
#else
        const QString ziel = m_tmp.filePath(u"gemischt.run"_s);
#endif
        const auto lauf = [](const QStringList &args) {
            QProcess p;
            p.start(QStringLiteral(KASTO_CLI), args);
            // Waits up to 60 seconds for the command line tool.
            p.waitForFinished(60000);
            return std::pair{p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
        };
        const auto [code, fehler] = lauf({u"sfx"_s, zip, ziel});
        // Exit code 1 is the refusal.
        QCOMPARE(code, 1);
        // The surrounding newlines check that the entry stands on a line of its own.
        QVERIFY2(fehler.contains(u"\nb.lz (LZMA)\n"_s) && fehler.contains(u"--force"_s), qPrintable(fehler));
        QVERIFY(!QFile::exists(ziel));

        const auto [codeForce, fehlerForce] = lauf({u"sfx"_s, u"--force"_s, zip, ziel});
        QCOMPARE(codeForce, 0);
        QVERIFY2(fehlerForce.isEmpty(), qPrintable(fehlerForce));
        // The output is the stub chosen for the target path followed by the unchanged archive
        // bytes.
        QCOMPARE(testutil::readFile(ziel), kasto::sfxStubFuer(ziel).daten + testutil::readFile(zip));

        // Runs the produced file with "-d aus", unpacking into the temporary directory.
        const testutil::ProcessResult r = testutil::run(ziel, {u"-d"_s, u"aus"_s}, m_tmp.path());
        QVERIFY(r.started);
        // A nonzero exit is expected because b.lz cannot be unpacked.
        QVERIFY(r.exitCode != 0);
        // The stored entry is still written despite the failure.
        QCOMPARE(testutil::readFile(m_tmp.filePath(u"aus/a.txt"_s)), QByteArray("a"));
        QVERIFY(!QFile::exists(m_tmp.filePath(u"aus/b.lz"_s)));
    }
};

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(tst_SfxVerfahren)
#include "tst_sfx_verfahren.moc"
