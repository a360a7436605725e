#pragma once
// Why a file operation failed, in German, from the system's error number. Every writer and
// reader of files names its cause through this one table, so a full disk reads the same in
// every window and in kasto-cli.

#include <QString>

class QFile;

namespace kasto {

// The cause as a phrase that begins with a capital ("Kein Platz mehr auf dem Datenträger").
// 0 (no error number known) gives a general "Schreib- oder Lesefehler".
QString systemFehlerText(int fehlernummer);

// Opens `datei` (by its fileName) for reading. False when it cannot be opened, with the cause in
// `fehlernummer`: QFile itself keeps only an English text.
bool oeffneZumLesen(QFile &datei, int *fehlernummer);

} // namespace kasto
