#pragma once
// Splitting a file into numbered fragments, the joining batch file, and joining fragments
// again. No widgets here: the splitter window and kasto-cli turn the results into labels,
// lists and messages.

#include "core/common/fragen.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace kasto::splitter {

// The name without its folder.
QString Nurdatei(const QString &path);
// Nurdatei up to its first dot ("film" for D:\Daten\film.avi._001).
QString NurName(const QString &path);

// The locale for numbers and dates: the system's, German where the system has none (C/POSIX).
QLocale anzeigeLocale();
// Byte counts as "#,###,###": grouped with the locale's thousands separator ("." when the
// locale has none), nothing for 0.
QString zahl(qint64 n);
// Bytes divided by 1024, rounded up.
qint64 kByte(qint64 bytes);
// "<zahl> = <kByte> KB", the size text of the labels.
QString groesse(qint64 bytes);
// Reads a number the way `zahl` writes them: the locale's group separator (".", and a blank,
// anywhere between digits) is skipped, its decimal mark ("," in German) starts the fraction.
// Leading and trailing blanks and a leading sign are allowed; a separator or a decimal mark
// at the end is taken as typed so far ("1." is 1). False for anything else.
bool zahlLesen(const QString &text, double *wert);

constexpr int maxFragmente = 999;
// A copy lets the window's events run and asks for a cancel after each block of this size. The
// bytes go from file to file in the kernel, or through a small buffer: fragments of any size
// stream.
constexpr qint64 kopierPuffer = qint64(8) << 20;

// Fragment k of `quelle`: the full source path, "._" and k in three digits.
QString fragmentPfad(const QString &quelle, int k);
// The name of the batch file that joins the fragments of `quelle` (no folder).
QString batchName(const QString &quelle);
// The shell script beside the batch file: the same name with ".sh".
QString skriptName(const QString &quelle);
// Whether a split with a batch file writes the shell script too: not on Windows, where the batch
// file joins and a shell is not at hand.
#ifdef Q_OS_WIN
constexpr bool mitSkript = false;
#else
constexpr bool mitSkript = true;
#endif
// The checksum file of `quelle`'s fragments: its whole name with ".crc" ("film.avi.crc").
QString crcName(const QString &quelle);

// Does the file name `name` (no folder) belong to the file `pfad`? It must match "*._*", end
// in "_" and three characters, and have the same name up to the first dot (case counts).
bool gehoertZu(const QString &name, const QString &pfad);
// Is `name` one of the fragments named after `quelle` itself ("film.avi._003" for film.avi)?
bool istEigenesFragment(const QString &name, const QString &quelle);

// The names matching "*._*" in `ordner`, in alphabetical order (the hidden file list).
QStringList ordnerListe(const QString &ordner);
// The names of `liste` that belong to `pfad`, in the list's order.
QStringList fragmenteVon(const QStringList &liste, const QString &pfad);
// Sum of the sizes of those names of `namen` that end in "_" and three characters and exist
// in `ordner`.
qint64 summeGroessen(const QString &ordner, const QStringList &namen);
// Deletes the earlier fragments of `quelle` itself from `ordner`; fragments of other files that
// share the name up to the first dot stay. Returns false when one could not be deleted.
bool clear_old(const QString &ordner, const QString &quelle);

// Number of the fragment named by the last three characters, or 0 when they are no number.
int fragmentNummer(const QString &name);

// The fragments of the one file that `fragment` (a name ending in "._" and three digits) belongs
// to: the names of `liste` with the same full name before "._NNN", from ._001 on. Fragments of
// other files with the same stem are left out.
struct FragmentReihe {
    QStringList namen;       // in ascending number; empty when the series has a hole
    QString fehlt;           // the first missing fragment's name (no folder); "" when none is missing
    bool istFragment = true; // false: `fragment` does not end in "._" and three digits
};
FragmentReihe fragmentReihe(const QStringList &liste, const QString &fragment);
// The present fragments of that file in ascending number, holes or not.
QStringList vorhandeneReihe(const QStringList &liste, const QString &fragment);

// The first fragment missing inside the numbering of a join list: among the entries named
// like the first one ("film.avi._NNN"), a number between the lowest and the highest that is
// not listed. "" when there is no hole.
QString luecke(const QStringList &eintraege);

// The checksum file's one line, as the common checksum tools write theirs: 8 upper-case hex
// digits, two blanks, the file name, LF.
QByteArray crcZeile(quint32 crc, const QString &name);
// The checksum a checksum file gives for `name`; nothing when the file is missing, unreadable,
// or names another file.
std::optional<quint32> crcLesen(const QString &pfad, const QString &name);
// The checksum file that belongs to a join list: `<name>.crc` beside the fragments, named after
// the first entry without "._NNN". "" when the first entry is not named that way.
QString crcDateiFuer(const QString &ordner, const QStringList &eintraege);

// Messages shared by the window and the command line.
namespace texte {
QString keineQuelle();
QString groesseUngueltig();
QString zuVieleFragmente(qint64 anzahl);
QString zuWenigSpeicher();
QString nichtSchreibbar();
QString splitFehler(const QString &grund);
QString batchErzeugt(const QString &name);
QString leereListe();
QString fragmentFehlt(const QString &pfad);
QString zielIstFragment(const QString &pfad);
QString joinFehler(const QString &grund);
QString keinFragment(const QString &pfad);
QString fragmentLuecke(const QString &pfad);
QString lueckeFrage(const QString &name);
QString pruefsummeFalsch(const QString &ziel, const QString &ist, const QString &soll, const QString &crcDatei);
} // namespace texte

