#include "cli.h"

#include <QCoreApplication>
#include <QTextStream>

#include <csignal>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace kasto::cli {

void error(const QString &text)
{
    QTextStream err(stderr);
    err << text << '\n';
}

void out(const QString &text)
{
    QTextStream o(stdout);
    o << text << '\n';
}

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
    out(u"Rückgabewert: 0 Erfolg, 1 Vorgang fehlgeschlagen, 2 falscher Aufruf."_s);
}

} // namespace kasto::cli

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"kasto-cli"_s);
    using namespace kasto::cli;

    std::signal(SIGINT, aufAbbruch);
    std::signal(SIGTERM, aufAbbruch);
    // A file past the allowed size (ulimit -f) is a write error to report, not the end.
    std::signal(SIGXFSZ, SIG_IGN);

    QStringList args = QCoreApplication::arguments().mid(1);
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
