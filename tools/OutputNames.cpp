/*
 * Settles names strictly by input index under one mutex, so thread timing does not change them.
 */
#include "OutputNames.h"

namespace fennick {

void OutputNames::waitForEarlier(std::unique_lock<std::mutex> &lock, std::size_t index)
{
    m_changed.wait(lock, [&] { return m_settledPrefix >= index; });
}

void OutputNames::settle(std::size_t index)
{
    m_settled[index] = true;
    // With 0 and 2 settled the prefix is 1; settling 1 moves it to 3.
    while (m_settledPrefix < m_settled.size() && m_settled[m_settledPrefix])
        ++m_settledPrefix;
    m_changed.notify_all();
}

std::string OutputNames::claim(std::size_t index, const std::string &wanted)
{
    std::unique_lock lock(m_mutex);
    waitForEarlier(lock, index);
    std::string name = wanted;
    const std::string stem = wanted.size() > 4 ? wanted.substr(0, wanted.size() - 4) : wanted;
    // A failed insert means the name is taken: three "A.pdf" become A.pdf, A-2.pdf and A-3.pdf.
    for (int n = 2; !m_taken.insert(name).second; ++n)
        name = stem + "-" + std::to_string(n) + ".pdf";
    settle(index);
    return name;
}

void OutputNames::giveUp(std::size_t index)
{
    std::lock_guard lock(m_mutex);
    settle(index);
}

} // namespace fennick
