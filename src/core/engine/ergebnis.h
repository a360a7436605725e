#pragma once
// What a call of the ZIP components leaves behind: success, or a reason plus the German text the
// component reported. Code acts on the reason and the counts; windows show the text.

#include <QList>
#include <QString>

namespace kasto::engine {

enum class Grund {
    Ok,
    // A file, an archive or an entry.
    NichtGefunden,
    NichtLesbar,
    KeinZip,
    Beschaedigt,       // archive damaged or cut short
    Crc,
    Daten,             // compressed data damaged
    Groesse,           // the data are longer or shorter than the entry declares
    Verhaeltnis,       // would grow far beyond its packed size, and nobody said yes
    KeinPlatz,         // the declared sizes do not fit into the target's free space
    FalschesPasswort,
    KeinPasswort,      // none given: the question was cancelled or nobody could be asked
    Verfahren,         // compression method not supported
    Verschluesselung,  // encryption method not supported
    UnsichererName,    // empty, absolute, drive letter, ".." part, control characters or nothing left
    Symlink,           // the target lies behind a symbolic link
    Link,              // a symbolic link entry whose link would lead out of the target or nowhere
    Namensgleich,      // an entry of the same run has that name already (or one that differs in case
                       // only, where the target folder does not tell case apart)
    Ordner,            // a folder cannot be created
    Schreiben,
    Schreibgeschuetzt,
    Vorspann,          // leading bytes that the offsets count: the archive cannot be changed
    Speicher,
    Abgebrochen,       // the user stopped the call; see the text for how far it got
    Libzip,            // any other libzip error; see zipFehler
    // A call.
    KeinArchivName,
    KeinZielordner,
    EintragFehlt,      // ExtractFile: no entry of that name
    KeineDateien,      // AddFiles: a path matches no file
    QuelleFehlt,       // AddFiles: a path or file cannot be read
    QuelleGeaendert,   // AddFiles: a file changed while it was being added
    NichtsGeloescht,   // DeleteFiles: no entry matches
    Uebersprungen,     // an existing file was kept; not a failure
};

// The reason as the tail of a German message ("CRC-Fehler, Daten beschädigt"). The reasons of
// a call have whole messages of their own and no tail: "".
QString grundText(Grund grund, int zipFehler = 0);
// The reason behind a libzip error code.
Grund grundVonZip(int zipFehler);

// One entry (or, when adding, one path given) that failed or was skipped.
struct EintragErgebnis {
    QString name;
    Grund grund = Grund::Ok;
    QString text;      // the status text that reported it
    int zipFehler = 0; // libzip's code behind the reason, 0 when there is none
};

struct Ergebnis {
    Grund grund = Grund::Ok; // Ok, or why the call as a whole failed
    QString text;            // the call's last status text: its failure, or its closing report
    int zipFehler = 0;
    // Calls over many entries: entries done, entries failed, existing files kept. AddFiles
    // counts the entries written and, as failed, the paths that yielded nothing.
    qint64 erledigt = 0;
    qint64 fehlgeschlagen = 0;
    qint64 uebersprungen = 0;
    QList<EintragErgebnis> probleme; // failed and skipped entries, in order
    // DeleteFiles: every entry was removed and with them the archive file. Only then may a
    // window treat the archive as gone; after a failure the file is as it was.
    bool archivGeloescht = false;

    bool ok() const { return grund == Grund::Ok && fehlgeschlagen == 0; }
    // The reason to act on: the call's own, else that of the last failed entry, else Ok.
    Grund ursache() const;

    // Counts an entry's outcome; a failed or skipped one is also kept in `probleme`.
    void zaehle(const EintragErgebnis &eintrag);
    // The call fails as a whole. False, for the caller to return.
    bool scheitert(Grund g, const QString &t, int zipCode = 0);
};

} // namespace kasto::engine
