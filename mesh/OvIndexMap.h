// SPDX-License-Identifier: MIT
// A map from index to index for the parent-to-local vertex numbers of submeshes.
// Small or scattered key sets live in a flat hash table (open addressing,
// linear probing), so a small group of a huge mesh costs memory in proportion to
// the group. Once the keys are dense (at most four array slots per entry), the
// map switches to a plain array indexed by key, so that a group or shell
// covering much of its parent costs about one array access per corner.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

class OvIndexMap
{
public:
    static constexpr size_t kNone = static_cast<size_t>(-1);

    // The value stored for key, or kNone.
    size_t Find(size_t key) const
    {
        if (dense)
            return key < array.size() ? array[key] : kNone;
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
        ++used;
        if (key > maxKey || used == 1)
            maxKey = key;
        if (dense) {
            if (key >= array.size()) {
                if (!DenseFits(key)) {
                    ToHash();
                    HashInsert(key, value);
                    return;
                }
                array.resize(std::max(key + 1, array.size() * 2), kNone);
            }
            array[key] = value;
            return;
        }
        HashInsert(key, value);
        if (used >= kDenseMinimum && DenseFits(maxKey))
            ToDense();
    }

    size_t Size() const { return used; }

private:
    struct Slot
    {
        size_t key = kNone;
        size_t value = kNone;
    };
    static constexpr size_t kDenseMinimum = 1024;

    bool DenseFits(size_t key) const { return key < 4 * used; }

    static size_t Home(size_t key)
    {
        uint64_t x = key;
        x ^= x >> 31;
        x *= 0x9e3779b97f4a7c15ULL;
        x ^= x >> 29;
        return static_cast<size_t>(x);
    }

    void HashInsert(size_t key, size_t value)
    {
        if (hashUsed * 2 + 2 > slots.size())
            Rehash(slots.empty() ? 64 : slots.size() * 2);
        slots[FreeSlot(key)] = {key, value};
        ++hashUsed;
    }

    size_t FreeSlot(size_t key) const
    {
        const size_t mask = slots.size() - 1;
        size_t s = Home(key) & mask;
        while (slots[s].key != kNone)
            s = (s + 1) & mask;
        return s;
    }

    void Rehash(size_t size)
    {
        std::vector<Slot> old = std::move(slots);
        slots.assign(size, Slot {});
        for (const Slot& s : old)
            if (s.key != kNone)
                slots[FreeSlot(s.key)] = s;
    }

    void ToDense()
    {
        array.assign(maxKey + 1, kNone);
        for (const Slot& s : slots)
            if (s.key != kNone)
                array[s.key] = s.value;
        slots = {};
        hashUsed = 0;
        dense = true;
    }

    void ToHash()
    {
        std::vector<size_t> old = std::move(array);
        array = {};
        dense = false;
        hashUsed = 0;
        size_t size = 64;
        while (used * 2 + 2 > size)
            size *= 2;
        slots.assign(size, Slot {});
        for (size_t key = 0; key < old.size(); ++key)
            if (old[key] != kNone) {
                slots[FreeSlot(key)] = {key, old[key]};
                ++hashUsed;
            }
    }

    bool dense = false;
    std::vector<Slot> slots;
    size_t hashUsed = 0;
    std::vector<size_t> array;
    size_t used = 0;
    size_t maxKey = 0;
};
