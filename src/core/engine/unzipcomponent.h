#pragma once
// Lists, extracts and tests the entries of a ZIP archive (libzip). Every call runs to its end
// and emits its signals before it returns; StatusText is the report the windows show, ergebnis()
// the same as a value for code.

#include "core/common/fragen.h"
#include "core/engine/ergebnis.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct zip;
typedef struct zip zip_t;

class UnzipComponent : public QObject
{
    Q_OBJECT
public:
    explicit UnzipComponent(QObject *parent = nullptr);
    ~UnzipComponent() override;

    void setZipFile(const QString &path) { m_zipFile = path; }
    QString ZipFile() const { return m_zipFile; }
    void setTargetFolder(const QString &folder) { m_targetFolder = folder; }
    QString TargetFolder() const { return m_targetFolder; }
    void setTestOnly(bool on) { m_testOnly = on; }
    bool TestOnly() const { return m_testOnly; }

    // Extracts (or tests) the entry of that full name. True when it was written or tested intact.
    bool ExtractFile(const QString &entryName);
    // Extracts (or tests) every entry. True when all of them were intact and written.
    bool ExtractAll();
    // One FileInfo per entry, in archive order.
    bool ListArchive();

    // One user action over several calls (the ticked rows, one ExtractFile each): in between,
    // "Ja, alle"/"Nein, keine" and a declined password question hold for every call. Outside an
    // action each call is one of its own. A password that worked is kept for the archive anyway.
    void beginneAktion();
    void beendeAktion();

    // Entries above this size that grow more than this ratio need verhaeltnisFrage's yes. Deflate
    // reaches at most about 1030:1, on data of one repeated byte.
    static constexpr qint64 verhaeltnisAb = qint64(16) << 20;
    static constexpr qint64 verhaeltnisGrenze = 1000;

    // What the last call left: success or the reason, its text, the counts and each entry's problem.
    const kasto::engine::Ergebnis &ergebnis() const { return m_ergebnis; }

    // Seams, see fragen.h.
    kasto::engine::LesePasswortHandler passwortFrage;
    kasto::engine::UeberschreibenHandler ueberschreibenFrage;
    // Asked before an entry whose declared size exceeds verhaeltnisGrenze() times its packed size
    // is written (tests read it anyway). Without a handler such an entry is refused.
    kasto::engine::VerhaeltnisHandler verhaeltnisFrage;
    kasto::engine::IdleHandler idle;
    // Asked between entries and between blocks of an entry (ListArchive: every 256 entries). A
    // stop ends the call with Grund::Abgebrochen: files finished stay, the one begun is removed.
    kasto::engine::AbbruchHandler abbruch;
    // Whether names in that folder are the same regardless of case. Empty: a probe file finds
    // out, and only when two names of a run differ in case alone.
    std::function<bool(const QString &ordner)> ohneGrossKlein;

signals:
    // year: two digits (0..99); local time. path + name is the stored entry name.
    void FileInfo(qint64 size, qint64 packedSize, int ratio, int month, int day, int year, int hour,
                  int minute, const QString &name, const QString &path);
    void StatusText(const QString &text);
    void Progress(qint64 current, qint64 total, const QString &name);
    // An entry that failed or was skipped, as it happens (its text also goes out as StatusText).
    void EintragProblem(const kasto::engine::EintragErgebnis &problem);

private:
    class Lauf;

    // Answers that hold for the whole user action.
    struct Aktion {
        bool offen = false;
        bool alleJa = false;
        bool alleNein = false;
        bool passwortAbgelehnt = false;
        // Files and links written, by their case-folded target: the target as written and the
        // entry's index. A later entry of the same name, or one that differs in case only
        // where the folder ignores case, must not replace them.
        QHash<QString, QPair<QString, quint64>> geschrieben;
        // The archive, opened and checked once for all calls of the action, and its entries by
        // stored and by listed name (built at the first call that names entries).
        std::shared_ptr<zip_t> archiv;
        std::vector<uint16_t> flags; // general purpose bits of its entries, by index
        QString archivPfad;
        QHash<QString, QList<quint64>> namen;
    };

    bool extract(const QStringList *names);
    struct Ortszeit;
    bool meldeEintrag(zip_t *za, quint64 index, Ortszeit &ortszeit);
    // A call that fails as a whole: the result takes the reason, the status bar the text.
    bool scheitern(kasto::engine::Grund grund, const QString &text, int zipFehler = 0);

    QString m_zipFile;
    QString m_targetFolder;
    bool m_testOnly = false;
    QString m_passwortArchiv;
    QByteArray m_passwort;
    Aktion m_aktion;
    kasto::engine::Ergebnis m_ergebnis;
};
