#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace fennick {

// Hands out the file names of a batch in input order, whatever order the
// workers get there in: when two documents would share a name, the later
// input's PDF gets "-2", "-3" before ".pdf". Input i waits until every
// earlier input has claimed its name or given it up; workers take inputs in
// order, so the wait is short and never circular.
class OutputNames
{
public:
    explicit OutputNames(std::size_t count) : m_settled(count, false) {}

    // The name for input `index`, which wanted `wanted` ("INV-0001.pdf").
    std::string claim(std::size_t index, const std::string &wanted);
    // Input `index` writes nothing (unreadable, invalid).
    void giveUp(std::size_t index);

private:
    void waitForEarlier(std::unique_lock<std::mutex> &lock, std::size_t index);
    void settle(std::size_t index);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<bool> m_settled;
    std::size_t m_settledPrefix = 0;
    std::set<std::string> m_taken;
};

} // namespace fennick
