// list / test / extract / add / delete: the ZIP components without windows.
#include "cli.h"
#include "cli_fortschritt.h"

#include "core/common/zeilentext.h"
#include "core/engine/unzipcomponent.h"
#include "core/engine/zipcomponent.h"

#include <QFile>
#include <QTextStream>

#include <array>
#include <charconv>
#include <cstdio>
#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;
using namespace kasto::engine;

namespace kasto::cli {

namespace {

// Which options a command takes beyond --password and --yes.
enum class Art { Lesen, Hinzufuegen, Entfernen };

// Filled by parse from the arguments after the command name; fields the command's Art does not
// accept keep their defaults. The password lambdas capture it by copy, so they do not depend on
// the caller's instance.
struct Optionen {
    QStringList frei;          // positional arguments
    QStringList muster;        // delete --muster
    QString passwort;
    // Kept apart from passwort so that an empty password given with --password "" still counts as
    // given and the terminal is not asked.
    bool passwortGesetzt = false;
    bool ja = false;
    bool ohneVerhaeltnisGrenze = false;
    bool rekursiv = false, system = false, ohnePfade = false;
    bool vollePfade = false;   // add --full-paths: names as the windows store them
    QString verschluesselung;  // "", "aes", "zipcrypto"
};

// Parses the options every archive command knows; false on a usage error.
bool parse(const QStringList &args, Optionen *o, Art art)
{
    // Art decides which options are recognised; an option meant for another command falls through
    // to the "--" branch below and counts as a usage error, not as a positional argument.
    const bool mitAdd = art == Art::Hinzufuegen;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        // An option that takes a value but stands last, as in "delete a.zip --muster", fails this
        // test and reaches the "--" branch, which returns false.
        if (art == Art::Entfernen && a == u"--muster"_s && i + 1 < args.size()) {
            o->muster << args.at(++i);
        } else if (a == u"--password"_s && i + 1 < args.size()) {
            o->passwort = args.at(++i);
            o->passwortGesetzt = true;
        } else if (a == u"--yes"_s) {
            o->ja = true;
        } else if (art == Art::Lesen && a == u"--no-ratio-limit"_s) {
            o->ohneVerhaeltnisGrenze = true;
        } else if (mitAdd && a == u"--recurse"_s) {
            o->rekursiv = true;
        } else if (mitAdd && a == u"--system"_s) {
            o->system = true;
        } else if (mitAdd && a == u"--no-paths"_s) {
            o->ohnePfade = true;
        } else if (mitAdd && a == u"--full-paths"_s) {
            o->vollePfade = true;
        } else if (mitAdd && a == u"--encrypt"_s && i + 1 < args.size()) {
            o->verschluesselung = args.at(++i);
            // The value is compared case-sensitively: "--encrypt AES" is a usage error.
            if (o->verschluesselung != u"aes"_s && o->verschluesselung != u"zipcrypto"_s)
                return false;
        } else if (a.startsWith(u"--"_s)) {
            return false;
        } else {
            o->frei << a;
        }
    }
    // The command line wins over the environment; a variable that is set but empty gives an empty
    // password that counts as given.
    if (!o->passwortGesetzt && qEnvironmentVariableIsSet("KASTO_PASSWORD")) {
        o->passwort = qEnvironmentVariable("KASTO_PASSWORD");
        o->passwortGesetzt = true;
    }
    return true;
}

// Reads a line from the terminal without echo; false when there is no terminal.
#ifdef Q_OS_WIN
bool frageTerminal(const QString &prompt, QString *antwort)
{
    // The console itself, as /dev/tty elsewhere: also when stdin and stdout are redirected.
    const HANDLE ein = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
    const HANDLE aus = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD modus = 0;
    // Only a real console counts: GetConsoleMode fails on a handle that is not one, and then
    // nothing is written or read.
    const bool konsole = ein != INVALID_HANDLE_VALUE && aus != INVALID_HANDLE_VALUE && GetConsoleMode(ein, &modus);
    bool ok = false;
    if (konsole) {
        fortschrittWeg();
        const std::wstring p = prompt.toStdWString();
        DWORD n = 0;
        WriteConsoleW(aus, p.c_str(), DWORD(p.size()), &n, nullptr);
        // Echo is off only for the read and is restored right after it, whether or not the read
        // succeeded.
        SetConsoleMode(ein, modus & ~DWORD(ENABLE_ECHO_INPUT));
        std::array<wchar_t, 1024> buf{};
        ok = ReadConsoleW(ein, buf.data(), DWORD(buf.size() - 1), &n, nullptr) != 0;
        SetConsoleMode(ein, modus);
        WriteConsoleW(aus, L"\r\n", 2, &n, nullptr);
        QString zeile = QString::fromWCharArray(buf.data(), qsizetype(n));
        // The console hands back the line with its CR/LF; both are stripped so they do not become
        // part of the password.
        while (zeile.endsWith(u'\n') || zeile.endsWith(u'\r'))
            zeile.chop(1);
        *antwort = zeile;
    }
    // Each handle that was opened is closed, also when it turned out not to be a console.
    if (ein != INVALID_HANDLE_VALUE)
        CloseHandle(ein);
    if (aus != INVALID_HANDLE_VALUE)
        CloseHandle(aus);
    return ok;
}
#else
bool frageTerminal(const QString &prompt, QString *antwort)
{
    // /dev/tty reaches the terminal even when stdin and stdout are redirected; with no controlling
    // terminal the open fails and the caller treats the question as declined.
    FILE *tty = std::fopen("/dev/tty", "r+");
    if (!tty)
        return false;
    fortschrittWeg();
    std::fputs(prompt.toLocal8Bit().constData(), tty);
    std::fflush(tty);
    termios alt{}, neu{};
    // When the attributes cannot be read, the line is still read, only with echo on.
    const bool term = tcgetattr(fileno(tty), &alt) == 0;
    if (term) {
        neu = alt;
        neu.c_lflag &= ~tcflag_t(ECHO);
        // TCSAFLUSH drops input typed before the prompt, so it cannot end up in the answer.
        tcsetattr(fileno(tty), TCSAFLUSH, &neu);
    }
    char buf[1024];
    // fgets takes at most 1023 bytes; a longer line is cut there and its rest stays unread.
    const bool ok = std::fgets(buf, sizeof buf, tty) != nullptr;
    if (term)
        tcsetattr(fileno(tty), TCSAFLUSH, &alt);
    // The Enter the user pressed was not echoed, so the line break is written here.
    std::fputs("\n", tty);
    std::fclose(tty);
    if (!ok)
        return false;
    *antwort = QString::fromLocal8Bit(buf).chopped(QByteArrayView(buf).endsWith('\n') ? 1 : 0);
    return true;
}
#endif

// What kasto-cli says about component calls, read from their results: each entry's problem on
// stderr as it happens, a call's own failure after it, and at the end, when every call
// succeeded, the closing report of the last one (unless that line was just said).
class Bericht
{
public:
    // An entry's problem is printed but does not change the exit code; only a call's own result
    // does.
    void problem(const EintragErgebnis &p) { sage(p.text); }
    // False when the user stopped the call: nothing more is to be done.
    bool nach(const Ergebnis &e)
    {
        // A successful call prints nothing here; its text is kept and only said at the end.
        if (e.grund != Grund::Ok)
            sage(e.text);
        // Once any call fails, m_ok stays false for the rest of the run.
        m_ok = m_ok && e.ok();
        m_schluss = e.text;
        // Only a cancel stops the callers' loops; a failed call lets the next one run.
        return e.grund != Grund::Abgebrochen;
    }
    int ende(bool leise = false)
    {
        // Example: if the last call's text was already printed by sage, m_gesagt equals m_schluss
        // and it is not said twice; after any failure no closing report is printed.
        if (m_ok && !leise && !m_schluss.isEmpty() && m_schluss != m_gesagt)
            error(m_schluss);
        return m_ok ? Ok : Failed;
    }

private:
    void sage(const QString &t)
    {
        error(t);
        m_gesagt = t;
    }

