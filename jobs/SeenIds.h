#pragma once
// A compact record of what a run has met, for lists of millions of photos: 64-bit hashes in one
// open-addressed table (8 bytes a slot, 12 with a value), at most three quarters full. Two things
// whose hashes are equal count as one: with 64 bits, about one chance in 40 million over a million
// photos.
//
//   SeenIds seen(SeenIds::Values::None);
//   if (seen.Insert(hash).fresh) { ... }        // met for the first time
//   SeenIds shares(SeenIds::Values::Kept);
//   shares.Insert(hash, 3);  shares.Find(hash);  // -> pointer to 3, or null

#include "platform/core/MappedBlocks.h"

#include <cstdint>

namespace varnelio {

class SeenIds {
public:
    enum class Values { None, Kept };
    explicit SeenIds(Values values);

    struct Inserted {
        std::uint32_t* value; // the value kept for the hash (null without values)
        bool fresh;           // not met before: `value` was stored
    };
    Inserted Insert(std::uint64_t hash, std::uint32_t value = 0);
    // The hash's value, null when not met (or kept without values).
    std::uint32_t* Find(std::uint64_t hash);
    bool Contains(std::uint64_t hash) const;
    // Asks for the hash's slot to be brought into the cache: a table of millions misses it
    // otherwise, and a loop that asks some hashes ahead waits for none.
    void Prefetch(std::uint64_t hash) const;
    std::size_t Size() const { return size_; }

private:
    std::size_t Slot(std::uint64_t key) const;
    void Grow();

    bool values_;
    // In mappings of their own: the tables a long run outgrew go back to the system.
    MappedBlock<std::uint64_t> keys_; // 0: empty
    MappedBlock<std::uint32_t> kept_;
    std::size_t size_ = 0;
};

} // namespace varnelio
