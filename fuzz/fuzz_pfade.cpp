// Names and numbers from outside: entry names made safe, stored names, the wildcard rule, the
// fragment series and the splitter's numbers. The input is lines of UTF-8 (the first line is the
// name or pattern under test, the rest a folder listing); each function must keep its promise for
// every input, not only not crash.

#include "core/common/pfad.h"
#include "core/engine/zipzugriff.h"
#include "core/splitter/splitter.h"

#include <QList>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace Qt::StringLiterals;
using namespace kasto;

namespace {

void pruefe(bool bedingung, const char *was, const QString &eingabe)
{
    if (!bedingung) {
        std::fprintf(stderr, "fuzz_pfade: %s: \"%s\"\n", was, qUtf8Printable(eingabe));
        std::abort();
    }
}

bool laufwerk(const QString &p)
{
    return p.size() >= 2 && p.at(1) == u':' && p.at(0).isLetter();
}

// A relative path of plain parts: no root, no drive, no "." or ".." and no empty part, "/" only.
bool schlicht(const QString &p)
{
    if (p.startsWith(u'/') || p.contains(u'\\') || laufwerk(p) || p.contains(QChar(0)))
        return false;
    const QStringList teile = p.split(u'/');
    return !teile.contains(QString()) && !teile.contains(u"."_s) && !teile.contains(u".."_s);
}

void sichererPfadPruefen(const QString &name)
{
    const QString r = engine::sichererPfad(name);
    if (r.isEmpty())
        return;
    pruefe(schlicht(r), "sichererPfad gave an unsafe path", name);
    pruefe(engine::sichererPfad(r) == r, "sichererPfad is not stable", name);
    // A name that climbs is refused, not shortened.
    QString n = name;
    n.replace(u'\\', u'/');
    pruefe(!n.split(u'/').contains(u".."_s), "sichererPfad kept a name with \"..\"", name);
}

void speicherNamePruefen(const QString &pfad)
{
    const QString mit = engine::speicherName(pfad, false);
    pruefe(mit.isEmpty()
               || (!mit.startsWith(u'/') && !mit.contains(u'\\') && !mit.split(u'/').contains(u".."_s)
                   && !mit.split(u'/').contains(QString())),
           "speicherName kept a root, a backslash, \"..\" or an empty part", pfad);
    const QString ohne = engine::speicherName(pfad, true);
    pruefe(!ohne.contains(u'/') && !ohne.contains(u'\\'), "speicherName without paths kept a folder", pfad);
}

// The wildcard rule done the slow way: "*" any run of characters, "?" one character (a code
// point), everything else itself.
bool passtLangsam(const QList<uint> &text, const QList<uint> &muster)
{
    // passt[j]: the first i characters of the text match the first j of the pattern.
    QList<bool> passt(muster.size() + 1, false);
    passt[0] = true;
    for (qsizetype j = 0; j < muster.size() && muster[j] == uint(u'*'); ++j)
        passt[j + 1] = true;
    for (const uint c : text) {
        QList<bool> neu(muster.size() + 1, false);
        for (qsizetype j = 0; j < muster.size(); ++j) {
            if (muster[j] == uint(u'*'))
                neu[j + 1] = neu[j] || passt[j + 1];
            else
                neu[j + 1] = passt[j] && (muster[j] == uint(u'?') || muster[j] == c);
        }
        passt = neu;
    }
    return passt[muster.size()];
}

void musterPruefen(const QString &muster, const QString &text)
{
    const engine::Muster m(muster, Qt::CaseSensitive);
    const bool schnell = m.passt(text);
    pruefe(schnell == passtLangsam(text.toUcs4(), muster.toUcs4()), "Muster differs from the wildcard rule",
           muster + u" | "_s + text);
    pruefe(engine::passtMuster(text, text, Qt::CaseSensitive), "a text does not match itself", text);
    pruefe(engine::passtMuster(text, text, Qt::CaseInsensitive), "a text does not match itself (any case)", text);
    pruefe(engine::passtMuster(text, u"*"_s, Qt::CaseSensitive), "\"*\" does not match", text);
    if (schnell)
        pruefe(engine::passtMuster(text, muster, Qt::CaseInsensitive), "matched, but not ignoring case",
               muster + u" | "_s + text);
}

void teilePruefen(const QString &pfad)
{
    const QString name = DateiName(pfad);
    pruefe(!name.contains(u'/') && !name.contains(u'\\') && pfad.endsWith(name), "DateiName", pfad);
    const QString stamm = DateiStamm(pfad);
    pruefe(!stamm.contains(u'.') && name.startsWith(stamm), "DateiStamm", pfad);
    const QString ohne = ohne_pfad_ext(pfad);
    pruefe(ohne == pfad || (name.contains(ohne) && !ohne.contains(u'/') && !ohne.contains(u'\\')), "ohne_pfad_ext",
           pfad);
    const QString mit = mitTrenner(pfad);
    pruefe(!mit.isEmpty() && istTrenner(mit.back()) && mit.startsWith(pfad), "mitTrenner", pfad);
}

// The fragment series of `fragment` in `liste` as the join needs it: from ._001 up, without a hole.
void reihePruefen(const QStringList &liste, const QString &fragment)
{
    const splitter::FragmentReihe r = splitter::fragmentReihe(liste, fragment);
    const QString name = splitter::Nurdatei(fragment);
    if (!r.istFragment) {
        pruefe(r.namen.isEmpty() && r.fehlt.isEmpty(), "no fragment, but a series", fragment);
        return;
    }
    pruefe(splitter::fragmentNummer(name) >= 0 && name.size() >= 6 && name.chopped(3).endsWith(u"._"_s),
           "taken as a fragment", fragment);
    const QString basis = name.chopped(3);
    auto nummer = [&basis](int k) { return basis + u"%1"_s.arg(k, 3, 10, QChar(u'0')); };
    for (qsizetype i = 0; i < r.namen.size(); ++i)
        pruefe(r.namen.at(i) == nummer(int(i) + 1) && liste.contains(r.namen.at(i)), "series out of order", fragment);
    int hoechste = 0;
    for (const QString &n : liste) {
        if (n.size() == name.size() && n.startsWith(basis))
            hoechste = std::max(hoechste, splitter::fragmentNummer(n));
    }
    if (r.fehlt.isEmpty()) {
        pruefe(r.namen.size() == hoechste, "series misses a fragment of the list", fragment);
    } else {
        pruefe(r.namen.isEmpty() && !liste.contains(r.fehlt), "a present fragment named as missing", fragment);
        const int k = splitter::fragmentNummer(r.fehlt);
        pruefe(r.fehlt == nummer(k) && k >= 1 && k < hoechste, "the missing fragment is no hole", fragment);
        for (int j = 1; j < k; ++j)
            pruefe(liste.contains(nummer(j)), "not the first missing fragment", fragment);
    }
}

// Fragments named after `quelle` belong to it and form its series.
void fragmentNamenPruefen(const QString &quelle, int anzahl)
{
    QStringList liste;
    for (int k = 1; k <= anzahl; ++k) {
        const QString name = splitter::Nurdatei(splitter::fragmentPfad(quelle, k));
        pruefe(splitter::istEigenesFragment(name, quelle) && splitter::gehoertZu(name, quelle)
                   && splitter::fragmentNummer(name) == k,
               "a fragment does not belong to its source", quelle);
        liste << name;
    }
    // A source is a file: its name is not empty.
    if (anzahl == 0 || DateiName(quelle).isEmpty())
        return;
    const splitter::FragmentReihe r = splitter::fragmentReihe(liste, splitter::fragmentPfad(quelle, 1));
    pruefe(r.istFragment && r.fehlt.isEmpty() && r.namen == liste, "the complete series was not found", quelle);
}

void zahlenPruefen(qint64 n, const QString &text)
{
    double wert = 0;
    if (splitter::zahlLesen(text, &wert))
        pruefe(std::isfinite(wert), "zahlLesen gave no number", text);
    const QString z = splitter::zahl(n);
    pruefe((n == 0) == z.isEmpty(), "zahl", QString::number(n));
    if (n != 0) {
        pruefe(splitter::zahlLesen(z, &wert) && wert == double(n), "zahlLesen does not read what zahl wrote", z);
    }
    const qint64 kb = splitter::kByte(n);
    pruefe(kb == (n <= 0 ? 0 : n / 1024 + (n % 1024 != 0)), "kByte is not the rounded-up KiB", QString::number(n));
    pruefe(splitter::groesse(n).endsWith(u" KB"_s), "groesse", QString::number(n));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    qint64 n = 0;
    if (size >= sizeof n) {
        std::memcpy(&n, data, sizeof n);
        data += sizeof n;
        size -= sizeof n;
    }
    const QString alles = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList zeilen = alles.split(u'\n');
    const QString erste = zeilen.value(0);
    const QString zweite = zeilen.value(1);
    const QStringList liste = zeilen.mid(1);

    for (const QString &z : zeilen) {
        sichererPfadPruefen(z);
        speicherNamePruefen(z);
        teilePruefen(z);
    }
    musterPruefen(erste, zweite);
    reihePruefen(liste, erste);
    fragmentNamenPruefen(erste, int(quint64(n) % 12));
    zahlenPruefen(n, erste);
    return 0;
}
