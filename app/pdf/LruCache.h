#pragma once

#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace fennick {

// A small thread-safe cache of immutable values, keyed by content and bounded
// by entry count; the least recently used entry goes first. Values are handed
// out as shared pointers, so an evicted value lives on while someone uses it.
template<typename Key, typename Value, typename Hash = std::hash<Key>>
class LruCache
{
public:
    explicit LruCache(std::size_t capacity) : m_capacity(capacity) {}

    std::shared_ptr<const Value> find(const Key &key)
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_index.find(key);
        if (found == m_index.end())
            return nullptr;
        m_order.splice(m_order.begin(), m_order, found->second);
        return found->second->second;
    }

    std::shared_ptr<const Value> insert(const Key &key, std::shared_ptr<const Value> value)
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_index.find(key);
        if (found != m_index.end()) {
            m_order.splice(m_order.begin(), m_order, found->second);
            return found->second->second; // another thread got there first: share its value
        }
        m_order.emplace_front(key, std::move(value));
        m_index.emplace(key, m_order.begin());
        if (m_order.size() > m_capacity) {
            m_index.erase(m_order.back().first);
            m_order.pop_back();
        }
        return m_order.front().second;
    }

    // The cached value, or the one `make` builds (outside the lock, so slow
    // work on one key never blocks lookups of others).
    template<typename Make>
    std::shared_ptr<const Value> get(const Key &key, Make &&make)
    {
        if (auto value = find(key))
            return value;
        return insert(key, make());
    }

    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_index.clear();
        m_order.clear();
    }

    std::size_t size() const
    {
        std::lock_guard lock(m_mutex);
        return m_order.size();
    }

private:
    using Entry = std::pair<Key, std::shared_ptr<const Value>>;
    std::size_t m_capacity;
    mutable std::mutex m_mutex;
    std::list<Entry> m_order;
    std::unordered_map<Key, typename std::list<Entry>::iterator, Hash> m_index;
};

} // namespace fennick
