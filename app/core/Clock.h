#pragma once

#include <chrono>

namespace fennick {

// Where "now" comes from. The program uses the system clock; tests hand in a
// FixedClock so that "today" and saved-at times are pinned.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual std::chrono::system_clock::time_point now() const = 0;

    static const Clock &system();
};

} // namespace fennick
