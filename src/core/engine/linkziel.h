#pragma once
// Where a symbolic link from an archive would lead, worked out before it is made the way the
// system resolves it: part by part, through the links that are there already.

#include <QByteArray>

namespace kasto::engine {

enum class LinkUrteil {
    Innen,    // every step of the way and its end lie inside the target folder
    Draussen, // a ".." leaves the target folder
    Absolut,  // the text, or that of a link on the way, starts at "/"
    Unklar,   // ".." behind a part that does not exist yet (it may still become a link)
    Schleife, // more links in a row than the system follows
};

// The judgement for a link with the text `text` that is to be made at `rel` below `root`
// (native encoding, "/" between the parts). The folders of `rel` exist and are no links.
LinkUrteil linkZiel(const QByteArray &root, const QByteArray &rel, const QByteArray &text);

} // namespace kasto::engine
