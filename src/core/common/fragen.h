#pragma once
// The questions the engine has to ask the user: passwords and overwriting. The windows answer
// them with dialogs, tests and kasto-cli with scripted answers. Without a handler the engine
// assumes "no password" and "do not overwrite".

#include <QString>
#include <functional>

namespace kasto::engine {

// Answer to "Datei überschreiben?".
enum class Ueberschreiben { Ja, Nein, JaAlle, NeinKeine };

// Password for reading an encrypted entry.
struct LesePasswortFrage {
    QString archiv;  // path of the archive
    QString eintrag; // full entry name
};
struct LesePasswortAntwort {
    bool abbruch = true; // true: no password (the entry is not read)
    QString passwort;
};

enum class Verschluesselung { Aes256, ZipCrypto };

// Password for writing encrypted entries.
struct SchreibPasswortFrage {
    QString archiv;
};
struct SchreibPasswortAntwort {
    bool abbruch = true; // true: nothing is added
    QString passwort;
    Verschluesselung verfahren = Verschluesselung::Aes256;
};

// "Trotzdem entpacken?" for an entry that would grow far beyond what packed data usually do (the
// sign of a zip bomb). True: extract it anyway.
struct VerhaeltnisFrage {
    QString archiv;
    QString eintrag;
    qint64 groesse = 0; // declared, unpacked
    qint64 gepackt = 0;
};

using LesePasswortHandler = std::function<LesePasswortAntwort(const LesePasswortFrage &)>;
using SchreibPasswortHandler = std::function<SchreibPasswortAntwort(const SchreibPasswortFrage &)>;
using VerhaeltnisHandler = std::function<bool(const VerhaeltnisFrage &)>;
using UeberschreibenHandler = std::function<Ueberschreiben(const QString &filePath)>;
// Lets pending window events run during long work (the window sets it to ui::doEvents).
using IdleHandler = std::function<void()>;
// Asked between blocks of long work: true when the user wants the operation stopped. The
// operation then stops at the next safe point and leaves behind what its guarantees promise
// (nothing half-written; a changed archive as it was before).
using AbbruchHandler = std::function<bool()>;

} // namespace kasto::engine
