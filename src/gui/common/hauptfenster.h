#pragma once
// What the add-files window may do to the main window, and nothing more: write its caption and
// status text, switch on archive buttons, have it list the archive again, and own dialogs.

class QString;
class QWidget;

namespace kasto {

class Hauptfenster
{
public:
    // Archive buttons another window switches on.
    enum class Archivknoepfe {
        NeuesArchiv,   // a new archive was named: "Unzip", "Unzip (alles)", "Entfernen ", "Hinzufügen"
        MitEintraegen, // the listed archive has entries: "TestZip"
    };

    // The main window as owner of the windows it opens and of questions asked while they are hidden.
    virtual QWidget *fensterWidget() = 0;
    virtual void setCaption(const QString &caption) = 0;
    virtual void setStatusText(const QString &text) = 0;
    // Empties the entry list and points the listing at `archiv`, without reading it yet.
    virtual void archivZeigen(const QString &archiv) = 0;
    // Lists the archive of archivZeigen() into the list; returns the number of rows.
    virtual int archivAuflisten() = 0;
    virtual void archivknoepfeFreigeben(Archivknoepfe welche) = 0;

protected:
    ~Hauptfenster() = default;
};

} // namespace kasto
