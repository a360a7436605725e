#include "zipformat/zipformat.h"

#include <algorithm>


namespace kasto::zipformat {

namespace {

constexpr uint32_t kVoll32 = 0xFFFFFFFF;
constexpr uint16_t kExtraZip64 = 0x0001;
constexpr uint16_t kExtraAes = 0x9901;

// The 64-bit values stand in the order of the header, one for each field whose 32-bit value is full.
void zip64Anwenden(ZentralDaten &z, Bytes d)
{
    size_t o = 0;
    for (uint64_t *feld : {&z.groesse, &z.kompGroesse, &z.lokalOffset}) {
        if (*feld == kVoll32 && o + 8 <= d.size()) {
            *feld = le64(d.data() + o);
            o += 8;
        }
    }
}

void aesAnwenden(ZentralDaten &z, Bytes d)
{
    if (d.size() < 7)
        return;
    z.aesVersion = le16(d.data());
    z.aesStaerke = d[4];
    z.aesMethode = le16(d.data() + 5);
}

// A field that claims more than is left ends the walk; what came before it counts.
void extraAnwenden(ZentralDaten &z, Bytes x)
{
    for (size_t k = 0; k + 4 <= x.size();) {
        const uint16_t id = le16(x.data() + k);
        const uint16_t len = le16(x.data() + k + 2);
        if (k + 4 + len > x.size())
            break;
        const Bytes d = x.subspan(k + 4, len);
        if (id == kExtraZip64)
            zip64Anwenden(z, d);
        else if (id == kExtraAes)
            aesAnwenden(z, d);
        k += 4 + len;
    }
}

// Flags to uncompressed size stand in the same order in the local and the central header.
template <class Kopf>
void gemeinsamLesen(Kopf &k, const uint8_t *p)
{
    k.flags = le16(p);
    k.methode = le16(p + 2);
    k.dosZeit = le16(p + 4);
    k.dosDatum = le16(p + 6);
    k.crc = le32(p + 8);
    k.kompGroesse = le32(p + 12);
    k.groesse = le32(p + 16);
}

// Whether a record with this signature and fixed part starts `bytes`.
Fehler kopfPruefen(Bytes bytes, size_t laenge, uint32_t signatur)
{
    if (bytes.size() < laenge)
        return Fehler::Abgeschnitten;
    return le32(bytes.data()) == signatur ? Fehler::Keiner : Fehler::Signatur;
}

} // namespace

std::optional<size_t> endeKandidat(Bytes ende, size_t ab)
{
    const size_t n = ende.size();
    for (size_t i = ab; n >= kEndeLaenge && i <= n - kEndeLaenge; ++i) {
        const uint8_t *p = ende.data() + i;
        if (le32(p) == kSigEnde && le16(p + 20) <= n - kEndeLaenge - i)
            return i;
    }
    return std::nullopt;
}

EndeErgebnis endeLesen(Bytes ende, uint64_t dateiGroesse, size_t index)
{
    EndeErgebnis r;
    if (ende.size() > dateiGroesse || index > ende.size() || ende.size() - index < kEndeLaenge) {
        r.fehler = Fehler::BereichFalsch;
        return r;
    }
    const uint8_t *p = ende.data() + index;
    if (le32(p) != kSigEnde) {
        r.fehler = Fehler::Signatur;
        return r;
    }
    Ende &e = r.ende;
    e.position = dateiGroesse - ende.size() + index;
    e.endePosition = e.position;
    e.anzahl = le16(p + 10);
    e.cdGroesse = le32(p + 12);
    e.cdOffset = le32(p + 16);
    e.kommentarLaenge = le16(p + 20);

    // ZIP64: the locator sits right before the record, the ZIP64 end record right before that.
    constexpr size_t davor = kLocator64Laenge + kEnde64Laenge;
    if (e.position >= davor) {
        if (index < davor) {
            r.fehler = Fehler::BereichFalsch;
            return r;
        }
        const uint8_t *locator = p - kLocator64Laenge;
        const uint8_t *z64 = locator - kEnde64Laenge;
        if (le32(locator) == kSigLocator64 && le32(z64) == kSigEnde64) {
            e.zip64 = true;
            e.anzahl = le64(z64 + 32);
            e.cdGroesse = le64(z64 + 40);
            e.cdOffset = le64(z64 + 48);
            e.endePosition = e.position - davor;
        }
    }
    if (e.cdGroesse > e.endePosition || e.cdOffset > e.endePosition - e.cdGroesse) {
        r.fehler = Fehler::Beschaedigt;
        return r;
    }
    e.vorspann = e.endePosition - e.cdGroesse - e.cdOffset;
    r.fehler = Fehler::Keiner;
    return r;
}

namespace {

enum class Da : uint8_t { Ja, Nein, Unbekannt };

// Whether the central directory of `e` is where its record says. Prefers the offsets as stored
// (libzip's reading: an archive may have a gap in front of its end record); else the directory
// stands directly in front of the record, behind leading bytes.
bool verzeichnisPruefen(Ende &e, Bytes ende, uint64_t dateiGroesse, ZentralDa zentralDa, void *kontext)
{
    if (e.anzahl == 0 || e.cdGroesse == 0)
        return e.anzahl == 0 && e.cdGroesse == 0;
    // Every entry needs a header of at least the fixed length.
    if (e.anzahl > e.cdGroesse / kZentralLaenge)
        return false;
    const uint64_t spanAnfang = dateiGroesse - ende.size();
    const auto zentralAn = [&](uint64_t pos) {
        if (pos >= spanAnfang) {
            const uint64_t i = pos - spanAnfang;
            return i + 4 <= ende.size() && le32(ende.data() + i) == kSigZentral ? Da::Ja : Da::Nein;
        }
        if (!zentralDa)
            return Da::Unbekannt;
        return zentralDa(kontext, pos) ? Da::Ja : Da::Nein;
    };
    if (e.vorspann != 0 && zentralAn(e.cdOffset) == Da::Ja) {
        e.vorspann = 0;
        return true;
    }
    return zentralAn(e.vorspann + e.cdOffset) != Da::Nein;
}

} // namespace

EndeErgebnis endeFinden(Bytes ende, uint64_t dateiGroesse, ZentralDa zentralDa, void *kontext)
{
    EndeErgebnis gewaehlt;
    if (ende.size() > dateiGroesse) {
        gewaehlt.fehler = Fehler::BereichFalsch;
        return gewaehlt;
    }
    EndeErgebnis fehler;
    size_t kommentarEnde = 0; // in `ende`: where the comment of the chosen record ends
    for (std::optional<size_t> i = endeKandidat(ende, 0); i; i = endeKandidat(ende, *i + 1)) {
        // An archive hidden in the comment of another is not the archive.
        if (gewaehlt.fehler == Fehler::Keiner && *i < kommentarEnde)
            continue;
        EndeErgebnis r = endeLesen(ende, dateiGroesse, *i);
        if (r.fehler == Fehler::Keiner && !verzeichnisPruefen(r.ende, ende, dateiGroesse, zentralDa, kontext))
            r.fehler = Fehler::Beschaedigt;
        if (r.fehler != Fehler::Keiner) {
            fehler = r;
            continue;
        }
        gewaehlt = r;
        kommentarEnde = *i + kEndeLaenge + r.ende.kommentarLaenge;
    }
    return gewaehlt.fehler == Fehler::Keiner ? gewaehlt : fehler;
}

Zentral zentralLesen(Bytes bytes)
{
    Zentral z;
    z.fehler = kopfPruefen(bytes, kZentralLaenge, kSigZentral);
    if (z.fehler != Fehler::Keiner)
        return z;
    const uint8_t *p = bytes.data();
    const size_t nl = le16(p + 28);
    const size_t xl = le16(p + 30);
    const size_t kl = le16(p + 32);
    if (kZentralLaenge + nl + xl + kl > bytes.size()) {
        z.fehler = Fehler::Abgeschnitten;
        return z;
    }
    ZentralDaten &d = z.daten;
    d.erstelltMit = le16(p + 4);
    gemeinsamLesen(d, p + 8);
    d.externeAttribute = le32(p + 38);
    d.lokalOffset = le32(p + 42);
    z.name = bytes.subspan(kZentralLaenge, nl);
    z.extra = bytes.subspan(kZentralLaenge + nl, xl);
    z.kommentar = bytes.subspan(kZentralLaenge + nl + xl, kl);
    z.laenge = kZentralLaenge + nl + xl + kl;
    extraAnwenden(d, z.extra);
    return z;
}

Lokal lokalLesen(Bytes bytes)
{
    Lokal l;
    l.fehler = kopfPruefen(bytes, kLokalLaenge, kSigLokal);
    if (l.fehler != Fehler::Keiner)
        return l;
    const uint8_t *p = bytes.data();
    gemeinsamLesen(l, p + 6);
    l.nameLaenge = le16(p + 26);
    l.extraLaenge = le16(p + 28);
    return l;
}

Bereich datenBereich(const ZentralDaten &z, size_t eintrag)
{
    Bereich b{z.lokalOffset, UINT64_MAX, eintrag};
    const uint64_t laenge = z.kompGroesse + kLokalLaenge;
    if (laenge >= kLokalLaenge && b.anfang <= UINT64_MAX - laenge)
        b.ende = b.anfang + laenge;
    return b;
}

std::optional<Ueberlappung> ueberlappungFinden(std::span<Bereich> bereiche)
{
    std::sort(bereiche.begin(), bereiche.end(), [](const Bereich &a, const Bereich &b) {
        return a.anfang != b.anfang ? a.anfang < b.anfang : a.eintrag < b.eintrag;
    });
    // Sorted by start, a range overlaps an earlier one exactly when it starts before the furthest
    // end so far.
    const Bereich *weitester = nullptr;
    for (const Bereich &b : bereiche) {
        if (weitester && b.anfang < weitester->ende)
            return Ueberlappung{weitester->eintrag, b.eintrag};
        if (!weitester || b.ende > weitester->ende)
            weitester = &b;
    }
    return std::nullopt;
}

} // namespace kasto::zipformat
