// Fuzz target: the reader's skip of channel runs against its general path.
// Each input is read through Mf_getc, which never skips, and through
// Mf_getBlock with the skip off and through every fill that this build and
// processor run, in blocks of one byte, whole, and split in two; every read
// must give the same trace (tests/support/trace.h: every hook call with the
// bytes consumed, the count and both times, and the failure). The first
// byte is read_file's settings byte (bit 0 Mf_skipLeading, bit 1
// Mf_joinSysex, bit 4 Mf_keepRunningStatus), whose seeds this target shares;
// bit 2 installs the channel hooks too, under which the skip is never taken,
// and bits 5 to 7 place the split, in ninths of the file. The rest is the
// file.
#include "trace.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1) return 0;
    const int settings = data[0];
    const Bytes file(data + 1, data + size);
    const int skipLeading = settings & 1;
    const int join = (settings >> 1) & 1;
    const Channels channels = (settings & 4) != 0 ? Channels::every : Channels::none;
    const int keep = (settings >> 4) & 1;
    const std::size_t split = file.size() * (static_cast<std::size_t>(settings >> 5) + 1) / 9;
    std::vector<BlockSizes> splits{{"blocks_of_1", {1}}, {"whole_input", {SIZE_MAX}}};
    if (split > 0) splits.push_back({"split", {split, SIZE_MAX}});
    const std::string reference = readTrace(file, join, skipLeading, keep, kPerByte, channels);
    for (const std::string &path : skipPaths()) {
        useSkipPath(path);
        for (const BlockSizes &how : splits) {
            const std::string trace = readTrace(file, join, skipLeading, keep, how, channels);
            if (trace != reference) {
                std::fprintf(stderr, "path %s, %s at %zu:\n%s\nthrough Mf_getc:\n%s\n", path.c_str(), how.name,
                             how.sizes.front(), trace.c_str(), reference.c_str());
                std::abort();
            }
        }
    }
    useSkipPath("");
    return 0;
}