    bool m_ok = true;
    QString m_gesagt;
    QString m_schluss;
};

void richteEin(UnzipComponent &u, const Optionen &o, Bericht &b)
{
    QObject::connect(&u, &UnzipComponent::EintragProblem, [&b](const EintragErgebnis &p) { b.problem(p); });
    u.abbruch = abbruchHandler();
    // o is copied into the lambda; a password from the command line or environment is handed over
    // every time without asking.
    u.passwortFrage = [o](const LesePasswortFrage &f) {
        LesePasswortAntwort a;
        if (o.passwortGesetzt) {
            a.abbruch = false;
            a.passwort = o.passwort;
        } else {
            // A declined question, or no terminal at all, is answered as a cancel.
            a.abbruch = !frageTerminal(u"Passwort für %1 (%2): "_s.arg(f.eintrag, f.archiv), &a.passwort);
        }
        return a;
    };
    const bool ja = o.ja;
    // Nothing is asked about existing files: without --yes each one is kept.
    u.ueberschreibenFrage = [ja](const QString &) { return ja ? Ueberschreiben::Ja : Ueberschreiben::Nein; };
    // Without the flag, the component's own handling of the ratio question stays in place.
    if (o.ohneVerhaeltnisGrenze)
        u.verhaeltnisFrage = [](const VerhaeltnisFrage &) { return true; };
}

int cmdList(const Command &c, const QStringList &args)
{
    Optionen o;
    // list takes exactly one positional argument, the archive.
    if (!parse(args, &o, Art::Lesen) || o.frei.size() != 1)
        return usage(c);
    UnzipComponent u;
    Bericht b;
    richteEin(u, o, b);
    QObject::connect(&u, &UnzipComponent::FileInfo,
                     [](qint64 size, qint64 packed, int ratio, int month, int day, int year, int hour, int minute,
                        const QString &name, const QString &path) {
                         // Put together, not .arg(): a "%2" in a name would be taken for a place.
                         // One buffer per row: a listing of many entries is mostly this line.
                         std::array<char, 96> rest; // two 64-bit numbers, a ratio and a date fit
                         char *z = rest.data();
                         char *const ende = rest.data() + rest.size();
                         // Characters past the buffer's end are dropped instead of written.
                         const auto zeichen = [&](char c) {
                             if (z < ende)
                                 *z++ = c;
                         };
                         // When a number does not fit, to_chars returns the end as ptr, so z stops
                         // there and later characters are dropped.
                         const auto zahl = [&](qint64 v) { z = std::to_chars(z, ende, v).ptr; };
                         zeichen('\t');
                         zahl(size);
                         zeichen('\t');
                         zahl(packed);
                         zeichen('\t');
                         zahl(ratio);
                         zeichen('%');
                         zeichen('\t');
                         for (QChar c : kasto::datumText(day, month, year, hour, minute))
                             zeichen(char(c.toLatin1()));
                         const QByteArray p = path.toUtf8();
                         const QByteArray n = name.toUtf8();
                         QByteArray zeile;
                         zeile.reserve(p.size() + n.size() + (z - rest.data()));
                         // Path and name are joined without a separator; the tab-separated numbers
                         // and date follow.
                         zeile.append(p).append(n).append(rest.data(), z - rest.data());
                         outUtf8(zeile);
                     });
    u.setZipFile(o.frei.at(0));
    u.ListArchive();
    b.nach(u.ergebnis());
    // A listing never prints the closing report; only the exit code tells success.
    return b.ende(true);
}

int extractOrTest(const Command &c, const QStringList &args, bool test)
{
    Optionen o;
    // test needs the archive; extract needs the archive and a target folder.
    if (!parse(args, &o, Art::Lesen) || o.frei.size() < (test ? 1 : 2))
        return usage(c);
    UnzipComponent u;
    Bericht b;
    richteEin(u, o, b);
    Fortschritt f(test ? u"Prüfen"_s : u"Entpacken"_s);
    QObject::connect(&u, &UnzipComponent::Progress, [&f](qint64 fertig, qint64 gesamt) { f.stand(fertig, gesamt); });
    // Positional order is archive, then (for extract) folder; whatever is left are entry names.
    u.setZipFile(o.frei.takeFirst());
    u.setTestOnly(test);
    if (!test)
        u.setTargetFolder(o.frei.takeFirst());
    // No names means everything; the loop below then has nothing to run.
    if (o.frei.isEmpty()) {
        u.ExtractAll();
        b.nach(u.ergebnis());
    }
    // The entries named are one action: a password question declined is not asked again.
    u.beginneAktion();
    for (const QString &e : o.frei) {
        u.ExtractFile(e);
        // A failed entry does not stop the others; only a cancel does.
        if (!b.nach(u.ergebnis()))
            break;
    }
    u.beendeAktion();
    return b.ende();
}

int cmdAdd(const Command &c, const QStringList &args)
{
    Optionen o;
    // add needs the archive and at least one path.
    if (!parse(args, &o, Art::Hinzufuegen) || o.frei.size() < 2)
        return usage(c);
    ZipComponent z;
    Bericht b;
    QObject::connect(&z, &ZipComponent::EintragProblem, [&b](const EintragErgebnis &p) { b.problem(p); });
    z.abbruch = abbruchHandler();
    z.setZipFile(o.frei.takeFirst());
    z.setSubfolders(o.rekursiv);
    z.setSystemFiles(o.system);
    z.setNoPaths(o.ohnePfade);
    // Names start at the given path unless --full-paths asks for the whole path.
    z.setNamenAbAngabe(!o.vollePfade);
    // Only --encrypt turns on encryption; --password alone does not encrypt.
    z.setUsePassword(!o.verschluesselung.isEmpty());
    z.passwortFrage = [o](const SchreibPasswortFrage &f) {
        SchreibPasswortAntwort a;
        // Any method other than zipcrypto means AES-256; the field is set before the password is
        // settled.
        a.verfahren = o.verschluesselung == u"zipcrypto"_s ? Verschluesselung::ZipCrypto : Verschluesselung::Aes256;
        if (o.passwortGesetzt) {
            a.abbruch = false;
            a.passwort = o.passwort;
            return a;
        }
        QString eins, zwei;
        // The password is asked twice; if either question fails, or the answers differ, a is
        // returned without a password and without abbruch set to false.
        if (frageTerminal(u"Passwort für %1: "_s.arg(f.archiv), &eins)
            && frageTerminal(u"Passwort wiederholen: "_s, &zwei)) {
            if (eins == zwei) {
                a.abbruch = false;
                a.passwort = eins;
            } else {
                error(u"Die Passwörter stimmen nicht überein."_s);
            }
        }
        return a;
    };
    Fortschritt fortschritt(u"Hinzufügen"_s);
    QObject::connect(&z, &ZipComponent::Progress,
                     [&fortschritt](qint64 fertig, qint64 gesamt) { fortschritt.stand(fertig, gesamt); });
    // All paths go to one AddFiles call, so there is one result for the whole add.
    z.AddFiles(o.frei);
    b.nach(z.ergebnis());
    return b.ende();
}

// Names are taken as written, also with "*" or "?" in them; patterns only come with --muster.
int cmdDelete(const Command &c, const QStringList &args)
{
    Optionen o;
    // Example: "delete a.zip" is a usage error; "delete a.zip x.txt" and "delete a.zip --muster
    // *.txt" are not.
    if (!parse(args, &o, Art::Entfernen) || o.frei.isEmpty() || (o.frei.size() < 2 && o.muster.isEmpty()))
        return usage(c);
    ZipComponent z;
    Bericht b;
    z.abbruch = abbruchHandler();
    z.setZipFile(o.frei.takeFirst());
    // Names run first, then patterns, each as its own DeleteFiles call in that order.
    QList<QPair<QString, Angabe>> auftraege;
    for (const QString &n : std::as_const(o.frei))
        auftraege.append({n, Angabe::Name});
    for (const QString &m : std::as_const(o.muster))
        auftraege.append({m, Angabe::Muster});
    for (const auto &[angabe, art] : std::as_const(auftraege)) {
        z.DeleteFiles(angabe, art);
        // Only a cancel stops the remaining names and patterns.
        if (!b.nach(z.ergebnis()))
            break;
    }
    return b.ende();
}

} // namespace

