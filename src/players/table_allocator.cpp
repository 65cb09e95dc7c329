// SPDX-License-Identifier: MIT
#include "players/table_allocator.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <mutex>

#include <sys/mman.h>

namespace varkon::players {
namespace {

// A large block is as big as the power of two that holds it, so that the tables of pages of about the same size
// ask for the same blocks; the part of a block that is never written is address space only.
std::size_t LargeBlockSize(std::size_t bytes) {
    if (bytes > std::size_t{1} << (8 * sizeof(std::size_t) - 1)) throw std::bad_alloc();
    return std::bit_ceil(bytes);
}

// Large blocks given back, kept for the next table: a program that reads page after page then writes each
// table into memory it already has, instead of pages the system must find and zero one by one.
class KeptBlocks {
public:
    // The block of this size given back last, or nullptr.
    void* take(std::size_t size) {
        const std::lock_guard lock(m_mutex);
        for (std::size_t k = m_count; k-- > 0;) {
            if (m_blocks[k].size != size) continue;
            void* block = m_blocks[k].block;
            std::copy(m_blocks + k + 1, m_blocks + m_count, m_blocks + k);
            --m_count;
            return block;
        }
        return nullptr;
    }

    // Keeps block, giving the one kept longest back to the system when all places are taken.
    void keep(void* block, std::size_t size) noexcept {
        void* dropped = nullptr;
        {
            const std::lock_guard lock(m_mutex);
            if (m_count == kPlaces) {
                dropped = m_blocks[0].block;
                std::copy(m_blocks + 1, m_blocks + m_count, m_blocks);
                --m_count;
            }
            m_blocks[m_count++] = {block, size};
        }
        std::free(dropped);
    }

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

KeptBlocks& Kept() {
    // Never destroyed: tables may be freed by other static objects' destructors at exit.
    static KeptBlocks* const kept = new KeptBlocks;
    return *kept;
}

} // namespace

void* AllocateTableBlock(std::size_t bytes) {
    if (bytes < kLargeBlockBytes) return ::operator new(bytes);
    const std::size_t size = LargeBlockSize(bytes);
    if (void* block = Kept().take(size)) return block;
    void* block = std::aligned_alloc(kLargeBlockBytes, size);
    if (block == nullptr) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    // Only advice: where the system has no huge pages to give, the block is ordinary memory.
    ::madvise(block, size, MADV_HUGEPAGE);
#endif
    return block;
}

void FreeTableBlock(void* block, std::size_t bytes) noexcept {
    if (bytes < kLargeBlockBytes)
        ::operator delete(block);
    else
        Kept().keep(block, LargeBlockSize(bytes));
}

} // namespace varkon::players
