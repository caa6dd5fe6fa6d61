#pragma once

#include <QString>

#include <functional>

namespace fennick {

// "Show in folder": the file manager with the file selected where the desktop
// supports it (the FileManager1 interface of freedesktop.org, Explorer's
// /select), else the folder the file is in. Tests replace it; its outcome is
// never checked.
class FileReveal
{
public:
    static void show(const QString &path);
    static void setForTests(std::function<void(const QString &)> reveal);
};

} // namespace fennick
