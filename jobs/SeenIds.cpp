/*
 * Keeps hashes in a table probed slot by slot, with an optional parallel table of values under the
 * same slot numbers. Insert, Find and Contains all go through Key and then Slot, which gives
 * either the key's slot or the empty one where it would go. The table starts at 1024 slots and
 * only doubles, so its size stays a power of two, as the masks require.
 */
#include "jobs/SeenIds.h"

namespace varnelio {

namespace {

// 0 marks an empty slot: the one hash that is 0 is stored as another.
std::uint64_t Key(std::uint64_t hash) {
    return hash == 0 ? 0x9E3779B97F4A7C15u : hash;
}

} // namespace

SeenIds::SeenIds(Values values) : values_(values == Values::Kept), keys_(1024) {
    if (values_) {
        kept_ = MappedBlock<std::uint32_t>(keys_.size());
    }
}

std::size_t SeenIds::Slot(std::uint64_t key) const {
    const std::size_t mask = keys_.size() - 1;
    // The hashes are mixed already; the high bits choose the slot, so that keys laid out by their
    // low bits do not crowd.
    std::size_t slot = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> 32) & mask;
    // Ends because Insert always leaves some slots empty.
    while (keys_[slot] != 0 && keys_[slot] != key) {
        slot = (slot + 1) & mask;
    }
    return slot;
}

void SeenIds::Grow() {
    MappedBlock<std::uint64_t> keys(keys_.size() * 2);
    MappedBlock<std::uint32_t> kept(values_ ? keys.size() : 0);
    // Swapped before the loop, so that Slot searches the new table while `keys` and `kept` hold
    // the old one.
    std::swap(keys, keys_);
    std::swap(kept, kept_);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] != 0) {
            const std::size_t slot = Slot(keys[i]);
            keys_[slot] = keys[i];
            if (values_) {
                kept_[slot] = kept[i];
            }
        }
    }
}

SeenIds::Inserted SeenIds::Insert(std::uint64_t hash, std::uint32_t value) {
    const std::uint64_t key = Key(hash);
    std::size_t slot = Slot(key);
    if (keys_[slot] == key) {
        // The value stored first stays; the new one is ignored.
        return {values_ ? &kept_[slot] : nullptr, false};
    }
    // With 1024 slots, the 768th key still fits (3072 > 3072 is false) and the 769th doubles the
    // table. Value pointers handed out earlier do not survive that.
    if ((size_ + 1) * 4 > keys_.size() * 3) {
        Grow();
        slot = Slot(key);
    }
    keys_[slot] = key;
    ++size_;
    if (values_) {
        kept_[slot] = value;
        return {&kept_[slot], true};
    }
    return {nullptr, true};
}

std::uint32_t* SeenIds::Find(std::uint64_t hash) {
    const std::size_t slot = Slot(Key(hash));
    return keys_[slot] != 0 && values_ ? &kept_[slot] : nullptr;
}

void SeenIds::Prefetch(std::uint64_t hash) const {
    const std::size_t mask = keys_.size() - 1;
    // Must match the starting slot computed in Slot.
    const std::size_t slot = static_cast<std::size_t>((Key(hash) * 0x9E3779B97F4A7C15u) >> 32) & mask;
    __builtin_prefetch(&keys_[slot]);
    if (values_) {
        __builtin_prefetch(&kept_[slot]);
    }
}

bool SeenIds::Contains(std::uint64_t hash) const {
    return keys_[Slot(Key(hash))] != 0;
}

} // namespace varnelio
