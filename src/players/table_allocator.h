// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace varkon::players {

// Storage for the player table's buffers. A block of kLargeBlockBytes or more is aligned to that size and asks
// the system for transparent huge pages, so that filling the table of a million players costs a few dozen page
// faults instead of tens of thousands, and the last table's large blocks are kept to be used again by the next
// one; a smaller block is ordinary heap memory.
inline constexpr std::size_t kLargeBlockBytes = std::size_t{2} << 20;

// bytes of fresh storage (never nullptr; std::bad_alloc when there is none), to be given back to FreeTableBlock.
void* AllocateTableBlock(std::size_t bytes);
// Gives back a block of AllocateTableBlock with the same bytes.
void FreeTableBlock(void* block, std::size_t bytes) noexcept;

// The standard allocator interface over AllocateTableBlock, for the table's vectors. Growing a vector by resize
// leaves the new elements default-initialised (bytes unwritten), so that the table writes each byte once.
template <typename T>
struct TableAllocator {
    using value_type = T;

    TableAllocator() = default;
    template <typename U>
    TableAllocator(const TableAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        if (count > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(AllocateTableBlock(count * sizeof(T)));
    }
    void deallocate(T* block, std::size_t count) noexcept { FreeTableBlock(block, count * sizeof(T)); }

    template <typename U>
    void construct(U* at) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(at)) U;
    }
    template <typename U, typename... Args>
    void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }

    template <typename U>
    bool operator==(const TableAllocator<U>&) const noexcept {
        return true;
    }
};

} // namespace varkon::players
