// The count of FF 51 pairs that stands for the tempo events left to read: a
// pair split between two blocks, or across the spans the count steps by,
// counts once wherever the input is cut.
#include "time/tempo_marks.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace {

std::uint64_t countOf(const std::vector<unsigned char> &bytes, std::size_t cut, std::size_t secondCut) {
    scan::TempoMarkCount count;
    count.add(bytes.data(), cut);
    count.add(bytes.data() + cut, secondCut - cut);
    count.add(bytes.data() + secondCut, bytes.size() - secondCut);
    return count.count();
}

TEST(TempoMarkTest, PairsCountOnceWhereverTheInputIsCut) {
    // Pairs about the spans' edges (64 bytes) and at both ends; FF before FF
    // 51, 51 alone and FF alone are no more pairs than they hold.
    std::vector<unsigned char> bytes(200, 0x00);
    const std::size_t pairsAt[] = {0, 62, 64, 127, 191, 198};
    for (const std::size_t at : pairsAt) {
        bytes[at] = 0xFF;
        bytes[at + 1] = 0x51;
    }
    bytes[100] = 0xFF;
    bytes[101] = 0xFF;
    bytes[102] = 0x51;  // one pair more
    bytes[150] = 0x51;
    bytes[160] = 0xFF;
    const std::uint64_t expected = std::size(pairsAt) + 1;
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
        for (std::size_t second = cut; second <= bytes.size(); ++second) {
            if (countOf(bytes, cut, second) != expected) {
                ADD_FAILURE() << "cut at " << cut << " and " << second;
                return;
            }
        }
    }
    scan::TempoMarkCount byteByByte;
    for (const unsigned char byte : bytes) byteByByte.add(&byte, 1);
    EXPECT_EQ(expected, byteByByte.count());
}

}  // namespace
