/*
 * Builds the modal dialogs that answer the archive engine's questions. They ask for a password to
 * read an encrypted entry, for a password and method to encrypt, whether to unpack an entry that
 * grows suspiciously, and whether to replace an existing file. Each frage function makes its
 * dialog on the stack, runs it through ui::execModal and turns the outcome into the engine's
 * answer type. Only an accepted dialog fills in the answer; otherwise it stays as its type
 * constructs it, and the replace question returns Nein. Widgets carry object names, so findChild
 * can reach them by name.
 */
#include "gui/common/fragedialoge.h"

#include "core/common/pfad.h"
#include "core/common/zeilentext.h"
#include "gui/common/ui.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kasto {

LesePasswortDialog::LesePasswortDialog(QWidget *parent, const engine::LesePasswortFrage &frage)
    : QDialog(parent)
{
    setObjectName(u"LesePasswortDialog"_s);
    setWindowTitle(u"Passwort erforderlich"_s);
    auto *layout = new QVBoxLayout(this);
    // The entry name is shown as the engine passes it; only the archive goes through DateiName.
    auto *text = new QLabel(u"Der Eintrag „%1“ im Archiv „%2“ ist verschlüsselt.\nBitte das Passwort eingeben:"_s
                                .arg(frage.eintrag, DateiName(frage.archiv)),
                            this);
    text->setWordWrap(true);
    layout->addWidget(text);
    // A member, read by frageLesePasswort after the dialog has closed.
    Passwort = new QLineEdit(this);
    Passwort->setObjectName(u"Passwort"_s);
    Passwort->setEchoMode(QLineEdit::Password);
    layout->addWidget(Passwort);
    auto *buttons = new QDialogButtonBox(this);
    // The default button, so Enter accepts.
    buttons->addButton(u"OK"_s, QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(u"Abbrechen"_s, QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    setMinimumWidth(380);
}

SchreibPasswortDialog::SchreibPasswortDialog(QWidget *parent, const engine::SchreibPasswortFrage &frage)
    : QDialog(parent)
{
    setObjectName(u"SchreibPasswortDialog"_s);
    setWindowTitle(u"Passwort für das Archiv"_s);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(u"Die Dateien werden für „%1“ verschlüsselt."_s.arg(DateiName(frage.archiv)), this));
    layout->addWidget(new QLabel(u"Passwort:"_s, this));
    Passwort = new QLineEdit(this);
    Passwort->setObjectName(u"Passwort"_s);
    Passwort->setEchoMode(QLineEdit::Password);
    layout->addWidget(Passwort);
    layout->addWidget(new QLabel(u"Passwort wiederholen:"_s, this));
    Wiederholung = new QLineEdit(this);
    Wiederholung->setObjectName(u"Wiederholung"_s);
    Wiederholung->setEchoMode(QLineEdit::Password);
    layout->addWidget(Wiederholung);
    Aes = new QRadioButton(u"AES-256 (sicher; braucht ein aktuelles Entpackprogramm)"_s, this);
    Aes->setObjectName(u"Aes"_s);
    // AES is preselected. The two radio buttons share a parent and are therefore exclusive, so
    // ZipCrypto applies only when chosen.
    Aes->setChecked(true);
    ZipCrypto = new QRadioButton(u"ZipCrypto (öffnet überall, aber leicht zu knacken)"_s, this);
    ZipCrypto->setObjectName(u"ZipCrypto"_s);
    layout->addWidget(Aes);
    layout->addWidget(ZipCrypto);
    Hinweis = new QLabel(this);
    Hinweis->setObjectName(u"Hinweis"_s);
    layout->addWidget(Hinweis);
    auto *buttons = new QDialogButtonBox(this);
    Ok = buttons->addButton(u"OK"_s, QDialogButtonBox::AcceptRole);
    Ok->setDefault(true);
    buttons->addButton(u"Abbrechen"_s, QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Each keystroke in either field re-runs pruefen. The call after the connects sets the
    // starting state: OK disabled, with the hint to type a password.
    connect(Passwort, &QLineEdit::textChanged, this, &SchreibPasswortDialog::pruefen);
    connect(Wiederholung, &QLineEdit::textChanged, this, &SchreibPasswortDialog::pruefen);
    pruefen();
    setMinimumWidth(400);
}

// OK only for a password typed the same way twice.
void SchreibPasswortDialog::pruefen()
{
    const bool leer = Passwort->text().isEmpty();
    const bool gleich = Passwort->text() == Wiederholung->text();
    // An empty password takes precedence over a mismatch. With "abc" and "ab", OK is disabled and
    // the mismatch hint shows; with "abc" twice, OK is enabled and the hint is cleared.
    Ok->setEnabled(!leer && gleich);
    Hinweis->setText(leer ? u"Bitte ein Passwort eingeben."_s
                          : (gleich ? QString() : u"Die beiden Eingaben stimmen nicht überein."_s));
}

UeberschreibenDialog::UeberschreibenDialog(QWidget *parent, const QString &datei)
    : QDialog(parent)
{
    setObjectName(u"UeberschreibenDialog"_s);
    setWindowTitle(u"Datei ersetzen?"_s);
    auto *layout = new QVBoxLayout(this);
    auto *text = new QLabel(u"Die Datei „%1“ existiert bereits.\nSoll sie ersetzt werden?"_s
                                .arg(QDir::toNativeSeparators(datei)),
                            this);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto *buttons = new QDialogButtonBox(this);
    Ja = buttons->addButton(u"&Ja"_s, QDialogButtonBox::YesRole);
    Nein = buttons->addButton(u"&Nein"_s, QDialogButtonBox::NoRole);
    JaAlle = buttons->addButton(u"Ja, &alle"_s, QDialogButtonBox::YesRole);
    NeinKeine = buttons->addButton(u"Nein, &keine"_s, QDialogButtonBox::NoRole);
    // Nein is the default, so Enter keeps the file.
    Nein->setDefault(true);
    // Every button goes through answer, which stores the choice before accepting. A dialog closed
    // any other way is rejected, and frageUeberschreiben then does not read antwort.
    const auto answer = [this](engine::Ueberschreiben a) {
        antwort = a;
        accept();
    };
    connect(Ja, &QPushButton::clicked, this, [answer] { answer(engine::Ueberschreiben::Ja); });
    connect(Nein, &QPushButton::clicked, this, [answer] { answer(engine::Ueberschreiben::Nein); });
    connect(JaAlle, &QPushButton::clicked, this, [answer] { answer(engine::Ueberschreiben::JaAlle); });
    connect(NeinKeine, &QPushButton::clicked, this, [answer] { answer(engine::Ueberschreiben::NeinKeine); });
    layout->addWidget(buttons);
    setMinimumWidth(420);
}

engine::LesePasswortAntwort frageLesePasswort(QWidget *owner, const engine::LesePasswortFrage &frage)
{
    LesePasswortDialog d(owner, frage);
    engine::LesePasswortAntwort a;
    if (ui::execModal(&d) == QDialog::Accepted) {
        a.abbruch = false;
        // The dialog lives until return, so its field can be read after exec.
        a.passwort = d.Passwort->text();
    }
    return a;
}

engine::SchreibPasswortAntwort frageSchreibPasswort(QWidget *owner, const engine::SchreibPasswortFrage &frage)
{
    SchreibPasswortDialog d(owner, frage);
    engine::SchreibPasswortAntwort a;
    // The isEnabled check means an accepted dialog whose two fields are empty or differ still
    // yields no password.
    if (ui::execModal(&d) == QDialog::Accepted && d.Ok->isEnabled()) {
        a.abbruch = false;
        a.passwort = d.Passwort->text();
        // Aes256 unless the ZipCrypto button is checked.
        a.verfahren = d.ZipCrypto->isChecked() ? engine::Verschluesselung::ZipCrypto
                                               : engine::Verschluesselung::Aes256;
    }
    return a;
}

bool frageVerhaeltnis(QWidget *owner, const engine::VerhaeltnisFrage &frage)
{
    // Numbers are grouped the German way whatever the system locale: 1234567 shows as "1.234.567".
    const QLocale de(QLocale::German);
    const QString text = u"„%1“ würde aus %2 gepackten Bytes %3 Bytes machen, mehr als das 1000-fache. So wachsen "
                         u"gewöhnliche Dateien nicht; das Archiv könnte eine ZIP-Bombe sein, die den Datenträger "
                         u"füllt.\n\nTrotzdem entpacken?"_s.arg(ohneSteuerzeichen(frage.eintrag), de.toString(frage.gepackt),
                                                                de.toString(frage.groesse));
    // Any answer other than Yes, closing the box included, gives false.
    return ui::MsgBox(owner, text, ui::Buttons::YesNo, ui::Icon::Exclamation) == ui::Answer::Yes;
}

engine::Ueberschreiben frageUeberschreiben(QWidget *owner, const QString &datei)
{
    UeberschreibenDialog d(owner, datei);
    // Closing the dialog any other way keeps the file.
    if (ui::execModal(&d) != QDialog::Accepted)
        return engine::Ueberschreiben::Nein;
    return d.antwort;
}

} // namespace kasto
