// The bound on the leading bytes searched for the header tag, driven as the
// scanner drives it: the input read into one reused buffer in reads of a
// given size, and taken a byte at a time as the reader takes it when it
// skips to the header.
#include "input/header_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using scan::ByteWindow;
using scan::HeaderSearch;
using scan::kMostLeadingBytes;

struct Reading {
    bool found = false;       // the tag was matched
    std::size_t taken = 0;    // bytes handed out in all
    std::size_t leftInBuffer = 0;  // of the last read, not handed out
};

// Reads of the sizes given, in turn, the last one then again and again.
Reading readThrough(const std::string &input, const std::vector<std::size_t> &readSizes) {
    std::vector<unsigned char> buffer(*std::max_element(readSizes.begin(), readSizes.end()));
    std::size_t reads = 0;
    std::size_t readUpTo = 0;
    ByteWindow window{};
    HeaderSearch search;
    search.start(window);
    Reading reading;
    const auto next = [&]() -> int {
        if (window.at == window.end) {
            if (search.searching()) {
                const HeaderSearch::Next what = search.atEnd(window);
                if (what == HeaderSearch::Next::Stop) return -1;
                if (what == HeaderSearch::Next::More) return *window.at++;
            }
            if (readUpTo == input.size()) return -1;
            const std::size_t readSize = readSizes[std::min(reads++, readSizes.size() - 1)];
            const std::size_t count = std::min(readSize, input.size() - readUpTo);
            std::memcpy(buffer.data(), input.data() + readUpTo, count);
            readUpTo += count;
            window = {buffer.data(), buffer.data() + count};
            search.cut(window);
        }
        return *window.at++;
    };
    // The reader's tag matcher in skip mode, then the rest of the input.
    std::string last;
    for (int c; !reading.found && (c = next()) != -1;) {
        ++reading.taken;
        last = (last + static_cast<char>(c)).substr(last.size() == 4 ? 1 : 0);
        reading.found = last == "MThd";
    }
    if (reading.found)
        while (next() != -1) ++reading.taken;
    const ByteWindow held = search.uncut(window);
    reading.leftInBuffer = static_cast<std::size_t>(held.end - held.at);
    return reading;
}

Reading readThrough(const std::string &input, std::size_t readSize) {
    return readThrough(input, std::vector<std::size_t>{readSize});
}

// Ahead of the tag, false starts that overlap it: "MThMThMTh..." holds no
// "MThd", and a seam between reads may fall anywhere in it.
std::string input(std::size_t leading) {
    std::string bytes;
    while (bytes.size() < leading) bytes += "MTh";
    bytes.resize(leading);
    return bytes + "MThd" + std::string(100, '\x01');
}

TEST(HeaderSearchTest, TheTagIsFoundWithinTheBoundWhereverTheReadsEnd) {
    const std::size_t most = kMostLeadingBytes;
    for (std::size_t leading : {std::size_t{0}, std::size_t{1}, std::size_t{20}, std::size_t{128},
                                most - 1, most, most + 1, most + 3, most + 4, 3 * most}) {
        const std::string bytes = input(leading);
        for (std::size_t readSize : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5},
                                     std::size_t{4096}, most, most + 3, most + 5, bytes.size()}) {
            SCOPED_TRACE("tag at " + std::to_string(leading) + ", reads of " + std::to_string(readSize));
            const Reading reading = readThrough(bytes, readSize);
            if (leading <= most) {
                EXPECT_TRUE(reading.found);
                EXPECT_EQ(bytes.size(), reading.taken);
            } else {
                // The end of the input as the reader sees it: every byte
                // where the tag may stand, and not one more.
                EXPECT_FALSE(reading.found);
                EXPECT_EQ(most + 4, reading.taken);
                // What was read past the bound stays with the input.
                const std::size_t read = (most + 4 + readSize - 1) / readSize * readSize;
                EXPECT_EQ(std::min(read, bytes.size()) - (most + 4), reading.leftInBuffer);
            }
        }
    }
}

// The first read cut at every offset of an input, the rest in one read; and
// in three reads cut at every pair of offsets about the tag, so that the
// tag falls across two seams and a read shorter than the carry.
TEST(HeaderSearchTest, ReadsCutAtEveryOffset) {
    for (std::size_t leading : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3},
                                std::size_t{4}, std::size_t{5}, std::size_t{20}, std::size_t{128}}) {
        const std::string bytes = input(leading);
        for (std::size_t first = 1; first < bytes.size(); ++first) {
            SCOPED_TRACE("tag at " + std::to_string(leading) + ", first read " + std::to_string(first));
            const Reading reading = readThrough(bytes, {first, bytes.size()});
            EXPECT_TRUE(reading.found);
            EXPECT_EQ(bytes.size(), reading.taken);
        }
        for (std::size_t first = leading > 6 ? leading - 6 : 1; first <= leading + 4; ++first) {
            for (std::size_t second = 1; second <= 6; ++second) {
                SCOPED_TRACE("tag at " + std::to_string(leading) + ", reads " + std::to_string(first) + ", " +
                             std::to_string(second));
                const Reading reading = readThrough(bytes, {first, second, bytes.size()});
                EXPECT_TRUE(reading.found);
                EXPECT_EQ(bytes.size(), reading.taken);
            }
        }
    }
    // No tag: every cut ends the input at the bound, the bytes read past
    // it left in the buffer.
    const std::size_t most = kMostLeadingBytes;
    const std::string none = input(most + 100).substr(0, most + 100);
    for (std::size_t first = most - 8; first <= most + 8; ++first) {
        SCOPED_TRACE("no tag, first read " + std::to_string(first));
        const Reading reading = readThrough(none, {first, none.size()});
        EXPECT_FALSE(reading.found);
        EXPECT_EQ(most + 4, reading.taken);
        EXPECT_EQ(first < most + 4 ? none.size() - (most + 4) : first - (most + 4), reading.leftInBuffer);
    }
}

TEST(HeaderSearchTest, AShortInputEndsAsItIs) {
    for (const std::string &bytes : {std::string(), std::string("MTh"), std::string(1000, '\0')}) {
        const Reading reading = readThrough(bytes, 7);
        EXPECT_FALSE(reading.found);
        EXPECT_EQ(bytes.size(), reading.taken);
    }
}

}  // namespace
