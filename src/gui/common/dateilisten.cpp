/*
 * Implements the drive, folder and file lists and the path form they share. Every path they store,
 * show or compare passes through anzeigePfad, so a drive entry, a folder item's stored path and
 * m_path compare as plain strings. DriveListBox fills itself from drives(), which a provider set
 * with setProvider replaces for every box, and maps a path to its drive by the longest matching
 * entry. DirListBox rebuilds all its items on each setPath, and FileListBox on each setPath or
 * setPattern; neither keeps items between refreshes.
 */
#include "gui/common/dateilisten.h"

#include "core/common/dateisystem.h"
#include "core/common/pfad.h"

#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QStorageInfo>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace kasto {

namespace {

// A function-local static: one provider, made on first use, shared by every DriveListBox and by
// the static drives().
DriveListBox::Provider &provider()
{
    static DriveListBox::Provider p;
    return p;
}

} // namespace

QString anzeigePfad(const QString &folder)
{
    // cleanPath drops doubled and trailing separators, so "C:/" becomes "C:" and "/home/x/"
    // becomes "/home/x"; the next step gives a bare drive its root separator back.
    QString p = QDir::toNativeSeparators(QDir::cleanPath(folder));
    if (p.size() == 2 && p.at(1) == u':')
        p += QDir::separator(); // "C:" is the drive root
    return p;
}

// ---------------------------------------------------------------- drives

DriveListBox::DriveListBox(QWidget *parent)
    : QComboBox(parent)
{
    // The items must exist before setDrive, which looks the current folder's drive up among them;
    // if none matches, the combo box keeps its first item.
    addItems(drives());
    setDrive(QDir::currentPath());
    // activated fires only on a user's choice; programmatic changes emit driveChanged only through
    // setDrive.
    connect(this, &QComboBox::activated, this, [this](int) { emit driveChanged(drive()); });
}

void DriveListBox::setProvider(Provider p)
{
    provider() = std::move(p);
}

QStringList DriveListBox::drives()
{
    // A set provider replaces the whole list: no scan, no fallback drive added, no sorting.
    if (provider())
        return provider()();
    QStringList roots;
#ifdef Q_OS_WIN
    // Every drive letter in use, also one without a medium: choosing it says it is not ready.
    for (const QFileInfo &d : QDir::drives())
        roots << anzeigePfad(d.filePath());
#else
    for (const QStorageInfo &s : QStorageInfo::mountedVolumes()) {
        if (!s.isValid())
            continue;
        const QString root = anzeigePfad(s.rootPath());
        // Kernel file systems are no drives a user would pick.
        if (root.startsWith(u"/proc"_s) || root.startsWith(u"/sys"_s) || root.startsWith(u"/dev"_s)
            || root.startsWith(u"/run"_s))
            continue;
        // A root reported by several mounted volumes is listed once.
        if (!roots.contains(root))
            roots << root;
    }
#endif
    // The fallback drive is offered even when the scan did not report it, so a fallback always
    // finds an entry.
    if (!roots.contains(fallbackDrive()))
        roots << fallbackDrive();
    roots.sort();
    return roots;
}

QString DriveListBox::fallbackDrive()
{
#ifdef Q_OS_WIN
    return anzeigePfad(u"C:/"_s);
#else
    return QDir::rootPath();
#endif
}

bool DriveListBox::isReady(const QString &drive)
{
    const QFileInfo fi(drive);
    return fi.isDir() && fi.isReadable();
}

QString DriveListBox::drive() const
{
    return currentText();
}

QString DriveListBox::driveOf(const QString &path) const
{
    // The path and each entry go through mitTrenner before the prefix test, and an exact match
    // also counts. The longest match wins: with "/" and "/home" listed, "/home/anna" goes to
    // "/home". The result is "" when no entry matches.
    const QString p = anzeigePfad(path);
    QString best;
    for (int i = 0; i < count(); ++i) {
        const QString d = itemText(i);
        const QString prefix = mitTrenner(d);
        if ((p == d || mitTrenner(p).startsWith(prefix)) && d.size() > best.size())
            best = d;
    }
    return best;
}

void DriveListBox::setDrive(const QString &path)
{
    const QString d = driveOf(path);
    const int i = findText(d);
    // Only a real change of selection emits; a path on no listed drive (findText gives -1) changes
    // nothing.
    if (i >= 0 && i != currentIndex()) {
        setCurrentIndex(i);
        emit driveChanged(d);
    }
}

