// Folders are layers: every #include under src/ points into the same or a lower layer, and the
// layers below the windows never see a Qt header that draws.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLibraryInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

enum class QtVerbot { Keins, Zeichnen, Alles };

struct Schicht {
    QString ordner;   // below src/; "gui/*" is every folder of gui
    QStringList darf; // what its files may include: "core/*" every folder of core, "." its own folder
    QtVerbot qt;
};

// The first row whose folder holds a file decides, so the narrow rows come first.
const QList<Schicht> kSchichten = {
    {u"core/common"_s, {u"core/common"_s, u"zipformat"_s}, QtVerbot::Zeichnen},
    {u"core/*"_s, {u"core/*"_s, u"zipformat"_s}, QtVerbot::Zeichnen},
    {u"zipformat"_s, {u"zipformat"_s}, QtVerbot::Alles},
    {u"stub"_s, {u"stub"_s, u"zipformat"_s}, QtVerbot::Alles},
    {u"gui/common"_s, {u"gui/common"_s, u"core/common"_s, u"zipformat"_s}, QtVerbot::Keins},
    {u"gui/main"_s, {u"gui/*"_s, u"core/*"_s, u"zipformat"_s}, QtVerbot::Keins}, // opens every other window
    {u"gui/*"_s, {u"."_s, u"gui/common"_s, u"core/*"_s, u"zipformat"_s}, QtVerbot::Keins},
    {u"app"_s, {u"app"_s, u"gui/*"_s, u"core/*"_s, u"zipformat"_s}, QtVerbot::Keins},
};

// Top folders of src/: an include beginning with one of them names a file of ours.
const QStringList kOberordner = {u"core"_s, u"gui"_s, u"zipformat"_s, u"stub"_s, u"app"_s};

// The Qt modules that paint, and whatever is built on them.
const QStringList kZeichnendeModule = {u"QtWidgets"_s, u"QtGui"_s, u"QtSvg"_s, u"QtSvgWidgets"_s,
                                       u"QtOpenGL"_s, u"QtOpenGLWidgets"_s, u"QtPrintSupport"_s};

const QStringList kMitgebracht = {u"QtZlib"_s, u"QtPng"_s, u"QtJpeg"_s, u"QtFreetype"_s, u"QtHarfbuzz"_s};

// What Qt installed: its module folders and the header names in them.
struct QtKoepfe {
    QSet<QString> module;    // QtCore, QtWidgets, ...
    QSet<QString> alle;      // every header name of every module
    QSet<QString> zeichnend; // header names of the painting modules

    explicit QtKoepfe(const QString &wurzel)
    {
        const auto ordner = QDir(wurzel).entryInfoList({u"Qt*"_s}, QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QFileInfo &m : ordner) {
            // Copies of other libraries that a Qt built with them bundled installs (Windows):
            // their headers are no Qt headers.
            if (kMitgebracht.contains(m.fileName()))
                continue;
            module.insert(m.fileName());
            const QStringList namen = QDir(m.filePath()).entryList(QDir::Files);
            for (const QString &n : namen) {
                alle.insert(n);
                if (kZeichnendeModule.contains(m.fileName()))
                    zeichnend.insert(n);
            }
        }
    }

    // <QtCore/QString>, <QString>, <qglobal.h>, <QtCore>
    bool istQt(const QString &include) const
    {
        return include.contains(u'/') ? module.contains(include.section(u'/', 0, 0)) : alle.contains(include);
    }

    bool zeichnet(const QString &include) const
    {
        return include.contains(u'/') ? kZeichnendeModule.contains(include.section(u'/', 0, 0))
                                      : zeichnend.contains(include);
    }
};

struct Verstoss {
    QString datei; // below src/
    int zeile = 0;
    QString art;   // short name of the broken rule
    QString regel; // the rule in words
    QString include;

    QString kurz() const { return u"%1:%2:%3"_s.arg(datei).arg(zeile).arg(art); }
    QString text() const { return u"src/%1:%2: %3: #include %4"_s.arg(datei).arg(zeile).arg(regel, include); }
};

struct Ergebnis {
    QList<Verstoss> verstoesse;
    QMap<QString, int> dateienMitInclude; // per top folder
};

