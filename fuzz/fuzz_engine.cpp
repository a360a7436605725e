// The engine on arbitrary bytes: the input is written to a file, which UnzipComponent lists,
// tests and extracts into a folder of its own, emptied after each input. Beyond not crashing:
// the archive file stays as it was, nothing appears outside the target folder, no symbolic link
// in it leads out, and an archive that cannot be listed cannot be tested or extracted either.

#include "core/engine/unzipcomponent.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <unistd.h> // mkdtemp

using namespace Qt::StringLiterals;

namespace {

struct Sandkasten {
    QString basis; // holds nothing but the archive and the folders down to the target
    QString archiv;
    QString ziel;    // a few levels down, so that a name climbing out with ".." lands in `basis`
    QStringList weg; // the folders between `basis` and `ziel`
};

Sandkasten *kasten = nullptr;

[[noreturn]] void fehler(const QString &was)
{
    std::fprintf(stderr, "fuzz_engine: %s\n", qUtf8Printable(was));
    std::abort();
}

void aufraeumen()
{
    if (kasten)
        QDir(kasten->basis).removeRecursively();
}

// Inside `ordner` (or `ordner` itself), judged by the text of the cleaned absolute paths.
bool innerhalb(const QString &pfad, const QString &ordner)
{
    const QString p = QDir::cleanPath(pfad);
    return p == ordner || p.startsWith(ordner + u'/');
}

// Everything below `basis` is the archive, a folder on the way, or lies in the target; every
// symbolic link in the target stays in it.
void sandkastenPruefen(const QByteArray &daten)
{
    QDirIterator it(kasten->basis, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString pfad = it.next();
        if (pfad == kasten->archiv || kasten->weg.contains(pfad))
            continue;
        if (!innerhalb(pfad, kasten->ziel))
            fehler(u"written outside the target folder: "_s + pfad);
        const QFileInfo fi(pfad);
        if (fi.isSymLink()) {
            const QString kanonisch = fi.canonicalFilePath();
            if (!innerhalb(fi.symLinkTarget(), kasten->ziel)
                || (!kanonisch.isEmpty() && !innerhalb(kanonisch, kasten->ziel)))
                fehler(u"symbolic link leads out of the target folder: "_s + pfad + u" -> "_s + fi.symLinkTarget());
        }
    }
    QFile f(kasten->archiv);
    if (!f.open(QIODevice::ReadOnly) || f.readAll() != daten)
        fehler(u"the archive was changed"_s);
}

// Removes what is in `ordner`, but not the folder itself: it is the working directory.
void leeren(const QString &ordner)
{
    const QDir d(ordner);
    for (const QFileInfo &fi : d.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const bool weg = fi.isDir() && !fi.isSymLink() ? QDir(fi.filePath()).removeRecursively()
                                                       : QFile::remove(fi.filePath());
        if (!weg)
            fehler(u"cannot remove "_s + fi.filePath());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    kasten = new Sandkasten;
    const QByteArray vorlage = QFile::encodeName(QDir::tempPath() + u"/kasto-fuzz-engine-XXXXXX"_s);
    QByteArray pfad = vorlage;
    if (!mkdtemp(pfad.data()))
        fehler(u"no temporary folder"_s);
    kasten->basis = QDir::cleanPath(QFile::decodeName(pfad));
    kasten->archiv = kasten->basis + u"/archiv.zip"_s;
    QString p = kasten->basis;
    for (const char *teil : {"eins", "zwei", "drei", "vier"}) {
        p += u'/' + QLatin1StringView(teil);
        kasten->weg << p;
    }
    kasten->ziel = p + u"/ziel"_s;
    if (!QDir().mkpath(kasten->ziel))
        fehler(u"cannot make "_s + kasten->ziel);
    std::atexit(aufraeumen);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray daten(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        QFile f(kasten->archiv);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(daten) != daten.size())
            fehler(u"cannot write "_s + kasten->archiv);
    }

    // Relative paths the engine might wrongly use land in the sandbox too. Only while the engine
    // runs: libFuzzer names its own files relative to where it was started.
    const QString vorher = QDir::currentPath();
    if (!QDir::setCurrent(kasten->ziel))
        fehler(u"cannot enter "_s + kasten->ziel);

    UnzipComponent u;
    u.setZipFile(kasten->archiv);
    // Encrypted seeds use this password; a wrong one is tried on the others.
    u.passwortFrage = [](const kasto::engine::LesePasswortFrage &) {
        return kasto::engine::LesePasswortAntwort{false, u"kasto"_s};
    };
    u.ueberschreibenFrage = [](const QString &) { return kasto::engine::Ueberschreiben::Ja; };
    // The engine asks between entries and after each block of at most 256 KiB: this bounds
    // what one input may write (an overlapping-entry bomb would fill the disk).
    int fragen = 0;
    u.abbruch = [&fragen] { return ++fragen > 400; };

    qint64 gemeldet = 0;
    QObject::connect(&u, &UnzipComponent::FileInfo, [&gemeldet] { ++gemeldet; });
    const bool gelistet = u.ListArchive();
    if (gemeldet != u.ergebnis().erledigt)
        fehler(u"FileInfo and the count differ"_s);

    u.setTestOnly(true);
    const bool getestet = u.ExtractAll();
    fragen = 0;
    u.setTestOnly(false);
    u.setTargetFolder(kasten->ziel);
    const bool entpackt = u.ExtractAll();
    if (!gelistet && (getestet || entpackt))
        fehler(u"not listed, but tested or extracted"_s);

    sandkastenPruefen(daten);
    leeren(kasten->ziel);
    if (!QDir::setCurrent(vorher))
        fehler(u"cannot go back to "_s + vorher);
    return 0;
}
