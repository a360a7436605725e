// An archive of 100 000 entries in the window and in kasto-cli: every entry listed, tested and
// extracted, none lost on the way.
#include "core/common/shared.h"
#include "core/engine/unzipcomponent.h"
#include "gui/main/form2.h"
#include "gui/main/frmunzip.h"
#include "gui/scriptedui.h"
#include "rohzip.h"
#include "testutil.h"

#include <QDirIterator>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

constexpr int kAnzahl = 100000;

QByteArray name(int i) { return u"ordner%1/datei%2.txt"_s.arg(i / 1000, 3, 10, QChar(u'0')).arg(i, 6, 10, QChar(u'0')).toUtf8(); }
QByteArray inhalt(int i) { return QByteArray::number(i) + '\n'; }

// Every file below `ordner` with the right bytes: the count, or -1 at the first wrong one.
int pruefeBaum(const QString &ordner)
{
    int n = 0;
    for (QDirIterator it(ordner, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); ++n) {
        const QString pfad = it.next();
        const int i = QStringView(pfad).right(10).left(6).toInt();
        if (testutil::readFile(pfad) != inhalt(i) || !pfad.endsWith(QString::fromUtf8(name(i))))
            return -1;
    }
    return n;
}

// What a failed run of kasto-cli said, with its exit code (in hex too: Windows' crash codes).
QByteArray bericht(const testutil::ProcessResult &r)
{
    return "exit code " + QByteArray::number(r.exitCode) + " (0x" + QByteArray::number(uint(r.exitCode), 16)
           + "), " + QByteArray::number(r.out.size()) + " bytes out: " + r.err;
}

} // namespace

class tst_VieleEintraege : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    QString m_zip;

private slots:
    void initTestCase()
    {
        QList<rohzip::Eintrag> e;
        e.reserve(kAnzahl);
        for (int i = 0; i < kAnzahl; ++i)
            e << rohzip::gespeichert(name(i), inhalt(i));
        m_zip = m_tmp.filePath(u"viele.zip"_s);
        QVERIFY(testutil::writeFile(m_zip, rohzip::archiv(e)));
    }

    void fenster()
    {
        kasto::ArchivPfad.clear();
        ScriptedUi ui;
        frmUnzip w;
        ui.fileAnswers << m_zip;
        w.Command6->click();
        QCOMPARE(w.ListView1->topLevelItemCount(), kAnzahl);
        // Rows arrive in blocks; still the last entry is the first row, and every row in its place.
        for (int r = 0; r < kAnzahl; ++r) {
            const QTreeWidgetItem *z = w.ListView1->topLevelItem(r);
            const QByteArray erwartet = name(kAnzahl - 1 - r);
            QVERIFY2((z->text(5) + z->text(0)).toUtf8() == erwartet, erwartet.constData());
        }
        QCOMPARE(w.ListView1->topLevelItem(0)->text(2).trimmed(), QString::number(inhalt(kAnzahl - 1).size()));

        w.Command9->click();
        QVERIFY2(w.VFunzip2->ergebnis().ok(), qPrintable(w.VFunzip2->ergebnis().text));
        QCOMPARE(w.VFunzip2->ergebnis().erledigt, kAnzahl);

        QTemporaryDir ziel;
        ui.onModal = [&](QDialog *d) {
            if (auto *f = qobject_cast<Form2 *>(d)) {
                f->Text1->setText(ziel.path());
                f->Command1->click();
            }
            return d->result();
        };
        w.Command2->click();
        QVERIFY2(w.VFunzip2->ergebnis().ok(), qPrintable(w.VFunzip2->ergebnis().text));
        QCOMPARE(pruefeBaum(ziel.path()), kAnzahl);
    }

    void kommandozeile()
    {
        auto r = testutil::run(QStringLiteral(KASTO_CLI), {u"list"_s, m_zip});
        QVERIFY2(r.exitCode == 0, bericht(r).constData());
        QCOMPARE(r.out.count('\n'), kAnzahl);
        r = testutil::run(QStringLiteral(KASTO_CLI), {u"test"_s, m_zip});
        QVERIFY2(r.exitCode == 0, bericht(r).constData());
        QTemporaryDir ziel;
        // Under wine each new file costs a search of its folder: minutes, not seconds.
        r = testutil::run(QStringLiteral(KASTO_CLI), {u"extract"_s, m_zip, ziel.path()}, QString(), 1200000);
        QVERIFY2(r.exitCode == 0, bericht(r).constData());
        QCOMPARE(pruefeBaum(ziel.path()), kAnzahl);
    }
};

QTEST_MAIN(tst_VieleEintraege)
#include "tst_viele_eintraege.moc"
