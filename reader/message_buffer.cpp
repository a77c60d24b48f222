// Growth of the message buffer in which an event's data bytes are collected.
#include "reader_internal.h"

#include <cstdlib>
#include <cstring>

unsigned char *mf_msgBuffer = nullptr;
int32_t mf_msgCapacity = 0;
int32_t mf_msgUsed = 0;

void *(*mf_allocBlock)(std::size_t) = std::malloc;
void (*mf_releaseBlock)(void *) = std::free;

void mf_msgGrow() {
    const int32_t oldCapacity = mf_msgCapacity;
    if (oldCapacity >= mf_msgMaxCapacity) mf_fail(mf_errOutOfMemory);
    const int32_t newCapacity = oldCapacity == 0                          ? 128
                                : oldCapacity > mf_msgMaxCapacity / 2 ? mf_msgMaxCapacity
                                                                      : oldCapacity * 2;
    // On the standard heap the block is resized: a large block then moves by
    // remapping its pages, with no copy and no page faults for the bytes
    // already stored (a 32 MB text costs half the faults). Replaced
    // allocators get a new block and a copy.
    const bool resize = mf_msgBuffer != nullptr && mf_allocBlock == std::malloc &&
                        mf_releaseBlock == std::free;
    auto *block = static_cast<unsigned char *>(
        resize ? std::realloc(mf_msgBuffer, static_cast<std::size_t>(newCapacity))
               : mf_allocBlock(static_cast<std::size_t>(newCapacity)));
    // The state changes only once the new block exists, so a failure thrown
    // from the error hook leaves the old block and its bytes in place.
    if (block == nullptr) mf_fail(mf_errOutOfMemory);
    if (!resize && mf_msgBuffer != nullptr) {
        std::memcpy(block, mf_msgBuffer, static_cast<std::size_t>(oldCapacity));
        mf_releaseBlock(mf_msgBuffer);
    }
    mf_msgBuffer = block;
    mf_msgCapacity = newCapacity;
}
