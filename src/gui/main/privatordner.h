#pragma once
// Entries looked at or dragged out of the list are extracted into a private folder of the
// program, which goes when the program ends; the desktop opens them with its default application.

#include <QString>

#include <functional>

class QUrl;

namespace kasto {

// A new, empty folder (owner only) inside the program's private temporary folder; "" when none
// can be made.
QString neuerPrivaterOrdner();

// Hands a file to the desktop's default application. False when the desktop refused.
bool mitDesktopOeffnen(const QUrl &url);
using DesktopOeffner = std::function<bool(const QUrl &url)>;
void setDesktopOeffner(DesktopOeffner oeffner); // empty: QDesktopServices again

} // namespace kasto
