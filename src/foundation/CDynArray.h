#pragma once
// The dynamic array of the core layers. Element access is clamped to the last element (callers check
// the count); growth that cannot be allocated is reported and leaves the array as it was.

#include <cstdint>
#include <cstddef>
#include <new>
#include <vector>

template <typename T>
class CDynArray
{
public:
    uint32_t GetCount() const { return static_cast<uint32_t>(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }

    bool SetSize(uint32_t n)
    {
        try {
            m_items.resize(n);
            if (m_items.capacity() > n) {
                m_items.shrink_to_fit();
            }
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }

    // Index of the new element, or -1 when the array could not grow.
    int Add(const T& element)
    {
        try {
            m_items.push_back(element);
            return static_cast<int>(m_items.size()) - 1;
        } catch (const std::bad_alloc&) {
            return -1;
        }
    }

    // The new count; the old count when the array could not grow.
    uint32_t Append(const CDynArray& other)
    {
        try {
            m_items.insert(m_items.end(), other.m_items.begin(), other.m_items.end());
        } catch (const std::bad_alloc&) {
        }
        return GetCount();
    }

    bool RemoveAt(uint32_t index)
    {
        if (index >= m_items.size()) {
            return false;
        }
        m_items.erase(m_items.begin() + index);
        return true;
    }

    // Element index, clamped to the last one; null for an empty array.
    T* GetAt(uint32_t index) { return m_items.empty() ? nullptr : &m_items[Clamp(index)]; }
    const T* GetAt(uint32_t index) const { return m_items.empty() ? nullptr : &m_items[Clamp(index)]; }
    T& operator[](uint32_t index) { return m_items[Clamp(index)]; }
    const T& operator[](uint32_t index) const { return m_items[Clamp(index)]; }

    void RemoveAll() { std::vector<T>().swap(m_items); }

    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

    friend bool operator==(const CDynArray&, const CDynArray&) = default;

private:
    std::size_t Clamp(uint32_t index) const { return index < m_items.size() ? index : m_items.size() - 1; }

    std::vector<T> m_items;
};
