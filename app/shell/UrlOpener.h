#pragma once

#include <QUrl>

#include <functional>

namespace fennick {

// Opens an address in the default external application (the web browser).
// Tests replace it; its outcome is never checked.
class UrlOpener
{
public:
    static void open(const QUrl &url);
    static void setForTests(std::function<void(const QUrl &)> opener);
};

} // namespace fennick
