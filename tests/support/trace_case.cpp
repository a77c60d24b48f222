/*
 * Builds the closing failure line in readTrace's format and takes tag and byte texts from the
 * reader's own functions.
 */
#include "trace_case.h"

#include "reader_internal.h"

std::string failsAt(std::size_t offset, const std::string &text) {
    return "off=" + std::to_string(offset) + " fail " + text + "\n";
}

std::string tagFailure(const char *prefix, const char *tag) {
    return mf_tagFailureText(prefix, tag).chars;
}

std::string badByteFailure(int byte) { return mf_badByteText(byte).chars; }