// "core/*" holds core/engine/x.h, not core/x.h; "gui/common" holds gui/common/ui.h.
bool liegtIn(const QString &pfad, const QString &muster)
{
    if (muster.endsWith(u"/*"_s)) {
        const QString basis = muster.chopped(1);
        return pfad.startsWith(basis) && pfad.mid(basis.size()).contains(u'/');
    }
    return pfad.startsWith(muster + u'/');
}

const Schicht *schichtVon(const QString &datei)
{
    for (const Schicht &s : kSchichten) {
        if (liegtIn(datei, s.ordner))
            return &s;
    }
    return nullptr;
}

// The folder of the row a file belongs to: gui/sfx for gui/sfx/frmsfx.cpp under "gui/*".
QString eigenerOrdner(const Schicht &s, const QString &datei)
{
    if (!s.ordner.endsWith(u"/*"_s))
        return s.ordner;
    return datei.section(u'/', 0, 1);
}

bool darfEinbinden(const Schicht &s, const QString &datei, const QString &ziel)
{
    for (const QString &m : s.darf) {
        if (liegtIn(ziel, m == u"."_s ? eigenerOrdner(s, datei) : m))
            return true;
    }
    return false;
}

Ergebnis pruefe(const QString &wurzel, const QtKoepfe &qt)
{
    static const QRegularExpression kInclude(uR"(^\s*#\s*include\s*([<"])([^>"]*)[>"])"_s);
    Ergebnis e;
    const QDir src(wurzel);
    QDirIterator it(wurzel, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString datei = src.relativeFilePath(it.next());
        QFile f(it.filePath());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const Schicht *schicht = schichtVon(datei);
        const QString hier = QFileInfo(datei).path();
        bool hatInclude = false;
        const QList<QByteArray> zeilen = f.readAll().split('\n');
        for (int i = 0; i < zeilen.size(); ++i) {
            const auto m = kInclude.match(QString::fromUtf8(zeilen[i]));
            if (!m.hasMatch())
                continue;
            const QString name = m.captured(2).trimmed();
            const QString geschrieben = m.captured(1) + name + (m.captured(1) == u"<"_s ? u">"_s : u"\""_s);
            auto verstoss = [&](const QString &art, const QString &regel) {
                e.verstoesse.append({datei, i + 1, art, regel, geschrieben});
            };
            hatInclude = true;
            if (!schicht) {
                verstoss(u"ohne Schicht"_s, u"Datei liegt in keiner Schicht"_s);
                continue;
            }
            if (name.split(u'/').contains(u".."_s)) {
                verstoss(u".."_s, u"relative Angabe mit \"..\""_s);
                continue;
            }
            // Ours: written from src/, or a file next to the includer.
            QString ziel;
            if (kOberordner.contains(name.section(u'/', 0, 0)) && name.contains(u'/'))
                ziel = name;
            else if (m.captured(1) == u"\""_s && QFileInfo::exists(src.filePath(hier + u'/' + name)))
                ziel = QDir::cleanPath(hier + u'/' + name);
            const QString eigener = eigenerOrdner(*schicht, datei);
            if (!ziel.isEmpty()) {
                if (!darfEinbinden(*schicht, datei, ziel)) {
                    QStringList darf = schicht->darf;
                    darf.replaceInStrings(QRegularExpression(u"^\\.$"_s), eigener);
                    verstoss(u"nach oben"_s, u"%1 bindet nur %2 ein"_s.arg(eigener, darf.join(u", "_s)));
                }
                continue;
            }
            if (schicht->qt == QtVerbot::Alles && qt.istQt(name))
                verstoss(u"Qt"_s, u"%1 ist frei von Qt"_s.arg(eigener));
            else if (schicht->qt == QtVerbot::Zeichnen && qt.zeichnet(name))
                verstoss(u"Qt zeichnet"_s, u"%1 bindet kein zeichnendes Qt-Modul ein (Widgets, Gui, Svg ...)"_s.arg(eigener));
        }
        if (hatInclude)
            ++e.dateienMitInclude[datei.section(u'/', 0, 0)];
    }
    return e;
}

QString liste(const QList<Verstoss> &v, QString (Verstoss::*wie)() const)
{
    QStringList l;
    for (const Verstoss &x : v)
        l << (x.*wie)();
    return l.join(u'\n');
}

} // namespace

