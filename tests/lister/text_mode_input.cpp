// Linked into miditext_text_mode, a control build of miditext's own sources
// with -Wl,--wrap=fopen,--wrap=__imp__setmode: named files open in text mode
// and standard input stays in text mode, as they would without the
// binary-mode code. check_binary_input.py shows that its listing is not the
// right one.
#include <cstdio>

extern "C" {

std::FILE *__real_fopen(const char *name, const char *mode);

std::FILE *__wrap_fopen(const char *name, const char * /*mode*/) {
    return __real_fopen(name, "r");
}

// _setmode is imported from the DLL, so calls go through the pointer
// __imp__setmode: the wrapped pointer leads to a stand-in that leaves the
// mode alone and reports it as text (0x4000, _O_TEXT).
static int keepTextMode(int /*fd*/, int /*mode*/) { return 0x4000; }
int (*__wrap___imp__setmode)(int, int) = keepTextMode;
}
