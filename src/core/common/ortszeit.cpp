#include "core/common/ortszeit.h"

#include <QFileInfo>
#include <QtGlobal>

#include <ctime>

namespace kasto {

void ortszeitFesthalten()
{
#if defined(__GLIBC__)
    // glibc's default zone is this file; a TZ the user set stays untouched.
    const char *standard = "/etc/localtime";
    if (qEnvironmentVariableIsSet("TZ") || !QFileInfo::exists(QString::fromLatin1(standard)))
        return;
    qputenv("TZ", QByteArray(":") + standard);
    tzset();
#endif
}

} // namespace kasto
