#pragma once

#include <QCoro/QCoroTask>
#include <QEventLoop>

#include <exception>
#include <optional>

namespace fennick::test {

namespace detail {
struct Waiting
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
};

template<typename T>
QCoro::Task<> runTo(QCoro::Task<T> task, Waiting &waiting, std::optional<T> &result)
{
    try {
        result.emplace(co_await task);
    } catch (...) {
        waiting.error = std::current_exception();
    }
    waiting.done = true;
    waiting.loop.quit();
}

inline QCoro::Task<> runTo(QCoro::Task<> task, Waiting &waiting)
{
    try {
        co_await task;
    } catch (...) {
        waiting.error = std::current_exception();
    }
    waiting.done = true;
    waiting.loop.quit();
}
} // namespace detail

// Runs a task to its end in a nested event loop and hands back its result or
// rethrows its exception (QCoro::waitFor never returns when a task throws).
template<typename T>
T await(QCoro::Task<T> &&task)
{
    detail::Waiting waiting;
    std::optional<T> result;
    auto runner = detail::runTo(std::move(task), waiting, result);
    if (!waiting.done)
        waiting.loop.exec();
    if (waiting.error)
        std::rethrow_exception(waiting.error);
    return std::move(*result);
}

inline void await(QCoro::Task<> &&task)
{
    detail::Waiting waiting;
    auto runner = detail::runTo(std::move(task), waiting);
    if (!waiting.done)
        waiting.loop.exec();
    if (waiting.error)
        std::rethrow_exception(waiting.error);
}

} // namespace fennick::test
