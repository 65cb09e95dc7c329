// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <mutex>
#include <new>
#include <type_traits>
#include <utility>

namespace varkon::players {

// Storage for the player table's buffers. A block of kLargeBlockBytes or more is aligned to that size and asks
// the system for transparent huge pages, so that filling the table of a million players costs a few dozen page
// faults instead of tens of thousands; a smaller block is ordinary heap memory.
inline constexpr std::size_t kLargeBlockBytes = std::size_t{2} << 20;

// Room for count elements of T, or for as many as fill a large block when that is more: room made this way is
// written a huge page at a time, however few the elements.
template <typename T>
constexpr std::size_t LargeBlockRoom(std::size_t count) noexcept {
    return count > kLargeBlockBytes / sizeof(T) ? count : kLargeBlockBytes / sizeof(T);
}

// The large blocks that the tables built with this cache gave back, kept for the next table: whoever reads page
// after page then writes each table into memory it already has, instead of pages the system must find and zero
// one by one. It must outlive every table built with it; it may be used from several threads at once.
class TableBlockCache {
public:
    TableBlockCache() = default;
    TableBlockCache(const TableBlockCache&) = delete;
    TableBlockCache& operator=(const TableBlockCache&) = delete;
    // Gives every kept block back to the system.
    ~TableBlockCache();

    // The block of exactly size bytes given back last, taken out of the cache, or nullptr.
    void* take(std::size_t size) noexcept;
    // Keeps a large block of size bytes, giving the one kept longest back to the system when all places are taken.
    void keep(void* block, std::size_t size) noexcept;

private:
    // One table's four buffers.
    static constexpr std::size_t kPlaces = 4;
    struct Kept {
        void* block;
        std::size_t size;
    };
    std::mutex m_mutex;
    Kept m_blocks[kPlaces] = {};
    std::size_t m_count = 0;
};

// bytes of fresh storage (never nullptr; std::bad_alloc when there is none), a large one from cache when it keeps one of the size (nullptr: no cache), to be given back to FreeTableBlock.
void* AllocateTableBlock(std::size_t bytes, TableBlockCache* cache = nullptr);
// Gives back a block of AllocateTableBlock with the same bytes: a large one to cache when there is one, else to the system.
void FreeTableBlock(void* block, std::size_t bytes, TableBlockCache* cache = nullptr) noexcept;

// The standard allocator interface over AllocateTableBlock, for the table's vectors, with the cache (or none)
// whose blocks they use; a container moved, swapped or assigned takes its source's cache along. Any block may
// be given back through any of these allocators, so all of them compare equal. Growing a vector by resize
// leaves the new elements default-initialised (bytes unwritten), so that the table writes each byte once.
template <typename T>
class TableAllocator {
public:
    using value_type = T;
    using propagate_on_container_copy_assignment = std::true_type;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    using is_always_equal = std::true_type;

    TableAllocator() = default;
    explicit TableAllocator(TableBlockCache* cache) noexcept : m_cache(cache) {}
    template <typename U>
    TableAllocator(const TableAllocator<U>& other) noexcept : m_cache(other.cache()) {}

    // The cache this allocator's large blocks come from and go back to, or nullptr.
    TableBlockCache* cache() const noexcept { return m_cache; }

    T* allocate(std::size_t count) {
        if (count > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(AllocateTableBlock(count * sizeof(T), m_cache));
    }
    void deallocate(T* block, std::size_t count) noexcept { FreeTableBlock(block, count * sizeof(T), m_cache); }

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

private:
    TableBlockCache* m_cache = nullptr;
};

} // namespace varkon::players
