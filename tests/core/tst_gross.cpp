// Sizes past 4 GiB, where 32-bit fields end: an entry through add, test and extract (ZIP64), a
// file through split, join and CRC-32. Slow and needs about 10 GB of disk: labelled "gross",
// which ./test.sh runs only with KASTO_GROSS=1.
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

#include <zlib.h>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kGross = (qint64(4) << 30) + 12345; // past the 32-bit limit

// A file of `groesse` bytes: zeros (mostly a hole) with 4 KiB of random bytes every 4 MiB, so that
// an offset off by 2^32 shows and the whole packs no more than about 500:1.
bool grosseDatei(const QString &pfad, qint64 groesse)
{
    QFile f(pfad);
    if (!f.open(QIODevice::WriteOnly) || !f.resize(groesse))
        return false;
    for (qint64 at = 0; at < groesse; at += qint64(4) << 20) {
        const QByteArray b = testutil::randomBytes(qMin<qint64>(4096, groesse - at), quint32(at >> 20));
        if (!f.seek(at) || f.write(b) != b.size())
            return false;
    }
    const QByteArray ende = testutil::randomBytes(1000, 99);
    return f.seek(groesse - ende.size()) && f.write(ende) == ende.size();
}

// CRC-32 and size of a file, read in large blocks.
QPair<quint32, qint64> pruefsumme(const QString &pfad)
{
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly))
        return {0, -1};
    uLong crc = crc32(0, nullptr, 0);
    QByteArray puffer(8 << 20, Qt::Uninitialized);
    qint64 n = 0;
    qint64 gesamt = 0;
    while ((n = f.read(puffer.data(), puffer.size())) > 0) {
        crc = crc32(crc, reinterpret_cast<const Bytef *>(puffer.constData()), uInt(n));
        gesamt += n;
    }
    return {quint32(crc), gesamt};
}

testutil::ProcessResult cli(const QStringList &args, const QString &dir = QString())
{
    return testutil::run(QStringLiteral(KASTO_CLI), args, dir, 30 * 60 * 1000);
}

} // namespace

class tst_Gross : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp{QDir::currentPath() + u"/gross-XXXXXX"_s};

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        const qint64 frei = QStorageInfo(m_tmp.path()).bytesAvailable();
        if (frei < (qint64(12) << 30))
            QSKIP(qPrintable(u"zu wenig Platz für die Tests über 4 GiB: %1 Bytes frei, 12 GiB nötig"_s.arg(frei)));
    }

    void eintragUeber4GiB()
    {
        const QString quelle = m_tmp.filePath(u"quelle"_s);
        QVERIFY(QDir().mkpath(quelle));
        QVERIFY(grosseDatei(quelle + u"/gross.bin"_s, kGross));
        const auto original = pruefsumme(quelle + u"/gross.bin"_s);
        const QString zip = m_tmp.filePath(u"gross.zip"_s);
        auto r = cli({u"add"_s, zip, u"gross.bin"_s, u"--no-paths"_s}, quelle);
        QVERIFY2(r.exitCode == 0, r.err.constData());
        r = cli({u"list"_s, zip});
        QVERIFY2(r.out.startsWith("gross.bin\t" + QByteArray::number(kGross) + '\t'), r.out.constData());
        r = cli({u"test"_s, zip});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        for (const auto &[peer, args] : {std::pair{u"unzip"_s, QStringList{u"-tq"_s, zip}},
                                         std::pair{u"7zz"_s, QStringList{u"t"_s, zip}}}) {
            if (!testutil::haveProgram(peer)) {
                qWarning("%s fehlt: sein Urteil über das Archiv entfällt", qPrintable(peer));
                continue;
            }
            const auto p = testutil::run(peer, args, QString(), 30 * 60 * 1000);
            QVERIFY2(p.exitCode == 0, (p.out + p.err).constData());
        }
        QFile::remove(quelle + u"/gross.bin"_s);
        const QString aus = m_tmp.filePath(u"aus"_s);
        r = cli({u"extract"_s, zip, aus});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QCOMPARE(pruefsumme(aus + u"/gross.bin"_s), original);
        QVERIFY(QDir(aus).removeRecursively());
    }

    void splitJoinCrcUeber4GiB()
    {
        const QString datei = m_tmp.filePath(u"teile/gross.bin"_s);
        QVERIFY(QDir().mkpath(QFileInfo(datei).path()));
        QVERIFY(grosseDatei(datei, kGross));
        const auto original = pruefsumme(datei);
        auto r = cli({u"crc32"_s, datei});
        QCOMPARE(r.out.trimmed(), QByteArray::number(original.first, 16).rightJustified(8, '0').toUpper());
        // 1 GiB fragments: four full ones and a short fifth.
        r = cli({u"split"_s, datei, u"--size"_s, u"1048576"_s});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QCOMPARE(QFileInfo(datei + u"._005"_s).size(), kGross - 4 * (qint64(1) << 30));
        QVERIFY(!QFileInfo::exists(datei + u"._006"_s));
        const QString ganz = m_tmp.filePath(u"ganz.bin"_s);
        r = cli({u"join"_s, datei + u"._001"_s, ganz});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QCOMPARE(pruefsumme(ganz), original);
        r = cli({u"crc32"_s, ganz});
        QCOMPARE(r.out.trimmed(), QByteArray::number(original.first, 16).rightJustified(8, '0').toUpper());
    }
};

QTEST_GUILESS_MAIN(tst_Gross)
#include "tst_gross.moc"
