#include "altpacker.h"

#include <algorithm>
#include <numeric>
#include <queue>
#include <unordered_map>
#include <vector>

namespace altpacker {

void BitSchreiber::bits(quint32 wert, int anzahl)
{
    for (int i = 0; i < anzahl; ++i) {
        m_akku |= ((wert >> i) & 1u) << m_n;
        if (++m_n == 8) {
            m_daten += char(m_akku);
            m_akku = 0;
            m_n = 0;
        }
    }
}

QByteArray shrink(const QByteArray &daten, int leerenNach, ShrinkBericht *bericht)
{
    constexpr int kCodes = 8192;
    std::vector<int> eltern(kCodes, -1); // -1: free
    std::vector<uchar> wert(kCodes);
    std::unordered_map<quint32, int> kinder;
    const auto schluessel = [](int p, uchar b) { return quint32(p) << 8 | b; };
    const auto frei = [&](int c) { return c > 256 && eltern[size_t(c)] < 0; };
    int naechster = 257;
    const auto naechsterFreier = [&](int ab) {
        naechster = ab;
        while (naechster < kCodes && !frei(naechster))
            ++naechster;
    };
    BitSchreiber aus;
    ShrinkBericht b;
    const auto schreibe = [&](int c) {
        while (c >= (1 << b.breite)) {
            aus.bits(256, b.breite);
            aus.bits(1, b.breite);
            ++b.breite;
        }
        aus.bits(quint32(c), b.breite);
    };

    const qsizetype n = daten.size();
    qsizetype pos = 0;
    int vorher = -1;
    qsizetype vorherLaenge = 0;
    int codes = 0;
    while (pos < n) {
        int code = uchar(daten[pos]);
        qsizetype laenge = 1;
        for (; pos + laenge < n; ++laenge) {
            const auto it = kinder.find(schluessel(code, uchar(daten[pos + laenge])));
            if (it == kinder.end())
                break;
            code = it->second;
        }
        // The code being defined: the previous string and its own first byte again.
        const qsizetype vor = pos - vorherLaenge;
        if (vorher >= 0 && naechster < kCodes && vorherLaenge + 1 > laenge && pos + vorherLaenge < n
            && daten.mid(pos, vorherLaenge) == daten.mid(vor, vorherLaenge) && daten[pos + vorherLaenge] == daten[vor]) {
            code = naechster;
            laenge = vorherLaenge + 1;
            ++b.vorgriffe;
        }
        schreibe(code);
        if (vorher >= 0 && naechster < kCodes) {
            b.waisen += frei(vorher);
            const int neu = naechster;
            eltern[size_t(neu)] = vorher;
            wert[size_t(neu)] = uchar(daten[pos]);
            kinder.try_emplace(schluessel(vorher, uchar(daten[pos])), neu);
            naechsterFreier(neu + 1);
        }
        vorher = code;
        vorherLaenge = laenge;
        pos += laenge;
        ++codes;
        if (pos < n && (naechster == kCodes || codes == leerenNach)) {
            aus.bits(256, b.breite);
            aus.bits(2, b.breite);
            ++b.leerungen;
            std::vector<bool> hatKind(kCodes);
            for (int c = 257; c < kCodes; ++c)
                if (!frei(c))
                    hatKind[size_t(eltern[size_t(c)])] = true;
            for (int c = 257; c < kCodes; ++c) {
                if (frei(c) || hatKind[size_t(c)])
                    continue;
                const auto it = kinder.find(schluessel(eltern[size_t(c)], wert[size_t(c)]));
                if (it != kinder.end() && it->second == c)
                    kinder.erase(it);
                eltern[size_t(c)] = -1;
            }
            naechsterFreier(257);
        }
    }
    if (bericht)
        *bericht = b;
    return aus.fertig();
}

namespace {

// Code lengths of 1 to 16 bits for every symbol (Huffman over the counts, flattened until short enough).
std::vector<int> codeLaengen(std::vector<quint64> haeufig)
{
    for (;;) {
        const size_t n = haeufig.size();
        std::vector<int> oben(2 * n, -1);
        using Knoten = std::pair<quint64, int>;
        std::priority_queue<Knoten, std::vector<Knoten>, std::greater<>> q;
        for (size_t i = 0; i < n; ++i)
            q.emplace(haeufig[i] + 1, int(i));
        int frei = int(n);
        while (q.size() > 1) {
            const Knoten a = q.top();
            q.pop();
            const Knoten b = q.top();
            q.pop();
            oben[size_t(a.second)] = oben[size_t(b.second)] = frei;
            q.emplace(a.first + b.first, frei++);
        }
        std::vector<int> laengen(n);
        for (size_t i = 0; i < n; ++i)
            for (int k = oben[i]; k >= 0; k = oben[size_t(k)])
                ++laengen[i];
        if (*std::max_element(laengen.begin(), laengen.end()) <= 16)
            return laengen;
        for (quint64 &h : haeufig)
            h /= 2;
    }
}

// The codes the way PKWARE describes them: sorted by length (stable), handed out from the
// longest, each 16 bits wide with the code in its top bits.
std::vector<quint32> sfCodes(const std::vector<int> &laengen)
{
    std::vector<int> ordnung(laengen.size());
    std::iota(ordnung.begin(), ordnung.end(), 0);
    std::stable_sort(ordnung.begin(), ordnung.end(), [&](int a, int b) { return laengen[size_t(a)] < laengen[size_t(b)]; });
    std::vector<quint32> codes(laengen.size());
    quint32 code = 0;
    quint32 schritt = 0;
    int letzte = 0;
    for (size_t i = ordnung.size(); i-- > 0;) {
        code += schritt;
        const int l = laengen[size_t(ordnung[i])];
        if (l != letzte) {
            letzte = l;
            schritt = 1u << (16 - l);
        }
        codes[size_t(ordnung[i])] = code;
    }
    return codes;
}

// The tree as sent: a count byte, then runs of equal lengths of up to 16 symbols.
QByteArray baumBytes(const std::vector<int> &laengen)
{
    QByteArray b;
    for (size_t i = 0; i < laengen.size();) {
        size_t j = i;
        while (j < laengen.size() && j - i < 16 && laengen[j] == laengen[i])
            ++j;
        b += char(((j - i - 1) << 4) | size_t(laengen[i] - 1));
        i = j;
    }
    return char(b.size() - 1) + b;
}

struct Baum {
    std::vector<int> laengen;
    std::vector<quint32> codes;
    explicit Baum(const std::vector<quint64> &haeufig)
        : laengen(codeLaengen(haeufig))
        , codes(sfCodes(laengen))
    {
    }
    // The code's first bit is its top bit.
    void schreibe(BitSchreiber &aus, int symbol) const
    {
        const int l = laengen[size_t(symbol)];
        const quint32 c = codes[size_t(symbol)] >> (16 - l);
        for (int i = l - 1; i >= 0; --i)
            aus.bits((c >> i) & 1u, 1);
    }
};

} // namespace

QByteArray implode(const QByteArray &daten, quint16 flags, int nullenVorn, ImplodeBericht *bericht)
{
    const bool achtK = flags & 0x02;
    const bool literalBaum = flags & 0x04;
    const int mml = literalBaum ? 3 : 2;
    const int unten = achtK ? 7 : 6;
    const int fenster = achtK ? 8192 : 4096;
    const int maxLaenge = mml + 63 + 255;

    struct Stueck {
        int literal = -1;
        int laenge = 0;
        int abstand = 0;
    };
    std::vector<Stueck> stuecke;
    const qsizetype n = daten.size();
    qsizetype pos = 0;
    if (nullenVorn > 0) {
        stuecke.push_back({-1, nullenVorn, nullenVorn + 100});
        pos = nullenVorn;
    }
    std::unordered_map<quint32, std::vector<qsizetype>> ketten; // two bytes → where they occur
    const auto schluessel = [&](qsizetype p) { return quint32(uchar(daten[p])) << 8 | uchar(daten[p + 1]); };
    for (qsizetype p = 0; p < pos && p + 1 < n; ++p)
        ketten[schluessel(p)].push_back(p);
    while (pos < n) {
        int besteLaenge = 0;
        int besterAbstand = 0;
        if (pos + 1 < n) {
            std::vector<qsizetype> &k = ketten[schluessel(pos)];
            for (auto it = k.rbegin(); it != k.rend() && it - k.rbegin() < 48; ++it) {
                if (pos - *it > fenster)
                    break;
                int l = 0;
                while (l < maxLaenge && pos + l < n && daten[*it + l] == daten[pos + l])
                    ++l;
                if (l > besteLaenge) {
                    besteLaenge = l;
                    besterAbstand = int(pos - *it);
                }
            }
        }
        const int schritt = besteLaenge >= mml ? besteLaenge : 1;
        stuecke.push_back(besteLaenge >= mml ? Stueck{-1, besteLaenge, besterAbstand} : Stueck{uchar(daten[pos]), 0, 0});
        for (int i = 0; i < schritt; ++i, ++pos)
            if (pos + 1 < n)
                ketten[schluessel(pos)].push_back(pos);
    }

    std::vector<quint64> hLit(256), hLaenge(64), hAbstand(64);
    ImplodeBericht b;
    for (const Stueck &s : stuecke) {
        if (s.literal >= 0) {
            ++hLit[size_t(s.literal)];
            continue;
        }
        ++hLaenge[size_t(std::min(s.laenge - mml, 63))];
        ++hAbstand[size_t((s.abstand - 1) >> unten)];
        b.laengsterTreffer = std::max(b.laengsterTreffer, s.laenge);
        b.weitesterAbstand = std::max(b.weitesterAbstand, s.abstand);
    }
    const Baum lit(hLit), laenge(hLaenge), abstand(hAbstand);
    for (const Baum *t : {&lit, &laenge, &abstand}) {
        const auto [k, l] = std::minmax_element(t->laengen.begin(), t->laengen.end());
        b.kuerzesterCode = std::min(b.kuerzesterCode, *k);
        b.laengsterCode = std::max(b.laengsterCode, *l);
    }
    QByteArray kopf = (literalBaum ? baumBytes(lit.laengen) : QByteArray()) + baumBytes(laenge.laengen)
                    + baumBytes(abstand.laengen);
    BitSchreiber aus;
    for (const Stueck &s : stuecke) {
        if (s.literal >= 0) {
            aus.bits(1, 1);
            if (literalBaum)
                lit.schreibe(aus, s.literal);
            else
                aus.bits(quint32(s.literal), 8);
            continue;
        }
        aus.bits(0, 1);
        const int d = s.abstand - 1;
        aus.bits(quint32(d) & ((1u << unten) - 1), unten);
        abstand.schreibe(aus, d >> unten);
        const int l = s.laenge - mml;
        laenge.schreibe(aus, std::min(l, 63));
        if (l >= 63)
            aus.bits(quint32(l - 63), 8);
    }
    if (bericht)
        *bericht = b;
    return kopf + aus.fertig();
}

} // namespace altpacker
