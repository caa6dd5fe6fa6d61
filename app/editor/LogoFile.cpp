/*
 * Turns a path into the file's bytes or the reason there are none, in one blocking call. Checks on
 * the path come first, then one on the open descriptor, then a read loop that ends at end of file,
 * on an error or with a full buffer.
 */
#include "LogoFile.h"

#include "LogoNormalizer.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fennick {

LogoFile LogoFile::read(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return {};
    if (info.size() > maxLogoFileBytes)
        return {Outcome::tooLarge, {}};
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return {};
    struct stat status
    {};
    LogoFile file;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        // The extra byte lets a file that grew after the size check show up as over the limit in
        // applyLogo.
        QByteArray bytes(maxLogoFileBytes + 1, Qt::Uninitialized);
        qsizetype filled = 0;
        bool failed = false;
        while (filled < bytes.size()) {
            const ssize_t got = ::read(fd, bytes.data() + filled, std::size_t(bytes.size() - filled));
            // A signal interrupted the call before it delivered data, so the same read is
            // repeated.
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                failed = true;
                break;
            }
            if (got == 0)
                break;
            filled += got;
        }
        if (!failed) {
            bytes.truncate(filled);
            file = {Outcome::read, bytes};
        }
    }
    ::close(fd);
    return file;
}

} // namespace fennick
