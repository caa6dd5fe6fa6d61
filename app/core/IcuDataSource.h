#pragma once

#include <string>

namespace fennick {

// Where ICU finds its data. The program leaves that to ICU's shared
// libraries; fennick-render, which carries ICU's code, hands ICU the data
// itself, and only when a document first needs it: most documents (default
// formats, Latin text) never do, and mapping libicudata cost such a run 3 to
// 12 % of its time. Every use of ICU's data in the core calls ensure() first.
class IcuDataSource
{
public:
    // Makes ICU's data available; returns "" or what went wrong.
    using Loader = std::string (*)();
    // Before anything uses ICU, once.
    static void set(Loader loader);
    // Runs the loader on the first call from any thread; throws
    // std::runtime_error with the loader's message if it failed. Does
    // nothing when no loader was set.
    static void ensure();
};

} // namespace fennick
