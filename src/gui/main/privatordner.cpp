#include "gui/main/privatordner.h"

#include <QDesktopServices>
#include <QDir>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

using namespace Qt::StringLiterals;

namespace kasto {

namespace {

DesktopOeffner &oeffner()
{
    static DesktopOeffner o;
    return o;
}

// Made at its first use; removed with everything in it when the program ends.
QTemporaryDir *privaterOrdner()
{
    static const std::unique_ptr<QTemporaryDir> ordner = [] {
        auto d = std::make_unique<QTemporaryDir>(QDir::tempPath() + u"/kasto-XXXXXX"_s);
        return d->isValid() ? std::move(d) : nullptr;
    }();
    return ordner.get();
}

} // namespace

QString neuerPrivaterOrdner()
{
    QTemporaryDir *basis = privaterOrdner();
    if (!basis)
        return {};
    // Each use its own folder: a file still open in a viewer is never overwritten or asked about.
    QTemporaryDir neu(basis->filePath(u"XXXXXX"_s));
    if (!neu.isValid())
        return {};
    neu.setAutoRemove(false);
    return neu.path();
}

bool mitDesktopOeffnen(const QUrl &url)
{
    return oeffner() ? oeffner()(url) : QDesktopServices::openUrl(url);
}

void setDesktopOeffner(DesktopOeffner o)
{
    oeffner() = std::move(o);
}

} // namespace kasto
