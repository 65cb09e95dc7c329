// SPDX-License-Identifier: MIT
#include "core/players/table_allocator.h"

#include "core/platform/platform.h"

#include <algorithm>
#include <bit>

namespace varkon::players {
namespace {

// A large block is as big as the power of two that holds it, so that the tables of pages of about the same size
// ask for the same blocks; the part of a block that is never written is address space only.
std::size_t LargeBlockSize(std::size_t bytes) {
    if (bytes > std::size_t{1} << (8 * sizeof(std::size_t) - 1)) throw std::bad_alloc();
    return std::bit_ceil(bytes);
}

} // namespace

TableBlockCache::~TableBlockCache() {
    for (std::size_t k = 0; k < m_count; ++k) platform::FreeAligned(m_blocks[k].block, m_blocks[k].size);
}

void* TableBlockCache::take(std::size_t size) noexcept {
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

void TableBlockCache::keep(void* block, std::size_t size) noexcept {
    Kept dropped = {};
    {
        const std::lock_guard lock(m_mutex);
        if (m_count == kPlaces) {
            dropped = m_blocks[0];
            std::copy(m_blocks + 1, m_blocks + m_count, m_blocks);
            --m_count;
        }
        m_blocks[m_count++] = {block, size};
    }
    platform::FreeAligned(dropped.block, dropped.size);
}

void* AllocateTableBlock(std::size_t bytes, TableBlockCache* cache) {
    if (bytes < kLargeBlockBytes) return ::operator new(bytes);
    const std::size_t size = LargeBlockSize(bytes);
    if (cache != nullptr)
        if (void* block = cache->take(size)) return block;
    void* block = platform::AllocateAligned(kLargeBlockBytes, size);
    if (block == nullptr) throw std::bad_alloc();
    platform::AdviseHugePages(block, size);
    return block;
}

void FreeTableBlock(void* block, std::size_t bytes, TableBlockCache* cache) noexcept {
    if (bytes < kLargeBlockBytes)
        ::operator delete(block);
    else if (cache != nullptr)
        cache->keep(block, LargeBlockSize(bytes));
    else
        platform::FreeAligned(block, LargeBlockSize(bytes));
}

} // namespace varkon::players
