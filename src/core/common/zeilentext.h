#pragma once
// The texts of an entry row, shared by the main window's list and `kasto-cli list`. The leading
// blanks make the text order of sizes and ratios their numeric order; names lose their control
// characters.

#include <QString>

namespace kasto {

// "dd.mm.yyyy  hh:mm"; a two-digit year from 80 on is 19xx, below it 20xx.
QString datumText(int day, int month, int year, int hour, int minute);
// Right-justified to 10 characters; a longer number in full.
QString groesseText(qint64 size);
// Right-justified to 3 characters, then "%".
QString ratioText(int ratio);

// Control characters (U+0000 to U+001F, U+007F, U+0080 to U+009F) in a name.
bool istSteuerzeichen(QChar c);
bool hatSteuerzeichen(const QString &text);
// The text with each control character replaced by U+FFFD: a name from an archive shown or
// printed this way cannot carry terminal escape sequences or break a line.
QString ohneSteuerzeichen(const QString &text);

} // namespace kasto