QList<Command> archiveCommands()
{
    // run starts empty and is filled below, because each lambda captures a copy of its own Command
    // to print its synopsis on a usage error.
    QList<Command> cmds{
        {u"list"_s, u"ARCHIV"_s, u"Listet die Einträge: Name, Größe, gepackt, Ratio, Datum (Tabs)."_s, {}},
        {u"test"_s, u"ARCHIV [EINTRAG…] [--password PW]"_s, u"Prüft die Einträge auf Fehler."_s, {}},
        {u"extract"_s, u"ARCHIV ORDNER [EINTRAG…] [--password PW] [--yes] [--no-ratio-limit]"_s,
         u"Entpackt Einträge in den Ordner (--yes: vorhandene Dateien überschreiben; --no-ratio-limit: auch "
         u"Einträge über 16 MiB, die mehr als 1000-fach wachsen)."_s,
         {}},
        {u"add"_s,
         u"ARCHIV PFAD… [--recurse] [--system] [--no-paths | --full-paths] [--encrypt aes|zipcrypto] "
         u"[--password PW]"_s,
         u"Fügt Dateien hinzu (Datei, Ordner oder Ordner/Muster). Namen im Archiv: eine Datei unter ihrem Namen, "
         u"ein Ordner mit seinem Namen davor (ordner/datei), die Dateien zu Ordner/Muster ohne den Ordner; "
         u"--no-paths: nur Dateinamen; --full-paths: der ganze Pfad ohne das führende \"/\" (wie im Fenster)."_s,
         {}},
        {u"delete"_s, u"ARCHIV [NAME…] [--muster MUSTER]…"_s,
         u"Entfernt Einträge: jeden NAME genau so geschrieben (auch mit * oder ?), mit --muster alle, auf die "
         u"MUSTER passt (* und ?; \"*.*\": alle Einträge)."_s,
         {}},
    };
    // The copy is taken before run is assigned, so the captured Command holds an empty run and no
    // copy of itself.
    cmds[0].run = [c = cmds[0]](const QStringList &a) { return cmdList(c, a); };
    cmds[1].run = [c = cmds[1]](const QStringList &a) { return extractOrTest(c, a, true); };
    cmds[2].run = [c = cmds[2]](const QStringList &a) { return extractOrTest(c, a, false); };
    cmds[3].run = [c = cmds[3]](const QStringList &a) { return cmdAdd(c, a); };
    cmds[4].run = [c = cmds[4]](const QStringList &a) { return cmdDelete(c, a); };
    return cmds;
}

} // namespace kasto::cli
