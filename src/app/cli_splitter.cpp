#include "cli.h"
#include "cli_fortschritt.h"

#include "core/common/pfad.h"
#include "core/splitter/clscrc32.h"
#include "core/splitter/splitter.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;
namespace sp = kasto::splitter;

namespace kasto::cli {

namespace {

Command splitCommand()
{
    Command c{u"split"_s, u"DATEI --size KB [--batch]"_s,
              u"Zerlegt DATEI in Dateifragmente (DATEI._001 …) zu KB kBytes und schreibt ihre Prüfsumme "
              u"(DATEI.crc), auf Wunsch mit Batchdatei und Shell-Skript."_s,
              {}};
    c.run = [c](const QStringList &args) {
        QString datei;
        QString groesse;
        bool batch = false;
        for (qsizetype i = 0; i < args.size(); ++i) {
            const QString &a = args.at(i);
            if (a == u"--batch"_s)
                batch = true;
            else if (a == u"--size"_s && i + 1 < args.size())
                groesse = args.at(++i);
            else if (a.startsWith(u"--size="_s))
                groesse = a.mid(7);
            else if (datei.isEmpty() && !a.startsWith(u"--"_s))
                datei = a;
            else
                return usage(c);
        }
        if (datei.isEmpty() || groesse.isEmpty())
            return usage(c);
        bool ok = false;
        const int kb = groesse.toInt(&ok);
        if (!ok) {
            error(u"Fragmentgröße kein numerischer Wert !"_s);
            return int(Usage);
        }
        sp::SplitAuftrag auftrag;
        auftrag.quelle = QFileInfo(datei).absoluteFilePath();
        auftrag.fragmentKB = kb;
        auftrag.batch = batch;
        auftrag.abbruch = abbruchHandler();
        // Progress by fragments: the next one begins where the full ones before it end.
        Fortschritt fortschritt(u"Teilen"_s);
        qint64 laenge = 0;
        auftrag.gestartet = [&laenge](qint64 l, int) { laenge = l; };
        auftrag.vorFragment = [&](int k, int) {
            fortschritt.stand(std::min(laenge, qint64(k - 1) * kb * 1024), laenge);
        };
        const sp::SplitErgebnis e = sp::splitten(auftrag);
        if (e.status != sp::SplitStatus::Ok) {
            error(sp::meldung(e));
            return int(Failed);
        }
        // The files written, one a line.
        for (const QString &f : e.fragmente)
            out(f);
        for (const QString &f : {e.batch, e.skript, e.crcDatei}) {
            if (!f.isEmpty())
                out(f);
        }
        return int(Ok);
    };
    return c;
}

struct JoinArgumente {
    QString erstes;
    QString ziel;
    bool liste = false;
    bool luecke = false; // --force: a series with a hole is joined all the same
};

// FIRST TARGET, or FIRST --liste (a TARGET beside --liste is not written).
bool joinArgumente(const QStringList &args, JoinArgumente *j)
{
    QStringList frei;
    for (const QString &a : args) {
        if (a == u"--liste"_s)
            j->liste = true;
        else if (a == u"--force"_s)
            j->luecke = true;
        else if (a.startsWith(u"--"_s))
            return false;
        else
            frei << a;
    }
    if (frei.isEmpty() || frei.size() > 2 || (frei.size() == 1 && !j->liste))
        return false;
    j->erstes = frei.at(0);
    j->ziel = frei.value(1);
    return true;
}

// The fragments of the file the first fragment belongs to, from ._001 on without a hole (with
// `luecke`, all that are there); an empty list and a message on stderr when there is no such
// series.
QStringList joinReihe(const QFileInfo &erstes, bool luecke)
{
    if (!erstes.isFile()) {
        error(sp::texte::fragmentFehlt(erstes.filePath()));
        return {};
    }
    const sp::FragmentReihe r = sp::fragmentReihe(sp::ordnerListe(erstes.absolutePath()), erstes.fileName());
    if (!r.istFragment)
        error(sp::texte::keinFragment(erstes.filePath()));
    else if (!r.fehlt.isEmpty() && luecke)
        return sp::vorhandeneReihe(sp::ordnerListe(erstes.absolutePath()), erstes.fileName());
    else if (!r.fehlt.isEmpty())
        error(sp::texte::fragmentLuecke(QDir(erstes.absolutePath()).filePath(r.fehlt)));
    return r.namen;
}

Command joinCommand()
{
    Command c{u"join"_s,
              u"ERSTES_FRAGMENT (ZIEL | --liste) [--force]"_s,
              u"Fügt die Dateifragmente DATEI._001, DATEI._002 … der Datei, zu der ERSTES_FRAGMENT gehört, "
              u"zu ZIEL zusammen und prüft ZIEL mit DATEI.crc, wo es sie gibt; sie müssen lückenlos nummeriert "
              u"sein (--force: auch mit Lücke). --liste zeigt sie nur an."_s,
              {}};
    c.run = [c](const QStringList &args) {
        JoinArgumente j;
        if (!joinArgumente(args, &j))
            return usage(c);
        const QFileInfo erstes(j.erstes);
        const QStringList reihe = joinReihe(erstes, j.luecke);
        if (reihe.isEmpty())
            return int(Failed);
        if (j.liste) {
            for (const QString &name : reihe)
                out(name);
            return int(Ok);
        }
        sp::JoinAuftrag auftrag;
        auftrag.ordner = erstes.absolutePath();
        auftrag.eintraege = reihe;
        auftrag.ziel = QFileInfo(j.ziel).absoluteFilePath();
        auftrag.abbruch = abbruchHandler();
        // Progress by fragments, counted in bytes from their sizes.
        QList<qint64> vorher{0};
        for (const QString &name : reihe)
            vorher << vorher.last() + QFileInfo(QDir(auftrag.ordner).filePath(name)).size();
        Fortschritt fortschritt(u"Zusammenfügen"_s);
        auftrag.vorFragment = [&](int i) { fortschritt.stand(vorher.value(i), vorher.last()); };
        const sp::JoinErgebnis e = sp::verbinden(auftrag);
        if (e.status != sp::JoinStatus::Ok) {
            error(sp::meldung(e));
            return int(Failed);
        }
        if (e.pruefung == sp::JoinErgebnis::Pruefung::Falsch) {
            error(sp::texte::pruefsummeFalsch(e.pfad, e.crcIst, e.crcSoll, e.crcDatei));
            return int(Failed);
        }
        return int(Ok);
    };
    return c;
}

Command crcCommand()
{
    Command c{u"crc32"_s, u"DATEI"_s, u"Gibt die CRC32 Prüfsumme der Datei aus (8 Hex-Ziffern)."_s, {}};
    c.run = [c](const QStringList &args) {
        if (args.size() != 1)
            return usage(c);
        clsCRC32 crc;
        sp::CrcAuftrag auftrag;
        auftrag.abbruch = abbruchHandler();
        const sp::CrcErgebnis e = sp::dateiCrc(crc, args.at(0), auftrag);
        if (e.status != sp::CrcStatus::Ok) {
            error(sp::meldung(e));
            return int(Failed);
        }
        out(e.wert);
        return int(Ok);
    };
    return c;
}

} // namespace

QList<Command> splitterCommands()
{
    return {splitCommand(), joinCommand(), crcCommand()};
}

} // namespace kasto::cli
