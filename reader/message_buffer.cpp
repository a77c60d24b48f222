// Growth of the message buffer in which an event's data bytes are collected.
#include "reader_internal.h"

#include <cstdlib>

unsigned char *mf_msgBuffer = nullptr;
int32_t mf_msgCapacity = 0;
int32_t mf_msgUsed = 0;

void *(*mf_resizeBlock)(void *, std::size_t) = std::realloc;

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
    mf_msgBuffer = static_cast<unsigned char *>(block);
    mf_msgCapacity = newCapacity;
}
