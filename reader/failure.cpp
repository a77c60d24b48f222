// The reader's single failure path.
#include "reader_internal.h"

#include <cstdlib>

void mf_fail(const char *text) {
    if (Mf_onError) Mf_onError(text);
    std::exit(1);
}
