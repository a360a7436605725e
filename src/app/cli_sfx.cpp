#include "cli.h"

#include "core/sfx/sfxkonvert.h"
#include "core/sfx/stubpruefung.h"

using namespace Qt::StringLiterals;

namespace kasto::cli {

namespace {

using Umwandlung = SfxErgebnis (*)(const QString &, const QString &, const SfxFortschritt &,
                                   const engine::AbbruchHandler &);

// `stubPruefen`: entries the stub cannot unpack stop the conversion unless --force is given.
Command umwandlung(const QString &name, const QString &synopsis, const QString &summary, Umwandlung f,
                   bool stubPruefen)
{
    Command c{name, synopsis, summary, {}};
    c.run = [c, f, stubPruefen](const QStringList &args) {
        QStringList dateien = args;
        const bool trotzdem = stubPruefen && dateien.removeAll(u"--force"_s) > 0;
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
        const SfxErgebnis e = f(dateien.at(0), dateien.at(1), merken, abbruchHandler());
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
    return {umwandlung(u"sfx"_s, u"[--force] ZIP ZIEL"_s,
                       u"Macht aus ZIP ein selbstentpackendes Archiv (ZIEL auf .exe: Windows, sonst Linux); "
                       u"Einträge, die es nicht entpacken kann, verhindern das ohne --force."_s,
                       ZipNachSfx, true),
            umwandlung(u"unsfx"_s, u"SFX ZIEL"_s,
                       u"Wandelt ein mit Kasto erzeugtes SFX-Archiv wieder in ein ZIP-Archiv."_s, SfxNachZip, false)};
}

} // namespace kasto::cli
