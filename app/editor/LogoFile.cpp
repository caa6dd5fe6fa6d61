#include "LogoFile.h"

#include "LogoNormalizer.h"
#include "workspace/RegularFile.h"

namespace fennick {

LogoFile LogoFile::read(const QString &path)
{
    // The same reader as every other file from outside: never a FIFO or a
    // device, never blocked on one, one version of the file.
    RegularFile file = RegularFile::read(path, maxLogoFileBytes);
    switch (file.outcome) {
    case RegularFile::Outcome::read:
        return {Outcome::read, std::move(file.bytes)};
    case RegularFile::Outcome::tooLarge:
        return {Outcome::tooLarge, {}};
    case RegularFile::Outcome::missing:
    case RegularFile::Outcome::notRegular:
    case RegularFile::Outcome::unreadable:
    case RegularFile::Outcome::changing:
        break;
    }
    return {};
}

} // namespace fennick
