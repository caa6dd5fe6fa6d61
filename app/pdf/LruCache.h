#pragma once

#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace fennick {

// A small thread-safe cache of immutable values, keyed by content and bounded
// by entry count, and optionally by the bytes its entries hold; the least
// recently used entry goes first. Values are handed out as shared pointers,
// so an evicted value lives on while someone uses it.
template<typename Key, typename Value, typename Hash = std::hash<Key>>
class LruCache
{
public:
    // About how many bytes an entry holds.
    using Cost = std::size_t (*)(const Key &, const Value &);

    explicit LruCache(std::size_t capacity) : m_capacity(capacity) {}
    // Also keeps the entries' costs within `budget` (the newest entry stays
    // whatever it costs): entries of long texts are a hundred times those
    // of the short ones most pages hold.
    LruCache(std::size_t capacity, std::size_t budget, Cost cost) : m_capacity(capacity), m_budget(budget), m_cost(cost)
    {}

    std::shared_ptr<const Value> find(const Key &key)
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_index.find(key);
        if (found == m_index.end())
            return nullptr;
        m_order.splice(m_order.begin(), m_order, found->second);
        return found->second->value;
    }

    std::shared_ptr<const Value> insert(const Key &key, std::shared_ptr<const Value> value)
    {
        const std::size_t cost = m_cost ? m_cost(key, *value) : 0;
        std::lock_guard lock(m_mutex);
        const auto found = m_index.find(key);
        if (found != m_index.end()) {
            m_order.splice(m_order.begin(), m_order, found->second);
            return found->second->value; // another thread got there first: share its value
        }
        m_order.push_front(Entry{key, std::move(value), cost});
        m_index.emplace(key, m_order.begin());
        m_total += cost;
        while (m_order.size() > 1 && (m_order.size() > m_capacity || (m_cost && m_total > m_budget))) {
            m_total -= m_order.back().cost;
            m_index.erase(m_order.back().key);
            m_order.pop_back();
        }
        return m_order.front().value;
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
        m_total = 0;
    }

    std::size_t size() const
    {
        std::lock_guard lock(m_mutex);
        return m_order.size();
    }

private:
    struct Entry
    {
        Key key;
        std::shared_ptr<const Value> value;
        std::size_t cost;
    };
    std::size_t m_capacity;
    std::size_t m_budget = 0;
    Cost m_cost = nullptr;
    std::size_t m_total = 0;
    mutable std::mutex m_mutex;
    std::list<Entry> m_order;
    std::unordered_map<Key, typename std::list<Entry>::iterator, Hash> m_index;
};

} // namespace fennick
