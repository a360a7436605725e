#include "cli.h"

#include "core/sfx/sfxkonvert.h"

using namespace Qt::StringLiterals;

namespace kasto::cli {

namespace {

using Umwandlung = SfxErgebnis (*)(const QString &, const QString &, const SfxFortschritt &,
                                   const engine::AbbruchHandler &);

Command umwandlung(const QString &name, const QString &synopsis, const QString &summary, Umwandlung f,
                   bool stubWahl = false)
{
    Command c{name, synopsis, summary, {}};
    c.run = [c, f, stubWahl](const QStringList &args) {
        // --windows and --linux do what the save dialog's file types do: pick the stub by the
        // extension they add to a target that has neither ".exe" nor ".run".
        QString plattform;
        QStringList pfade;
        for (const QString &a : args) {
            if (stubWahl && plattform.isEmpty() && (a == u"--windows"_s || a == u"--linux"_s))
                plattform = a == u"--windows"_s ? u"Windows"_s : u"Linux"_s;
            else
                pfade << a;
        }
        if (pfade.size() != 2)
            return usage(c);
        QString letzter;
        const auto merken = [&letzter](const QString &t) { letzter = t; };
        const SfxErgebnis e = f(pfade.at(0), sfxZielName(pfade.at(1), plattform), merken, abbruchHandler());
        if (!e.ok) {
            error(e.fehler);
            return int(Failed);
        }
        out(letzter);
        return int(Ok);
    };
    return c;
}

} // namespace

QList<Command> sfxCommands()
{
    return {umwandlung(u"sfx"_s, u"[--windows|--linux] ZIP ZIEL"_s,
                       u"Macht aus ZIP ein selbstentpackendes Archiv (ZIEL auf .exe: Windows, auf .run: Linux, "
                       u"sonst das eigene System; --windows/--linux hängen diese Endung an)."_s,
                       ZipNachSfx, true),
            umwandlung(u"unsfx"_s, u"SFX ZIEL"_s,
                       u"Wandelt ein mit Kasto erzeugtes SFX-Archiv wieder in ein ZIP-Archiv."_s, SfxNachZip)};
}

} // namespace kasto::cli
