#pragma once

#include "Clock.h"

#include <atomic>

namespace fennick {

// A clock that says what it is told; for tests and for reproducible renders.
class FixedClock final : public Clock
{
public:
    explicit FixedClock(std::chrono::system_clock::time_point at) : m_now(at.time_since_epoch().count()) {}

    std::chrono::system_clock::time_point now() const override
    {
        return std::chrono::system_clock::time_point(std::chrono::system_clock::duration(m_now.load()));
    }
    void set(std::chrono::system_clock::time_point at) { m_now = at.time_since_epoch().count(); }
    void advance(std::chrono::system_clock::duration by) { m_now += by.count(); }

private:
    std::atomic<std::chrono::system_clock::rep> m_now;
};

} // namespace fennick
