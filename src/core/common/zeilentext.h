#pragma once
// The texts of an entry row, shared by the main window's list and `kasto-cli list`. The leading
// blanks make the text order of sizes and ratios their numeric order.

#include <QString>

namespace kasto {

// "dd.mm.yyyy  hh:mm"; a two-digit year from 80 on is 19xx, below it 20xx.
QString datumText(int day, int month, int year, int hour, int minute);
// Right-justified to 10 characters; a longer number in full.
QString groesseText(qint64 size);
// Right-justified to 3 characters, then "%".
QString ratioText(int ratio);

} // namespace kasto
