/*
 * Decides from the environment and the file system alone, without connecting to a bus.
 */
#include "SessionBus.h"

#include <QByteArray>
#include <sys/stat.h>

namespace fennick {

bool sessionBusAvailable()
{
#ifdef _WIN32
    return false;
#else
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // A set address settles the answer; the socket below is then not looked at.
    if (!address.isEmpty())
        return address != "disabled:";
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return false;
    struct stat info
    {};
    return ::stat((runtime + "/bus").constData(), &info) == 0 && S_ISSOCK(info.st_mode);
#endif
}

} // namespace fennick
