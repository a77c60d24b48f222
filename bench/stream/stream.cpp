// Writes an arbitrarily long, valid Standard MIDI File to standard output
// without holding it: the same blocks are written again and again.
//   stream dense BYTES   format 1, tracks of at most 1 GiB of channel
//                        messages under running status, a short lyric in
//                        every 64 KiB block
//   stream sysex BYTES   one track holding one system-exclusive message of
//                        BYTES bytes (0xF0 included, as the reader stores it)
//   stream text BYTES SEED
//                        one track holding one lyric event of BYTES bytes of
//                        text: the bytes of the file SEED again and again
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

constexpr std::uint64_t kBlockBytes = 65536;
constexpr std::uint64_t kBlocksPerTrack = 16384;  // 1 GiB of events per track
const Bytes kEndOfTrack = {0x00, 0xFF, 0x2F, 0x00};

void put(const unsigned char *data, std::size_t size) {
    if (std::fwrite(data, 1, size, stdout) != size) std::exit(1);  // the reader went away
}

void put(const Bytes &bytes) { put(bytes.data(), bytes.size()); }

Bytes be32(std::uint32_t v) {
    return {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
            static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
}

Bytes varlen(std::uint32_t v) {
    Bytes out{static_cast<unsigned char>(v & 0x7F)};
    while ((v >>= 7) != 0) out.insert(out.begin(), static_cast<unsigned char>(0x80 | (v & 0x7F)));
    return out;
}

void putHeader(std::uint32_t trackCount) {
    put({'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1,
         static_cast<unsigned char>(trackCount >> 8), static_cast<unsigned char>(trackCount), 0,
         96});
}

void putTrackStart(std::uint32_t length) {
    put({'M', 'T', 'r', 'k'});
    put(be32(length));
}

// 64 KiB of events: a lyric, a note on that sets the status, and then notes
// under running status, on and off by turns.
Bytes denseBlock() {
    Bytes block = {0x00, 0xFF, 0x05, 0x02, 'l', 'a', 0x00, 0x90, 0x3C, 0x40};
    while (block.size() < kBlockBytes) {
        const bool on = (block.size() / 3) % 2 == 0;
        block.insert(block.end(), {0x00, 0x3C, static_cast<unsigned char>(on ? 0x40 : 0x00)});
    }
    return block;
}

void dense(std::uint64_t bytes) {
    const std::uint64_t blocks = bytes / kBlockBytes > 0 ? bytes / kBlockBytes : 1;
    const std::uint64_t tracks = (blocks + kBlocksPerTrack - 1) / kBlocksPerTrack;
    if (tracks > 0xFFFF) {
        std::fprintf(stderr, "stream: at most %llu bytes\n",
                     static_cast<unsigned long long>(0xFFFF * kBlocksPerTrack * kBlockBytes));
        std::exit(2);
    }
    const Bytes block = denseBlock();
    if (block.size() != kBlockBytes) std::abort();
    putHeader(static_cast<std::uint32_t>(tracks));
    for (std::uint64_t left = blocks; left > 0;) {
        const std::uint64_t inTrack = left < kBlocksPerTrack ? left : kBlocksPerTrack;
        putTrackStart(static_cast<std::uint32_t>(inTrack * kBlockBytes + kEndOfTrack.size()));
        for (std::uint64_t i = 0; i < inTrack; ++i) put(block);
        put(kEndOfTrack);
        left -= inTrack;
    }
}

void sysex(std::uint64_t bytes) {
    // The message is 0xF0, then its data, the last of them 0xF7.
    if (bytes < 2 || bytes > 0x7FFF0000u) {
        std::fprintf(stderr, "stream: a sysex of 2 to %u bytes\n", 0x7FFF0000u);
        std::exit(2);
    }
    const auto dataBytes = static_cast<std::uint32_t>(bytes - 1);
    const Bytes length = varlen(dataBytes);
    putHeader(1);
    putTrackStart(static_cast<std::uint32_t>(2 + length.size() + dataBytes + kEndOfTrack.size()));
    put({0x00, 0xF0});
    put(length);
    const Bytes fill(1 << 20, 0x11);
    for (std::uint32_t left = dataBytes - 1; left > 0;) {
        const std::uint32_t count = left < fill.size() ? left : static_cast<std::uint32_t>(fill.size());
        put(fill.data(), count);
        left -= count;
    }
    put({0xF7});
    put(kEndOfTrack);
}

void text(std::uint64_t bytes, const char *seedPath) {
    // The length is a variable-length number of up to five bytes, which the
    // reader takes up to 2^31 - 1.
    if (bytes > 0x7FFF0000u) {
        std::fprintf(stderr, "stream: a text of at most %u bytes\n", 0x7FFF0000u);
        std::exit(2);
    }
    std::FILE *file = std::fopen(seedPath, "rb");
    Bytes seed;
    for (int c; file != nullptr && (c = std::getc(file)) != EOF;) seed.push_back(static_cast<unsigned char>(c));
    if (file == nullptr || seed.empty()) {
        std::fprintf(stderr, "stream: no seed bytes in '%s'\n", seedPath);
        std::exit(2);
    }
    std::fclose(file);
    const auto length = static_cast<std::uint32_t>(bytes);
    const Bytes header = {0x00, 0xFF, 0x05};
    const Bytes count = varlen(length);
    putHeader(1);
    putTrackStart(static_cast<std::uint32_t>(header.size() + count.size() + length + kEndOfTrack.size()));
    put(header);
    put(count);
    Bytes block;
    while (block.size() < (1u << 20)) block.insert(block.end(), seed.begin(), seed.end());
    for (std::uint32_t left = length; left > 0;) {
        const std::uint32_t piece = left < block.size() ? left : static_cast<std::uint32_t>(block.size());
        put(block.data(), piece);
        left -= piece;
        // The next block starts where the seed's cycle stands.
        std::rotate(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(piece % seed.size()), block.end());
    }
    put(kEndOfTrack);
}

}  // namespace

int main(int argc, char **argv) {
    const bool isText = argc == 4 && std::strcmp(argv[1], "text") == 0;
    if (!isText && (argc != 3 || (std::strcmp(argv[1], "dense") != 0 && std::strcmp(argv[1], "sysex") != 0))) {
        std::fprintf(stderr, "usage: stream dense|sysex BYTES, or stream text BYTES SEED\n");
        return 2;
    }
    const std::uint64_t bytes = std::strtoull(argv[2], nullptr, 0);
    if (isText) {
        text(bytes, argv[3]);
    } else if (std::strcmp(argv[1], "dense") == 0) {
        dense(bytes);
    } else {
        sysex(bytes);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
