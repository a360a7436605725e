#pragma once
// Adds files to and removes entries from a ZIP archive (libzip). A failed write leaves the
// archive as it was; StatusText says why, ergebnis() holds the same as a value for code.

#include "core/common/fragen.h"
#include "core/common/zwischenhalt.h"
#include "core/engine/ergebnis.h"

#include <QObject>
#include <QList>
#include <QString>
#include <QStringList>

struct zip;
typedef struct zip zip_t;
struct zip_error;
typedef struct zip_error zip_error_t;

namespace kasto::engine {
struct QuellProblem;
// What DeleteFiles is given: an entry name, taken exactly as written ("a?.txt" removes only the
// entry of that name), or a pattern ("*.*" for every entry, "*.bmp").
enum class Angabe { Name, Muster };
} // namespace kasto::engine

class ZipComponent : public QObject
{
    Q_OBJECT
public:
    explicit ZipComponent(QObject *parent = nullptr);
    ~ZipComponent() override;

    void setZipFile(const QString &path) { m_zipFile = path; }
    QString ZipFile() const { return m_zipFile; }
    void setUsePassword(bool on) { m_usePassword = on; }
    bool UsePassword() const { return m_usePassword; }
    void setNoPaths(bool on) { m_noPaths = on; }
    bool NoPaths() const { return m_noPaths; }
    void setSubfolders(bool on) { m_subfolders = on; }
    bool Subfolders() const { return m_subfolders; }
    void setSystemFiles(bool on) { m_systemFiles = on; }
    bool SystemFiles() const { return m_systemFiles; }
    // Names as a command line gives them: a file under its own name, a folder's files below the
    // folder's name ("ordner/datei"), a pattern's files below their folder; "." and ".." put no
    // name in front. Two files under one name are refused. Off (the windows' way): each file
    // under its whole path without the root.
    void setNamenAbAngabe(bool on) { m_namenAbAngabe = on; }
    bool NamenAbAngabe() const { return m_namenAbAngabe; }

    // A file path, or a folder + separator + pattern ("*.*", "*.bmp"); a bare folder means "*.*".
    bool AddFiles(const QString &angabe);
    // Several paths in one write: one password question, one rewrite of the archive.
    bool AddFiles(const QStringList &angaben);
    // Removes the entry of that full name (case-sensitive), or every entry the pattern matches
    // ("*" and "?" also match "/", case-insensitive; "*.*" matches all). True when something was
    // removed; ergebnis() says why not, and archivGeloescht whether the archive file went with
    // the last entry. A failed removal leaves the file as it was.
    bool DeleteFiles(const QString &angabe, kasto::engine::Angabe art);

    // What the last call left: success or the reason, its text, the counts and each path's problem.
    const kasto::engine::Ergebnis &ergebnis() const { return m_ergebnis; }

    // Seams, see fragen.h.
    kasto::engine::SchreibPasswortHandler passwortFrage;
    kasto::engine::IdleHandler idle;
    // Asked while collecting files, between files and while the archive is written. A stop ends
    // the call with Grund::Abgebrochen and leaves the archive as it was (a new one not created).
    kasto::engine::AbbruchHandler abbruch;

signals:
    void ProgressText(const QString &text);
    void StatusText(const QString &text);
    // While AddFiles writes the archive: bytes done of all, counting a new file by its size and
    // an entry already there by its packed size; `name` the entry being written.
    void Progress(qint64 current, qint64 total, const QString &name);
    // A path given to AddFiles that yields nothing, as it happens (its text also goes out as
    // StatusText).
    void EintragProblem(const kasto::engine::EintragErgebnis &problem);

private:
    class Hinzufuegen;

    // One change of the archive: what to do to it, which entries it announces while writing, and
    // the text if the user stops it.
    struct Aenderung {
        std::function<bool(zip_t *)> aendern;
        // With each entry the bytes it costs as libzip writes it; `gepackt`: the bytes of the
        // entries deflated ahead of libzip, whose progress `geliefert` tells instead.
        std::function<void(zip_t *, QStringList *, QList<bool> *, QList<qint64> *, qint64 *gepackt)> neueEintraege;
        std::function<qint64()> geliefert;
        QString abbruchText;
        const kasto::engine::QuellProblem *quellProblem = nullptr; // the files' sources report here
    };

    // A call that fails as a whole: the result takes the reason, StatusText the text; fehler()
    // also sends it as ProgressText. Both return false.
    bool scheitern(kasto::engine::Grund grund, const QString &text, int zipFehler = 0);
    bool fehler(kasto::engine::Grund grund, const QString &text, int zipFehler = 0);
    bool zipFehler(const zip_error_t *err);
    bool quellFehler(const kasto::engine::QuellProblem &p, int code);
    bool oeffnenFehler(const zip_error_t *err);
    bool schreibe(const Aenderung &a, bool *geleert);
    bool schliesse(zip_t *za, const Aenderung &a);
    bool vorspannPasst(qint64 vorspann);
    void meldeGeloescht(const QStringList &weg, bool geleert);

    QString m_zipFile;
    bool m_usePassword = false;
    bool m_noPaths = false;
    bool m_subfolders = false;
    bool m_systemFiles = false;
    bool m_namenAbAngabe = false;
    kasto::engine::Ergebnis m_ergebnis;
    kasto::engine::Zwischenhalt m_halt{idle, abbruch};
};
