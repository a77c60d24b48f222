// Kept apart from the loop, as the lister's byte source is kept apart from
// the reader, so that the call goes through the variable.
#include "floor_hook.h"

std::FILE *floor_input = nullptr;
int (*floor_getc)() = nullptr;
std::uint32_t floor_bytesLeft = 0;

int floor_nextByte() {
    const int c = getc_unlocked(floor_input);
    return c == EOF ? -1 : c;
}
