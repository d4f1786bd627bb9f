// SPDX-License-Identifier: MIT
// A map from index to index for the parent-to-local vertex numbers of submeshes.
// Small or scattered key sets live in a flat hash table (open addressing,
// linear probing) that starts at a few slots, so a small group of a huge mesh
// costs memory in proportion to the group. Once the keys are dense (at most two
// array slots per entry), the map switches to a plain array indexed by key, so
// that a group or shell covering much of its parent costs about one array
// access per corner. It goes back to the table only when a key would need more
// than four slots per entry: between two changes of form the number of entries
// at least doubles, so any order of keys costs linear time in all.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class OvIndexMap
{
public:
    static constexpr size_t kNone = static_cast<size_t>(-1);

    OvIndexMap() = default;
    OvIndexMap(const OvIndexMap& other) : state(other.state ? std::make_unique<State>(*other.state) : nullptr) {}
    OvIndexMap(OvIndexMap&&) noexcept = default;
    OvIndexMap& operator=(const OvIndexMap& other)
    {
        if (this != &other)
            state = other.state ? std::make_unique<State>(*other.state) : nullptr;
        return *this;
    }
    OvIndexMap& operator=(OvIndexMap&&) noexcept = default;
    ~OvIndexMap() = default;

    // The value stored for key, or kNone.
    size_t Find(size_t key) const { return state ? state->Find(key) : kNone; }

    // Stores key -> value; key must not be present yet and must not be kNone.
    void Insert(size_t key, size_t value)
    {
        if (!state)
            state = std::make_unique<State>();
        state->Insert(key, value);
    }

    size_t Size() const { return state ? state->used : 0; }

private:
    static constexpr size_t kDenseMinimum = 1024;
    static constexpr size_t kEnterDenseSlots = 2;
    static constexpr size_t kLeaveDenseSlots = 4;
    static constexpr size_t kFirstSlots = 4;

    // The map itself, made by the first Insert: an unused map (a submesh that
    // looks through its few vertices, say) is one null pointer.
    struct State
    {
        std::vector<size_t> table;
        size_t used = 0;
        size_t maxKey = 0;
        bool dense = false;

        size_t Find(size_t key) const
        {
            if (dense)
                return key < table.size() ? table[key] : kNone;
            if (table.empty())
                return kNone;
            const size_t mask = SlotCount() - 1;
            for (size_t s = Home(key) & mask;; s = (s + 1) & mask) {
                if (table[2 * s] == kNone)
                    return kNone;
                if (table[2 * s] == key)
                    return table[2 * s + 1];
            }
        }

        void Insert(size_t key, size_t value)
        {
            ++used;
            if (key > maxKey || used == 1)
                maxKey = key;
            if (dense) {
                if (key >= table.size()) {
                    if (key >= kLeaveDenseSlots * used) {
                        ToHash();
                        HashInsert(key, value);
                        return;
                    }
                    table.resize(std::max(key + 1, table.size() * 2), kNone);
                }
                table[key] = value;
                return;
            }
            HashInsert(key, value);
            if (used >= kDenseMinimum && maxKey < kEnterDenseSlots * used)
                ToDense();
        }

        // Hash form: slot s holds its key at table[2s] (kNone: free) and its value at table[2s + 1].
        size_t SlotCount() const { return table.size() / 2; }

        static size_t Home(size_t key)
        {
            uint64_t x = key;
            x ^= x >> 31;
            x *= 0x9e3779b97f4a7c15ULL;
            x ^= x >> 29;
            return static_cast<size_t>(x);
        }

        // Grows the table so that it stays at most half full (three quarters while tiny).
        void HashInsert(size_t key, size_t value)
        {
            const size_t slots = SlotCount();
            if (slots == 0 || (slots <= 8 ? 4 * used > 3 * slots : 2 * used > slots))
                Rehash(slots == 0 ? kFirstSlots : slots * 2);
            Place(key, value);
        }

        void Place(size_t key, size_t value)
        {
            const size_t mask = SlotCount() - 1;
            size_t s = Home(key) & mask;
            while (table[2 * s] != kNone)
                s = (s + 1) & mask;
            table[2 * s] = key;
            table[2 * s + 1] = value;
        }

        void Rehash(size_t slots)
        {
            std::vector<size_t> old(2 * slots, kNone);
            old.swap(table);
            for (size_t s = 0; s + 1 < old.size(); s += 2)
                if (old[s] != kNone)
                    Place(old[s], old[s + 1]);
        }

        void ToDense()
        {
            std::vector<size_t> array(maxKey + 1, kNone);
            for (size_t s = 0; s + 1 < table.size(); s += 2)
                if (table[s] != kNone)
                    array[table[s]] = table[s + 1];
            table.swap(array);
            dense = true;
        }

        // Called with `used` already counting the entry about to be placed.
        void ToHash()
        {
            size_t slots = kFirstSlots;
            while (2 * used > slots)
                slots *= 2;
            std::vector<size_t> array(2 * slots, kNone);
            array.swap(table);
            dense = false;
            for (size_t key = 0; key < array.size(); ++key)
                if (array[key] != kNone)
                    Place(key, array[key]);
        }
    };

    std::unique_ptr<State> state;
};
