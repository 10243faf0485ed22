#pragma once
// Zeroed memory in a mapping of its own, for a large table that grows by doubling: given back to
// the system as soon as it is let go, whatever the heap keeps for reuse (FreedMemory.h), so that
// the tables a long run outgrew leave no holes in its heap.
//
//   MappedBlock<std::uint64_t> keys(1 << 20);   // a million zeroed keys; throws std::bad_alloc
//   keys[5] = 42;

#include <cstddef>
#include <new>
#include <utility>

namespace varnelio {

// `bytes` zeroed bytes, or null.
void* MapZeroedBytes(std::size_t bytes);
void UnmapBytes(void* block, std::size_t bytes);

template <typename T> class MappedBlock {
public:
    MappedBlock() = default;
    explicit MappedBlock(std::size_t count)
        : data_(static_cast<T*>(MapZeroedBytes(count * sizeof(T)))), count_(count) {
        if (data_ == nullptr && count > 0) {
            throw std::bad_alloc();
        }
    }
    MappedBlock(MappedBlock&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), count_(std::exchange(other.count_, 0)) {}
    MappedBlock& operator=(MappedBlock&& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(count_, other.count_);
        return *this;
    }
    ~MappedBlock() {
        if (data_ != nullptr) {
            UnmapBytes(data_, count_ * sizeof(T));
        }
    }
    MappedBlock(const MappedBlock&) = delete;
    MappedBlock& operator=(const MappedBlock&) = delete;

    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    std::size_t size() const { return count_; }

private:
    T* data_ = nullptr;
    std::size_t count_ = 0;
};

} // namespace varnelio
