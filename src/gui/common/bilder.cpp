#include "gui/common/bilder.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace kasto::gui {

QIcon bild(const QString &name)
{
    // The sizes resources/CMakeLists.txt renders; a button or header picks the one it shows.
    static constexpr int kGroessen[] = {15, 16, 24, 32, 48, 64};
    QIcon icon;
    for (const int g : kGroessen) {
        const QString datei = u":/%1_%2.png"_s.arg(name).arg(g);
        if (QFile::exists(datei))
            icon.addFile(datei, QSize(g, g));
    }
    return icon;
}

} // namespace kasto::gui
