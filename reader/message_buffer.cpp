// Growth of the message buffer in which an event's data bytes are collected.
#include "reader_internal.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#if __has_include(<sys/mman.h>) && __has_include(<unistd.h>)
#include <sys/mman.h>
#include <unistd.h>
#endif

unsigned char *mf_msgBuffer = nullptr;
int32_t mf_msgCapacity = 0;
int32_t mf_msgUsed = 0;

void *(*mf_resizeBlock)(void *, std::size_t) = std::realloc;

namespace {

// From this size on, the block is advised to take huge pages.
constexpr std::size_t kHugePagesFrom = std::size_t{2} << 20;

// Advises every page that a large block touches to be backed by huge pages,
// where the system offers that: a long message then faults its pages in 2 MiB
// at a time instead of 4 KiB. Advice only: a refusal changes nothing, and the
// block is never sized ahead of the bytes that need it. The pages are the
// whole mapping that the heap made for the block; advising only part of it
// would split the mapping, and the heap could then no longer move the block
// by remapping it on the next growth. The page size is asked for on every
// call (few calls, and no system call): a function-local static would need the
// C++ runtime's guard functions, and miditext would load libstdc++ for them.
void adviseHugePages(void *block, std::size_t size) {
#if defined(MADV_HUGEPAGE)
    if (size < kHugePagesFrom) return;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = start / page * page;
    const std::uintptr_t end = (start + size + page - 1) / page * page;
    madvise(reinterpret_cast<void *>(first), end - first, MADV_HUGEPAGE);
#else
    static_cast<void>(block);
    static_cast<void>(size);
#endif
}

}  // namespace

void mf_msgGrow() {
    const int32_t oldCapacity = mf_msgCapacity;
    if (oldCapacity >= mf_msgMaxCapacity) mf_fail(mf_errOutOfMemory);
    const int32_t newCapacity = oldCapacity == 0                          ? 128
                                : oldCapacity > mf_msgMaxCapacity / 2 ? mf_msgMaxCapacity
                                                                      : oldCapacity * 2;
    // Resized, not replaced: the heap moves a large block by remapping its
    // pages, with no copy and no page faults for the bytes already stored.
    void *block = mf_resizeBlock(mf_msgBuffer, static_cast<std::size_t>(newCapacity));
    // The state changes only once the new block exists, so a failure thrown
    // from the error hook leaves the old block and its bytes in place.
    if (block == nullptr) mf_fail(mf_errOutOfMemory);
    // The first block is cleared, so that the bytes past a short message,
    // which a hook may read as part of a word, always hold defined values.
    if (oldCapacity == 0) std::memset(block, 0, static_cast<std::size_t>(newCapacity));
    mf_msgBuffer = static_cast<unsigned char *>(block);
    mf_msgCapacity = newCapacity;
    adviseHugePages(block, static_cast<std::size_t>(newCapacity));
}
