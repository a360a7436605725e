#include "cli.h"
#include "cli_fortschritt.h"

#include "core/common/ortszeit.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

using namespace Qt::StringLiterals;

namespace kasto::cli {

namespace {
void zeile(std::FILE *f, const QByteArray &b)
{
    std::fwrite(b.constData(), 1, size_t(b.size()), f);
    std::fputc('\n', f);
}
} // namespace

// Standard output is buffered (a listing of many entries is one write per block, not per line);
// what was written there goes out before an error, so both keep their order on one terminal.
// A progress line gives way to the message.
void error(const QString &text)
{
    fortschrittWeg();
    std::fflush(stdout);
    zeile(stderr, text.toUtf8());
}

void out(const QString &text) { zeile(stdout, text.toUtf8()); }

void outUtf8(const QByteArray &text) { zeile(stdout, text); }

namespace {
volatile std::sig_atomic_t s_abbruch = 0;

extern "C" void aufAbbruch(int signal)
{
    s_abbruch = 1;
    std::signal(signal, SIG_DFL); // the next one is not waited for
}
} // namespace

bool abbruchGewuenscht()
{
    return s_abbruch != 0;
}

std::function<bool()> abbruchHandler()
{
    return &abbruchGewuenscht;
}

static QList<Command> allCommands()
{
    QList<Command> all;
    all << archiveCommands() << sfxCommands() << splitterCommands();
    return all;
}

int usage(const Command &cmd)
{
    error(u"Aufruf: kasto-cli %1 %2"_s.arg(cmd.name, cmd.synopsis));
    return Usage;
}

static void help()
{
    out(u"Aufruf: kasto-cli BEFEHL [ARGUMENTE]"_s);
    out(QString());
    out(u"Befehle:"_s);
    for (const Command &c : allCommands())
        out(u"  %1 %2\n      %3"_s.arg(c.name, c.synopsis, c.summary));
    out(QString());
    out(u"Auf einem Terminal zeigen add, extract und test ihren Fortschritt auf stderr (Prozent, MB/s);"_s);
    out(u"--quiet (bei jedem Befehl) schaltet das ab."_s);
    out(QString());
    out(u"Rückgabewert: 0 Erfolg, 1 Vorgang fehlgeschlagen, 2 falscher Aufruf."_s);
}

} // namespace kasto::cli

int main(int argc, char **argv)
{
    kasto::ortszeitFesthalten();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"kasto-cli"_s);
    using namespace kasto::cli;

    std::signal(SIGINT, aufAbbruch);
    std::signal(SIGTERM, aufAbbruch);
#ifdef Q_OS_WIN
    // A console shows the UTF-8 written to it, umlauts included; lines end in "\n" as on Linux,
    // for the programs that read them.
    SetConsoleOutputCP(CP_UTF8);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#else
    // A file past the allowed size (ulimit -f) is a write error to report, not the end.
    std::signal(SIGXFSZ, SIG_IGN);
#endif

    QStringList args = QCoreApplication::arguments().mid(1);
    // --quiet holds for every command, wherever it stands, except as the value of an option
    // that takes free text.
    for (qsizetype i = 0; i < args.size();) {
        const bool wert = i > 0 && (args.at(i - 1) == u"--password"_s || args.at(i - 1) == u"--muster"_s);
        if (args.at(i) == u"--quiet"_s && !wert) {
            setLeise(true);
            args.removeAt(i);
        } else {
            ++i;
        }
    }
    if (args.isEmpty()) {
        help();
        return Usage;
    }
    const QString name = args.takeFirst();
    if (name == u"--help"_s || name == u"-h"_s || name == u"help"_s) {
        help();
        return Ok;
    }
    for (const Command &c : allCommands()) {
        if (c.name == name)
            return c.run(args);
    }
    error(u"Unbekannter Befehl: %1 (kasto-cli --help zeigt alle Befehle)"_s.arg(name));
    return Usage;
}
