/*
 * Takes a byte buffer through twelve rounds of ever larger appends and checks it after each
 * against a string built alongside, then checks that a cleared buffer starts afresh.
 */
#include "logfile/ExportBytes.h"

#include <gtest/gtest.h>

#include <string>

TEST(ExportBytes, PiecesLargerThanTheRoomLeftKeepWhatCameBefore)
{
    ExportBytes bytes;
    std::string expected;
    // From no room at all, pieces of every kind, some far larger than everything before them.
    for (size_t size = 1; size < 300000; size = size * 3 + 1) {
        const std::string piece(size, static_cast<char>('a' + size % 26));
        bytes.Append(piece);
        bytes.Append(size % 5, ' ');
        char* at = bytes.Room(size);
        for (size_t i = 0; i < size; ++i) {
            at[i] = static_cast<char>('A' + i % 26);
        }
        // Keeps only the first half of the room written: 6 letters of 13, none for size 1.
        bytes.Keep(at + size / 2);
        expected += piece + std::string(size % 5, ' ');
        for (size_t i = 0; i < size / 2; ++i) {
            expected += static_cast<char>('A' + i % 26);
        }
        ASSERT_EQ(std::string(bytes.Data(), bytes.Size()), expected) << size;
    }
    bytes.Clear();
    EXPECT_TRUE(bytes.Empty());
    bytes.Append("after");
    EXPECT_EQ(std::string(bytes.Data(), bytes.Size()), "after");
}
