#include "cli.h"

#include "core/sfx/sfxkonvert.h"
#include "core/sfx/stubpruefung.h"

using namespace Qt::StringLiterals;

namespace kasto::cli {

namespace {

using Umwandlung = SfxErgebnis (*)(const QString &, const QString &, const SfxFortschritt &,
                                   const engine::AbbruchHandler &);

// `stubWahl`: --windows and --linux pick the stub; `stubPruefen`: entries the stub cannot unpack
// stop the conversion unless --force is given.
Command umwandlung(const QString &name, const QString &synopsis, const QString &summary, Umwandlung f,
                   bool stubWahl, bool stubPruefen)
{
    Command c{name, synopsis, summary, {}};
    c.run = [c, f, stubWahl, stubPruefen](const QStringList &args) {
        // --windows and --linux do what the save dialog's file types do: pick the stub by the
        // extension they add to a target that has neither ".exe" nor ".run".
        QString plattform;
        QStringList dateien;
        bool trotzdem = false;
        for (const QString &a : args) {
            if (stubWahl && plattform.isEmpty() && (a == u"--windows"_s || a == u"--linux"_s))
                plattform = a == u"--windows"_s ? u"Windows"_s : u"Linux"_s;
            else if (stubPruefen && a == u"--force"_s)
                trotzdem = true;
            else
                dateien << a;
        }
        if (dateien.size() != 2)
            return usage(c);
        if (stubPruefen && !trotzdem) {
            const QList<StubFremderEintrag> fremd = stubNichtEntpackbar(dateien.at(0));
            if (!fremd.isEmpty()) {
                error(stubWarnung(fremd) + u"\nNichts umgewandelt; mit --force wird trotzdem umgewandelt."_s);
                return int(Failed);
            }
        }
        QString letzter;
        const auto merken = [&letzter](const QString &t) { letzter = t; };
        const SfxErgebnis e = f(dateien.at(0), sfxZielName(dateien.at(1), plattform), merken, abbruchHandler());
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
    return {umwandlung(u"sfx"_s, u"[--force] [--windows|--linux] ZIP ZIEL"_s,
                       u"Macht aus ZIP ein selbstentpackendes Archiv (ZIEL auf .exe: Windows, auf .run: Linux, "
                       u"sonst das eigene System; --windows/--linux hängen diese Endung an). Einträge, die der "
                       u"Stub nicht entpacken kann, verhindern das ohne --force."_s,
                       ZipNachSfx, true, true),
            umwandlung(u"unsfx"_s, u"SFX ZIEL"_s,
                       u"Wandelt ein mit Kasto erzeugtes SFX-Archiv wieder in ein ZIP-Archiv."_s, SfxNachZip, false, false)};
}

} // namespace kasto::cli