class tst_Schichten : public QObject
{
    Q_OBJECT

    std::unique_ptr<QtKoepfe> m_qt;

private slots:
    void initTestCase()
    {
        m_qt = std::make_unique<QtKoepfe>(QLibraryInfo::path(QLibraryInfo::HeadersPath));
        // Without Qt's header folders a bare <QWidget> would pass unseen. Qt's SVG module is no
        // longer needed and may be missing; where it is there, its headers count as drawing.
        QVERIFY2(m_qt->zeichnend.contains(u"QWidget"_s) && m_qt->zeichnend.contains(u"QImage"_s)
                     && (m_qt->zeichnend.contains(u"QSvgRenderer"_s) || !m_qt->module.contains(u"QtSvg"_s)),
                 qPrintable(QLibraryInfo::path(QLibraryInfo::HeadersPath)));
        QVERIFY(m_qt->alle.contains(u"QString"_s) && m_qt->alle.contains(u"qglobal.h"_s));
        QVERIFY(!m_qt->zeichnend.contains(u"QString"_s));
    }

    // One planted file per row; `erwartet` is "file:line:rule", or empty where the file must pass.
    void pruefer_data()
    {
        QTest::addColumn<QString>("datei");
        QTest::addColumn<QString>("inhalt");
        QTest::addColumn<QString>("erwartet");

        // Lines of the planted file; `nr` is the line that breaks rule `art` (none: `ok`).
        auto zeile = [](const char *name, const QString &datei, const QStringList &inhalt, int nr = 0,
                        const QString &art = QString()) {
            QTest::newRow(name) << datei << inhalt.join(u'\n')
                                << (art.isEmpty() ? QString() : u"%1:%2:%3"_s.arg(datei).arg(nr).arg(art));
        };
        const QString zeichnet = u"Qt zeichnet"_s;
        const QString oben = u"nach oben"_s;

        zeile("core: widget module path", u"core/engine/a.cpp"_s,
              {u"#include <QString>"_s, u"#include <QtWidgets/QWidget>"_s}, 2, zeichnet);
        zeile("core: bare gui name", u"core/common/a.h"_s, {u"#include <QImage>"_s}, 1, zeichnet);
        zeile("core: svg module", u"core/sfx/a.cpp"_s, {u"#include <QtSvg>"_s}, 1, zeichnet);
        zeile("core: blanks in the directive", u"core/splitter/a.cpp"_s, {QString(), u"  #  include <QtGui/QColor>"_s},
              2, zeichnet);
        zeile("core: Qt Core and libraries", u"core/engine/a.cpp"_s,
              {u"#include <QtCore/QString>"_s, u"#include <QSaveFile>"_s, u"#include <zip.h>"_s,
               u"#include <functional>"_s});
        zeile("core: commented out", u"core/engine/a.cpp"_s,
              {u"// #include <QWidget>"_s, u"/* #include \"gui/common/ui.h\" */"_s, u"#include <QString>"_s});
        zeile("core: includes gui", u"core/engine/a.cpp"_s, {u"#include \"gui/common/ui.h\""_s}, 1, oben);
        zeile("core: gui in angle brackets", u"core/engine/a.cpp"_s, {u"#include <gui/common/ui.h>"_s}, 1, oben);
        zeile("core: common includes engine", u"core/common/a.cpp"_s,
              {u"#include \"core/engine/zipcomponent.h\""_s}, 1, oben);
        zeile("core: feature includes common", u"core/splitter/a.cpp"_s,
              {u"#include \"core/common/pfad.h\""_s, u"#include \"core/engine/statustexte.h\""_s,
               u"#include \"zipformat/eocd.h\""_s});
        zeile("core: relative", u"core/engine/a.cpp"_s, {u"#include \"../common/pfad.h\""_s}, 1, u".."_s);
        zeile("zipformat: any Qt", u"zipformat/a.cpp"_s, {u"#include <cstdint>"_s, u"#include <QByteArray>"_s}, 2,
              u"Qt"_s);
        zeile("zipformat: lower-case Qt header", u"zipformat/a.h"_s, {u"#include <qglobal.h>"_s}, 1, u"Qt"_s);
        zeile("zipformat: includes core", u"zipformat/a.cpp"_s, {u"#include \"core/common/pfad.h\""_s}, 1, oben);
        zeile("stub: Qt module path", u"stub/a.cpp"_s, {u"#include <QtCore/QString>"_s}, 1, u"Qt"_s);
        zeile("stub: includes core", u"stub/a.cpp"_s, {u"#include \"core/sfx/sfxkonvert.h\""_s}, 1, oben);
        zeile("stub: own file, zipformat, zlib", u"stub/a.cpp"_s,
              {u"#include \"plattform.h\""_s, u"#include \"zipformat/eocd.h\""_s, u"#include <zlib.h>"_s});
        zeile("gui common: includes a window", u"gui/common/a.cpp"_s, {u"#include \"gui/main/frmunzip.h\""_s}, 1,
              oben);
        zeile("gui common: includes a core feature", u"gui/common/a.h"_s,
              {u"#include \"core/common/fragen.h\""_s, u"#include \"core/engine/zipcomponent.h\""_s}, 2, oben);
        zeile("gui feature: includes main", u"gui/create/a.cpp"_s, {u"#include \"gui/main/frmunzip.h\""_s}, 1,
              oben);
        zeile("gui feature: includes another feature", u"gui/sfx/a.cpp"_s,
              {u"#include \"gui/splitter/frmsplitter.h\""_s}, 1, oben);
        zeile("gui feature: own, common, core, widgets", u"gui/sfx/a.cpp"_s,
              {u"#include \"gui/sfx/frmsfx.h\""_s, u"#include \"gui/common/ui.h\""_s,
               u"#include \"core/sfx/sfxkonvert.h\""_s, u"#include <QWidget>"_s});
        zeile("gui main: the hub", u"gui/main/a.cpp"_s,
              {u"#include \"gui/create/frmzip.h\""_s, u"#include \"gui/splitter/frmsplitter.h\""_s});
        zeile("gui main: relative", u"gui/main/a.cpp"_s,
              {u"#include \"gui/main/form2.h\""_s, u"#include \"../create/frmzip.h\""_s}, 2, u".."_s);
        zeile("app: everything below", u"app/a.cpp"_s,
              {u"#include \"gui/main/frmunzip.h\""_s, u"#include \"core/engine/zipcomponent.h\""_s,
               u"#include \"a.h\""_s});
        zeile("no layer", u"werkzeug/a.cpp"_s, {u"#include <QString>"_s}, 1, u"ohne Schicht"_s);
    }

