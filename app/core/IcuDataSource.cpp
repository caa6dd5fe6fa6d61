/*
 * Holds one process-wide loader, which set() stores and ensure() runs.
 */
#include "IcuDataSource.h"

#include <atomic>
#include <stdexcept>

namespace fennick {

namespace {
std::atomic<IcuDataSource::Loader> source{nullptr};
} // namespace

void IcuDataSource::set(Loader loader)
{
    source.store(loader, std::memory_order_release);
}

void IcuDataSource::ensure()
{
    const Loader loader = source.load(std::memory_order_acquire);
    if (!loader)
        return;
    // Initialised once, while other threads wait; a stored failure throws again on later calls.
    static const std::string error = loader();
    if (!error.empty())
        throw std::runtime_error(error);
}

} // namespace fennick