// --- Split ---------------------------------------------------------------------------------

enum class SplitStatus {
    Ok,
    KeineQuelle,      // no path, or no existing file
    GroesseNull,      // fragment size 0
    ZuVieleFragmente, // more than 999 fragments
    ZuWenigSpeicher,  // negative fragment size
    NichtSchreibbar,  // a file could not be opened or created
    Fehler,           // read or write failure
    Abgebrochen       // stopped on request: this run's fragments are removed again
};

struct SplitAuftrag {
    QString quelle;          // full path of the file to split
    qint64 fragmentKB = 0;   // fragment size in kBytes
    bool batch = false;      // write the batch file too
    QDateTime zeit;          // time stamp for the batch file; invalid: now
    // Before each full fragment k of `gesamt` is written (the window shows progress).
    std::function<void(int k, int gesamt)> vorFragment;
    // Once the source length is known and the count checked.
    std::function<void(qint64 laenge, int gesamt)> gestartet;
    // Between blocks of a long copy: lets the window's events run.
    engine::IdleHandler pause;
    // Asked before anything is deleted, before each fragment, between blocks and before the
    // batch file. True stops: the fragments of this run are removed, the source is only read.
    engine::AbbruchHandler abbruch;
};

struct SplitErgebnis {
    SplitStatus status = SplitStatus::Fehler;
    qint64 laenge = 0;       // source length
    qint64 fragmentBytes = 0; // fragment size in bytes
    int volle = 0;           // full fragments
    int gesamt = 0;          // all fragments
    int geschrieben = 0;     // fragments written
    qint64 geschriebenBytes = 0;
    QStringList fragmente;   // names (no folder) of the fragments written and still on disk
    QString batch;           // batch file name when one was written
    QString skript;          // shell script name when one was written
    QString crcDatei;        // checksum file name when one was written
    quint32 crc = 0;         // the source's CRC-32, taken while the fragments were written
    QString grund;           // details of a failure
    QString quelle;          // the source's name (no folder)
    int alteGeloescht = 0;   // earlier fragments of the source deleted before writing
    QString alteBatch;       // the earlier batch file deleted before writing, or ""
    QString alteSkript;      // the same for the shell script
};

SplitErgebnis splitten(const SplitAuftrag &auftrag);

// The message the window and the command line show for a failed split; "" for Ok.
QString meldung(const SplitErgebnis &e);

struct BatchDaten {
    QString quellName;       // source name without folder
    qint64 laenge = 0;       // source length
    QString zeit;            // date and time as text
    QStringList eintraege;   // fragment names as the list shows them (lower case)
    QString letztesFragment; // name of the last fragment written, case as on disk
};
// The batch file's bytes, CR LF. cmd.exe reads batch files in the console's OEM code page:
// code page 850 where every character has a place there, else UTF-8 after a "chcp 65001"
// line. "%" in names is doubled, as cmd.exe would take it for a variable.
QByteArray batchText(const BatchDaten &d);
// The shell script that checks the fragments and joins them with cat (LF, names as on disk):
// `fragmente` are the names as written.
QByteArray skriptText(const QString &quellName, qint64 laenge, const QStringList &fragmente);
// The text in code page 850, or nothing when a character has no place there.
std::optional<QByteArray> cp850(const QString &text);
// Date and time in the locale's short format, the batch file's time stamp.
QString zeitText(const QDateTime &zeit);

// --- Join ----------------------------------------------------------------------------------

enum class JoinStatus {
    Ok,
    LeereListe,
    FragmentFehlt,   // checked before anything is written
    ZielIstFragment, // the target would overwrite one of the fragments
    Fehler,          // read or write failure; the target is left as it was
    Abgebrochen      // stopped on request; the target is left as it was
};

struct JoinAuftrag {
    QString ordner;          // the fragments' folder
    QStringList eintraege;   // fragment names in join order
    QString ziel;            // full path of the joined file
    // Check the joined file against the checksum file of the fragments, where there is one.
    bool pruefen = true;
    // Before fragment i (from 0) is appended.
    std::function<void(int i)> vorFragment;
    engine::IdleHandler pause;
    // Asked before each fragment and between blocks; true stops and leaves the target as it was.
    engine::AbbruchHandler abbruch;
};

struct JoinErgebnis {
    JoinStatus status = JoinStatus::Fehler;
    QString pfad;           // the missing fragment, the fragment named like the target, or
                            // the target of a cancelled or checked join
    bool zielWarDa = false; // the target existed before (a cancel left it unchanged)
    QString grund;
    qint64 laenge = 0;       // length of the joined file
    enum class Pruefung {
        Keine,  // no checksum file to check against
        Stimmt, // the joined file has the checksum of the file that was split
        Falsch  // it has not; the file stays for the user to decide
    } pruefung = Pruefung::Keine;
    QString crcIst;   // 8 hex digits, with a check
    QString crcSoll;
    QString crcDatei; // the checksum file's full path, with a check
};

JoinErgebnis verbinden(const JoinAuftrag &auftrag);
QString meldung(const JoinErgebnis &e);

} // namespace kasto::splitter
