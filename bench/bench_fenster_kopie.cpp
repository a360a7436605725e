// One copy of the splitter or SFX window, run in the real window (offscreen) as a click would,
// so that hyperfine can set it beside kasto-cli doing the same work:
//   bench_fenster_kopie sfx ZIP ZIEL | unsfx SFX ZIEL | split DATEI KB | join ERSTES_FRAGMENT ZIEL | crc32 DATEI
// Answers the file dialogs with the paths given; a message box ends it with exit code 1 (an error)
// unless it is the checksum's, whose text goes to stdout.
#include "gui/common/stddialoge.h"
#include "gui/common/ui.h"
#include "gui/sfx/frmsfx.h"
#include "gui/splitter/frmsplitter.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTextStream>
#include <QToolButton>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const QString was = args.value(1);
    if (args.size() < 3) {
        QTextStream(stderr) << "Aufruf: bench_fenster_kopie sfx|unsfx|split|join|crc32 DATEI [ZIEL|KB]\n";
        return 2;
    }
    const QString datei = QFileInfo(args.at(2)).absoluteFilePath();
    QStringList antworten;
    if (was == u"join"_s)
        antworten << datei;
    if (args.size() > 3 && was != u"split"_s)
        antworten << QFileInfo(args.at(3)).absoluteFilePath();
    if (was == u"crc32"_s)
        antworten << datei;
    kasto::setPlattformDateiDialog([&antworten](const kasto::DateiDialogAnfrage &) {
        return antworten.isEmpty() ? QString() : antworten.takeFirst();
    });
    int rc = 0;
    kasto::ui::setMsgBoxHandler([&](QWidget *, const QString &text, kasto::ui::Buttons, kasto::ui::Icon icon,
                                    const QString &) {
        QTextStream(icon == kasto::ui::Icon::Information ? stdout : stderr) << text << '\n';
        if (icon != kasto::ui::Icon::Information)
            rc = 1;
        return kasto::ui::Answer::Ok;
    });

    if (was == u"sfx"_s || was == u"unsfx"_s) {
        frmSFX *w = frmSFX::zeigen(nullptr);
        const bool hin = was == u"sfx"_s;
        (hin ? w->txtAppendix : w->txtAppendix1)->setText(datei);
        (hin ? w->Command1 : w->Command2)->click();
        w->close();
    } else {
        frmSplitter *w = frmSplitter::zeigen();
        if (was == u"split"_s) {
            w->Combo1->setEditText(args.value(3));
            w->Text1->setText(datei);
            w->Command1->click();
        } else if (was == u"join"_s) {
            w->Command8->click();
            w->Command4->click();
        } else if (was == u"crc32"_s) {
            w->Command7->click();
        } else {
            return 2;
        }
        w->close();
    }
    return rc;
}
