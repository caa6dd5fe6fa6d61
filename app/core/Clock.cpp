/*
 * Hands out one shared clock, built on first use, that reads the system time at each call.
 */
#include "Clock.h"

namespace fennick {

namespace {
class SystemClock final : public Clock
{
public:
    std::chrono::system_clock::time_point now() const override { return std::chrono::system_clock::now(); }
};
} // namespace

const Clock &Clock::system()
{
    static const SystemClock clock;
    return clock;
}

} // namespace fennick
