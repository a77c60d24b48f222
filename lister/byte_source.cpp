// The byte source: one byte per call through the stream's buffer.
#include "lister.h"

std::FILE *lister_input = nullptr;

int lister_nextByte() {
    // One thread reads the stream, so the unlocked getter is safe and avoids a
    // lock per byte.
#if defined(_WIN32)
    // With msvcrt.dll, mingw-w64 makes this a macro over the stream's buffer
    // (msvcrt exports only _filbuf); with the UCRT it is a library call.
    const int c = _getc_nolock(lister_input);
#else
    const int c = getc_unlocked(lister_input);
#endif
    return c == EOF ? -1 : c;
}
