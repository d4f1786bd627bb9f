// SPDX-License-Identifier: MIT
// A flat hash map from index to index (open addressing, linear probing), for
// the parent-to-local vertex numbers of submeshes: one probe per corner, and
// memory proportional to the submesh, not to its parent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class OvIndexMap
{
public:
    // The value stored for key, or OvIndexMap::kNone.
    size_t Find(size_t key) const
    {
        if (slots.empty())
            return kNone;
        const size_t mask = slots.size() - 1;
        for (size_t s = Home(key) & mask;; s = (s + 1) & mask) {
            if (slots[s].key == kNone)
                return kNone;
            if (slots[s].key == key)
                return slots[s].value;
        }
    }

    // Stores key -> value; key must not be present yet and must not be kNone.
    void Insert(size_t key, size_t value)
    {
        if ((used + 1) * 4 > slots.size() * 3)
            Grow();
        slots[FreeSlot(key)] = {key, value};
        ++used;
    }

    void Reserve(size_t n)
    {
        while (n * 4 > slots.size() * 3)
            Grow();
    }

    size_t Size() const { return used; }
    void Clear()
    {
        slots.clear();
        used = 0;
    }

    static constexpr size_t kNone = static_cast<size_t>(-1);

private:
    struct Slot
    {
        size_t key = kNone;
        size_t value = kNone;
    };

    static size_t Home(size_t key)
    {
        uint64_t x = key;
        x ^= x >> 31;
        x *= 0x9e3779b97f4a7c15ULL;
        x ^= x >> 29;
        return static_cast<size_t>(x);
    }

    size_t FreeSlot(size_t key) const
    {
        const size_t mask = slots.size() - 1;
        size_t s = Home(key) & mask;
        while (slots[s].key != kNone)
            s = (s + 1) & mask;
        return s;
    }

    void Grow()
    {
        std::vector<Slot> old = std::move(slots);
        slots.assign(old.empty() ? 64 : old.size() * 2, Slot{});
        for (const Slot& s : old)
            if (s.key != kNone)
                slots[FreeSlot(s.key)] = s;
    }

    std::vector<Slot> slots;
    size_t used = 0;
};
