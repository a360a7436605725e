// The ZIP structure reader on arbitrary bytes, taken as a whole file: the end record search, the
// central directory walked header by header and the local header of each entry. Besides staying
// inside its span (ASan), every value it hands back must agree with the bytes it came from.

#include "zipformat/zipformat.h"

#include <cstdlib>
#include <cstring>

namespace zf = kasto::zipformat;

namespace {

void pruefe(bool bedingung)
{
    if (!bedingung)
        std::abort();
}

// Whether a central directory file header starts at `position` of the file in `kontext` (a
// zf::Bytes holding the whole file).
bool zentralBei(void *kontext, uint64_t position)
{
    const zf::Bytes datei = *static_cast<const zf::Bytes *>(kontext);
    return position <= datei.size() && zf::zentralLesen(datei.subspan(size_t(position))).fehler == zf::Fehler::Keiner;
}

// A span handed back lies inside the bytes it was read from.
void liegtIn(zf::Bytes teil, zf::Bytes ganz)
{
    pruefe(teil.empty() || (teil.data() >= ganz.data() && teil.data() + teil.size() <= ganz.data() + ganz.size()));
}

// The numbers of an end record that was accepted.
void endePruefen(const zf::Ende &e, uint64_t dateiGroesse)
{
    pruefe(e.position + zf::kEndeLaenge <= dateiGroesse);
    pruefe(e.endePosition <= e.position);
    pruefe(e.zip64 == (e.endePosition != e.position));
    if (e.zip64)
        pruefe(e.position - e.endePosition == zf::kLocator64Laenge + zf::kEnde64Laenge);
    // The central directory and the bytes in front of the ZIP data fill the file up to the record.
    // (With no leading bytes there may be a gap in front of the end record.)
    pruefe(e.cdGroesse <= e.endePosition && e.cdOffset <= e.endePosition - e.cdGroesse);
    if (e.vorspann != 0)
        pruefe(e.vorspann + e.cdOffset + e.cdGroesse == e.endePosition);
}

// The end record as the engine finds it: from the last endeBereich bytes of the file.
zf::EndeErgebnis endeSuchen(zf::Bytes datei)
{
    const uint64_t bereich = zf::endeBereich(datei.size());
    pruefe(bereich <= datei.size());
    const zf::Bytes ende = datei.last(size_t(bereich));
    zf::Bytes kontext = datei;
    return zf::endeFinden(ende, datei.size(), zentralBei, &kontext);
}

void lokalPruefen(zf::Bytes datei, uint64_t position)
{
    if (position > datei.size())
        return;
    const zf::Lokal l = zf::lokalLesen(datei.subspan(size_t(position)));
    if (datei.size() - position < zf::kLokalLaenge) {
        pruefe(l.fehler == zf::Fehler::Abgeschnitten);
        return;
    }
    const uint8_t *p = datei.data() + position;
    pruefe((l.fehler == zf::Fehler::Keiner) == (zf::le32(p) == zf::kSigLokal));
    if (l.fehler != zf::Fehler::Keiner)
        return;
    pruefe(l.methode == zf::le16(p + 8) && l.kompGroesse == zf::le32(p + 18) && l.groesse == zf::le32(p + 22));
    pruefe(l.datenAbstand() == zf::kLokalLaenge + zf::le16(p + 26) + zf::le16(p + 28));
}

// Walks the central directory the end record names, as far as its headers can be read.
void verzeichnisPruefen(zf::Bytes datei, const zf::Ende &e)
{
    uint64_t pos = e.vorspann + e.cdOffset;
    const uint64_t cdEnde = pos + e.cdGroesse;
    pruefe(cdEnde <= datei.size());
    for (uint64_t i = 0; i < e.anzahl && pos < cdEnde; ++i) {
        const zf::Bytes rest = datei.subspan(size_t(pos), size_t(cdEnde - pos));
        const zf::Zentral z = zf::zentralLesen(rest);
        zf::Bytes kontext = datei;
        pruefe((z.fehler == zf::Fehler::Keiner) <= zentralBei(&kontext, pos));
        if (z.fehler != zf::Fehler::Keiner)
            return;
        pruefe(z.laenge >= zf::kZentralLaenge && z.laenge <= rest.size());
        pruefe(z.laenge == zf::kZentralLaenge + z.name.size() + z.extra.size() + z.kommentar.size());
        liegtIn(z.name, rest);
        liegtIn(z.extra, rest);
        liegtIn(z.kommentar, rest);
        const uint8_t *p = rest.data();
        pruefe(z.name.size() == zf::le16(p + 28) && z.extra.size() == zf::le16(p + 30));
        pruefe(z.daten.methode == zf::le16(p + 10) && z.daten.crc == zf::le32(p + 16));
        // A 32-bit field that is not full is never replaced by a ZIP64 value.
        if (zf::le32(p + 24) != 0xFFFFFFFF)
            pruefe(z.daten.groesse == zf::le32(p + 24));
        if (zf::le32(p + 42) != 0xFFFFFFFF)
            pruefe(z.daten.lokalOffset == zf::le32(p + 42));
        if (z.daten.aesVersion != 0)
            pruefe(z.extra.size() >= 4 + 7);
        if (z.daten.lokalOffset <= UINT64_MAX - e.vorspann)
            lokalPruefen(datei, e.vorspann + z.daten.lokalOffset);
        pos += z.laenge;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const zf::Bytes datei(data, size);

    // Every candidate front to back, each read on its own.
    const zf::Bytes ende = datei.last(size_t(zf::endeBereich(size)));
    int kandidaten = 0;
    for (std::optional<size_t> k = zf::endeKandidat(ende, 0); k; k = zf::endeKandidat(ende, *k + 1)) {
        pruefe(*k + zf::kEndeLaenge <= ende.size());
        pruefe(zf::le32(ende.data() + *k) == zf::kSigEnde);
        pruefe(*k + zf::kEndeLaenge + zf::le16(ende.data() + *k + 20) <= ende.size());
        const zf::EndeErgebnis r = zf::endeLesen(ende, size, *k);
        if (r.fehler == zf::Fehler::Keiner) {
            endePruefen(r.ende, size);
            verzeichnisPruefen(datei, r.ende);
        }
        pruefe(++kandidaten <= 0x10000);
    }

    // The archive's own end, with the directory checked against the whole file: where entries
    // are said to be, a central header stands.
    const zf::EndeErgebnis r = endeSuchen(datei);
    if (r.fehler == zf::Fehler::Keiner) {
        endePruefen(r.ende, size);
        verzeichnisPruefen(datei, r.ende);
        const uint64_t cd = r.ende.vorspann + r.ende.cdOffset;
        pruefe(r.ende.anzahl == 0 || (cd + 4 <= size && zf::le32(datei.data() + cd) == zf::kSigZentral));
    }
    // A span longer than the file it claims to be the end of is refused.
    if (size > 0)
        pruefe(zf::endeFinden(datei, size - 1).fehler == zf::Fehler::BereichFalsch);

    // The header readers on the bytes themselves.
    zf::Bytes kontext = datei;
    const zf::Zentral z = zf::zentralLesen(datei);
    pruefe((z.fehler == zf::Fehler::Keiner) == zentralBei(&kontext, 0));
    if (z.fehler == zf::Fehler::Keiner)
        pruefe(z.laenge <= size);
    lokalPruefen(datei, 0);
    return 0;
}