    void pruefer()
    {
        QFETCH(QString, datei);
        QFETCH(QString, inhalt);
        QFETCH(QString, erwartet);
        if (inhalt.contains(u"QtSvg"_s) && !m_qt->module.contains(u"QtSvg"_s))
            QSKIP("Qt's SVG module is not installed: its headers cannot be told from others");
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        // A neighbour for the includes of a file next to the includer.
        for (const QString &n : {u"stub/plattform.h"_s, u"app/a.h"_s}) {
            QVERIFY(QDir().mkpath(QFileInfo(tmp.filePath(n)).path()));
            QFile f(tmp.filePath(n));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QVERIFY(QDir().mkpath(QFileInfo(tmp.filePath(datei)).path()));
        QFile f(tmp.filePath(datei));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(inhalt.toUtf8());
        f.close();

        const Ergebnis e = pruefe(tmp.path(), *m_qt);
        QCOMPARE(liste(e.verstoesse, &Verstoss::kurz), erwartet);
        QCOMPARE(e.dateienMitInclude.value(datei.section(u'/', 0, 0)), 1);
    }

    void echterBaum()
    {
        const Ergebnis e = pruefe(QStringLiteral(KASTO_SOURCE_DIR), *m_qt);
        QVERIFY2(e.verstoesse.isEmpty(), qPrintable(u'\n' + liste(e.verstoesse, &Verstoss::text)));
        // A checker that reads nothing passes everything.
        for (const QString &ordner : {u"core"_s, u"gui"_s, u"stub"_s, u"app"_s})
            QVERIFY2(e.dateienMitInclude.value(ordner) > 0, qPrintable(ordner));
    }
};

QTEST_GUILESS_MAIN(tst_Schichten)
#include "tst_schichten.moc"