// ---------------------------------------------------------------- folders

DirListBox::DirListBox(QWidget *parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { emit entryClicked(entryPath(item)); });
    connect(this, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { setPath(entryPath(item)); });
    setPath(QDir::currentPath());
}

// The item text is an indented label, so the full path comes from the UserRole data set in
// refresh.
QString DirListBox::entryPath(const QListWidgetItem *item) const
{
    return item ? item->data(Qt::UserRole).toString() : QString();
}

bool DirListBox::setPath(const QString &folder)
{
    const QFileInfo fi(folder);
    // An unreadable folder returns before m_path or the items are touched.
    if (!fi.isDir() || !fi.isReadable())
        return false;
    const QString p = anzeigePfad(fi.absoluteFilePath());
    const bool changed = p != m_path;
    m_path = p;
    // refresh runs even for the same folder, so a repeated setPath re-reads its subfolders; Change
    // is emitted only when the path differs.
    refresh();
    if (changed)
        emit Change(m_path);
    return true;
}

void DirListBox::refresh()
{
    clear();
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    const QIcon opened = style()->standardIcon(QStyle::SP_DirOpenIcon);

    // The chain from the root down to the open folder.
    QStringList chain;
    QDir d(m_path);
    chain.prepend(anzeigePfad(d.absolutePath()));
    // The loop ends at the root, or earlier if cdUp fails. The chain then runs root first:
    // "/home/anna" gives "/", "/home", "/home/anna".
    while (!d.isRoot() && d.cdUp())
        chain.prepend(anzeigePfad(d.absolutePath()));

    int depth = 0;
    for (const QString &p : chain) {
        // Only the root shows its full path; deeper folders show their last name, indented two
        // blanks per level: "/", "  home", "    anna".
        const QString label = depth == 0 ? p : QDir(p).dirName();
        auto *item = new QListWidgetItem(opened, QString(qsizetype(depth) * 2, u' ') + label, this);
        item->setData(Qt::UserRole, p);
        ++depth;
    }
    // The open folder is the last chain item, so it is selected; its subfolders follow one level
    // deeper.
    setCurrentRow(count() - 1);
    const QFileInfoList subs = QDir(m_path).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot,
                                                          QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &s : subs) {
        auto *item = new QListWidgetItem(closed, QString(qsizetype(depth) * 2, u' ') + s.fileName(), this);
        item->setData(Qt::UserRole, anzeigePfad(s.absoluteFilePath()));
    }
}

// ---------------------------------------------------------------- files

FileListBox::FileListBox(QWidget *parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_path = anzeigePfad(QDir::currentPath());
    refresh();
}

void FileListBox::setPath(const QString &folder)
{
    m_path = anzeigePfad(folder);
    refresh();
}

void FileListBox::setPattern(const QString &pattern)
{
    m_pattern = pattern;
    refresh();
}

void FileListBox::refresh()
{
    clear();
    // Empty pieces, as in "*.zip;;*.rar", are dropped.
    QStringList filters = m_pattern.split(u';', Qt::SkipEmptyParts);
    for (QString &f : filters) {
        f = f.trimmed();
        if (f == u"*.*"_s)
            f = u"*"_s; // every file, with or without a dot
    }
    QDir dir(m_path);
    dir.setNameFilters(filters);
    dir.setFilter(QDir::Files); // hidden (system) files stay out, as in any file list
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
#ifdef Q_OS_WIN
    QStringList namen = dir.entryList();
    // On Windows, names that sys::istSystemDatei reports are removed after the listing.
    namen.removeIf([&](const QString &n) { return sys::istSystemDatei(dir.filePath(n)); });
    addItems(namen);
#else
    addItems(dir.entryList());
#endif
}

QStringList FileListBox::markedNames() const
{
    QStringList names;
    for (int i = 0; i < count(); ++i) {
        // The item text is the bare file name, so the result holds no folder.
        if (item(i)->isSelected())
            names << item(i)->text();
    }
    return names;
}

void FileListBox::unmarkAll()
{
    clearSelection();
}

void FileListBox::mousePressEvent(QMouseEvent *event)
{
    // A right click emits and never reaches QListWidget, so it neither selects an entry nor clears
    // the selection.
    if (event->button() == Qt::RightButton) {
        emit rightButtonPressed();
        return;
    }
    QListWidget::mousePressEvent(event);
}

} // namespace kasto
