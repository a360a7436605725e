#pragma once
// The button pictures and window icons of the resources, each with every size it was rendered at.

#include <QIcon>
#include <QString>

namespace kasto::gui {

// `name` as "icons/neu" or "splitter/info".
QIcon bild(const QString &name);

} // namespace kasto::gui
