#include "IdleHelpers.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <thread>
#include <vector>

namespace fennick {

namespace {
class Helpers
{
public:
    Helpers()
    {
        // Three are enough for the faces of one page; more would only take
        // cores from other work.
        const unsigned cores = std::thread::hardware_concurrency();
        m_count = cores > 1 ? std::min(3u, cores - 1) : 0;
    }

    bool tryStart(std::function<void()> work)
    {
        std::lock_guard lock(m_mutex);
        if (m_idle == 0 && m_started == m_count)
            return false;
        if (m_idle == 0) {
            // Made when first wanted: a run that composes nothing cold never
            // starts one.
            ++m_started;
            std::thread([this] { serve(); }).detach();
        } else {
            --m_idle;
        }
        m_work.push_back(std::move(work));
        m_wake.notify_one();
        return true;
    }

private:
    void serve()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return !m_work.empty(); });
            std::function<void()> work = std::move(m_work.front());
            m_work.pop_front();
            lock.unlock();
            work();
            work = nullptr;
            lock.lock();
            ++m_idle;
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_work;
    unsigned m_count = 0;
    unsigned m_started = 0;
    unsigned m_idle = 0;
};
} // namespace

namespace {
std::atomic<bool> enabled{true};
} // namespace

bool IdleHelpers::tryStart(std::function<void()> work)
{
    if (!enabled.load(std::memory_order_relaxed))
        return false;
    // Never destroyed: helpers may still be waiting for work when the
    // program's statics go.
    static Helpers *const helpers = new Helpers;
    return helpers->tryStart(std::move(work));
}

void IdleHelpers::setEnabled(bool on)
{
    enabled.store(on, std::memory_order_relaxed);
}

} // namespace fennick
