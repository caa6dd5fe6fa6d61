#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace fennick {

// A few threads that take work from a composition while cores are idle: a
// cold composition subsets and deflates its fonts while it writes its pages.
// Work is handed over only when a helper is free at that moment, and whoever
// wants a result first runs it, so nothing waits on a busy helper (a batch
// that already keeps every core busy composes as if there were none).
class IdleHelpers
{
public:
    // Starts `work` on a free helper and returns true, or returns false at
    // once if none is free (or the machine has a single core).
    static bool tryStart(std::function<void()> work);
    // Off for a short-lived process: a new thread's first allocations fault
    // in more fresh pages than the work it would take is worth.
    static void setEnabled(bool enabled);
};

// A value computed by whichever comes first: a free helper, or the thread
// that calls get().
template<typename T>
class SharedWork
{
public:
    explicit SharedWork(std::function<T()> work) : m_state(std::make_shared<State>(std::move(work)))
    {
        IdleHelpers::tryStart([state = m_state] { state->runIfPending(); });
    }

    // The value, computed here if no helper has begun it; rethrows what the
    // work threw.
    T get()
    {
        m_state->runIfPending();
        std::unique_lock lock(m_state->mutex);
        m_state->finished.wait(lock, [&] { return m_state->done; });
        if (m_state->error)
            std::rethrow_exception(m_state->error);
        return *m_state->value;
    }

private:
    struct State
    {
        explicit State(std::function<T()> w) : work(std::move(w)) {}

        void runIfPending()
        {
            {
                std::lock_guard lock(mutex);
                if (started)
                    return;
                started = true;
            }
            std::optional<T> result;
            std::exception_ptr failure;
            try {
                result.emplace(work());
            } catch (...) {
                failure = std::current_exception();
            }
            {
                std::lock_guard lock(mutex);
                value = std::move(result);
                error = failure;
                done = true;
                work = nullptr;
            }
            finished.notify_all();
        }

        std::function<T()> work;
        std::mutex mutex;
        std::condition_variable finished;
        bool started = false;
        bool done = false;
        std::optional<T> value;
        std::exception_ptr error;
    };
    std::shared_ptr<State> m_state;
};

} // namespace fennick
