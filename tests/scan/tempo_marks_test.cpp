// The count of FF 51 pairs that stands for the tempo events left to read: a
// pair split between two blocks, or across the steps the count takes (and
// the byte before a step), counts once wherever the input is cut.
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
    // Pairs about the edges of the steps and at both ends; FF before FF 51,
    // 51 alone and FF alone are no more pairs than they hold.
    std::vector<unsigned char> bytes(200, 0x00);
    const std::size_t pairsAt[] = {0, 14, 16, 31, 47, 62, 64, 127, 191, 198};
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
    // A pair in every 16 bytes, and one in every second position.
    std::vector<unsigned char> pairs(16 * 600 + 1, 0x00);
    for (std::size_t at = 3; at + 1 < pairs.size(); at += 16) {
        pairs[at] = 0xFF;
        pairs[at + 1] = 0x51;
    }
    EXPECT_EQ(600u, countOf(pairs, 0, 0));
    std::vector<unsigned char> dense(16 * 600, 0x00);
    for (std::size_t at = 0; at + 1 < dense.size(); at += 2) {
        dense[at] = 0xFF;
        dense[at + 1] = 0x51;
    }
    EXPECT_EQ(dense.size() / 2, countOf(dense, 0, 0));
    EXPECT_EQ(dense.size() / 2, countOf(dense, 7, 4001));
    // Sparse 51s, then a stretch where they stand thick: pairs in both, and
    // FF before the first 51 of the stretch, wherever the input is cut.
    std::vector<unsigned char> mixed(3000, 0x00);
    for (std::size_t at = 40; at < 1200; at += 97) mixed[at] = 0x51;
    for (std::size_t at = 40; at < 1200; at += 3 * 97) mixed[at - 1] = 0xFF;
    for (std::size_t at = 1200; at < 2600; at += 5) mixed[at] = 0x51;
    for (std::size_t at = 1199; at < 2600; at += 35) mixed[at] = 0xFF;
    mixed[2999] = 0xFF;
    std::uint64_t mixedPairs = 0;
    for (std::size_t at = 0; at + 1 < mixed.size(); ++at) mixedPairs += mixed[at] == 0xFF && mixed[at + 1] == 0x51;
    ASSERT_EQ(4u + 40u, mixedPairs);
    for (std::size_t cut = 0; cut <= mixed.size(); ++cut) {
        if (countOf(mixed, cut, cut) != mixedPairs) {
            ADD_FAILURE() << "mixed, cut at " << cut;
            break;
        }
    }
    scan::TempoMarkCount byteByByte;
    for (const unsigned char byte : bytes) byteByByte.add(&byte, 1);
    EXPECT_EQ(expected, byteByByte.count());
}

}  // namespace
