/*
 * Moves one record out, leaving an empty one behind, or in, under one mutex.
 */
#include "WriterMemo.h"

#include <utility>

namespace fennick {

WriterMemo::Record WriterMemo::take()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_record, {});
}

void WriterMemo::keep(Record record)
{
    std::lock_guard lock(m_mutex);
    m_record = std::move(record);
}

} // namespace fennick
