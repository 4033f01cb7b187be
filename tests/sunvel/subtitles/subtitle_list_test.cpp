// The subtitle list: record layout, the end marker, refusals and the lookup cursor.
#include <gtest/gtest.h>

#include "common/base/byte_reader.h"
#include "sunvel/subtitles/subtitle_list.h"
#include "tests/sunvel/subtitles/iff_test_support.h"

namespace kelvra::sunvel::subtitles {
namespace {

using test::makeRecords;

// The record layout is a 4-byte little-endian frame (300 gives 2C 01 00 00), then a length byte
// counting the text plus its closing zero ("Hi" gives 3), then the text and the zero. So 254
// characters fit, because 254 + 1 = 255 fits in the byte, while 255 characters are refused because
// 256 does not.
TEST(SubtitleRecordLayout, FrameLengthTextZero) {
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(encodeRecord(bytes, 300, "Hi"));
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x2C, 0x01, 0x00, 0x00, 0x03, 0x48, 0x69, 0x00}));
    EXPECT_FALSE(encodeRecord(bytes, 1, std::string(255, 'x')));
    EXPECT_TRUE(encodeRecord(bytes, 1, std::string(254, 'x')));
}

// An empty list still holds the 4-byte end marker at data(), so readers can always walk to it.
// Appending frame 5 with "a" adds 4 + 1 + 1 + 1 = 7 bytes, and the marker moves to offset 7.
// clear() puts the marker back at the start.
TEST(SubtitleList, EmptyListIsTheEndMarker) {
    SubtitleList list;
    EXPECT_EQ(list.length(), 0u);
    EXPECT_EQ(loadUint32LE(list.data()), 0xFFFFFFFFu);
    ASSERT_TRUE(list.append(5, "a"));
    EXPECT_EQ(list.length(), 7u);
    EXPECT_EQ(loadUint32LE(list.data() + 7), 0xFFFFFFFFu);
    list.clear();
    EXPECT_EQ(loadUint32LE(list.data()), 0xFFFFFFFFu);
}

// name only labels the generated test, and bytes is what gets handed to assign().
struct RefusedCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
};

class SubtitleListRefuses : public ::testing::TestWithParam<RefusedCase> {};

// The list is filled first, so a refused assign() is shown to drop the old records as well:
// afterwards it is empty, keeps the end marker and finds nothing, rather than keeping "old".
TEST_P(SubtitleListRefuses, LeavesTheListEmptyAndValid) {
    SubtitleList list;
    ASSERT_TRUE(list.append(1, "old"));
    EXPECT_FALSE(list.assign(GetParam().bytes));
    EXPECT_EQ(list.length(), 0u);
    EXPECT_EQ(loadUint32LE(list.data()), 0xFFFFFFFFu);
    EXPECT_EQ(list.lookUp(1, true), nullptr);
}

// Copies the bytes and cuts drop bytes off the end, so drop must not exceed the size.
std::vector<std::uint8_t> truncated(std::vector<std::uint8_t> bytes, std::size_t drop) {
    bytes.resize(bytes.size() - drop);
    return bytes;
}

// makeRecords writes no end marker, so each "one" record is 4 + 1 + 3 + 1 = 9 bytes. TextPastEnd
// cuts the last zero from 18 bytes. HeaderPastEnd leaves only 3 bytes, short of the 4-byte frame.
// ZeroLength has a length byte of 0. NoClosingZero's length of 2 covers 'a' and 'b' but no zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, SubtitleListRefuses,
    ::testing::Values(RefusedCase{"TextPastEnd", truncated(makeRecords({{1, "one"}, {2, "two"}}), 1)},
                      RefusedCase{"HeaderPastEnd", truncated(makeRecords({{1, "one"}}), 6)},
                      RefusedCase{"TooLarge", std::vector<std::uint8_t>(kMaxRecordBytes + 1, 0)},
                      RefusedCase{"ZeroLength", std::vector<std::uint8_t>{1, 0, 0, 0, 0}},
                      RefusedCase{"NoClosingZero", std::vector<std::uint8_t>{1, 0, 0, 0, 2, 'a', 'b'}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Every faulty record is named with its number and byte; the walk stops
// only where the next record cannot be found.
TEST(SubtitleRecordProblems, AreAllNamed) {
    // The offsets are these: record 1 {1,"ok"} takes 8 bytes; record 2 at byte 8 is 5 bytes with
    // length 0; record 3 at 13 says 3 bytes but none of x, y, z is zero, so the next record starts
    // at 13 + 5 + 3 = 21; record 4 at 21 has only 3 bytes.
    std::vector<std::uint8_t> tail = {9, 0, 0, 0, 3, 'x', 'y', 'z', 5, 0, 0};
    std::vector<std::uint8_t> all = makeRecords({{1, "ok"}});
    all.insert(all.end(), {0, 0, 0, 0, 0});  // frame 0 and a length byte of 0
    all.insert(all.end(), tail.begin(), tail.end());
    auto problems = findRecordProblems(all);
    // The first two faults still let the walk find the next record from the length byte, so it
    // goes on. It stops at record 4 because nothing after it can be located.
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(describeRecordProblem(problems[0]), "subtitle record 2 at byte 8 has a length byte of 0");
    EXPECT_EQ(describeRecordProblem(problems[1]), "subtitle record 3 at byte 13 has no closing zero byte");
    EXPECT_EQ(describeRecordProblem(problems[2]), "subtitle record 4 at byte 21 is cut short by the end of its language chunk");
    // Only the bytes before the cut-short record count as whole, so 21 bytes give three decoded
    // records. An empty text (length byte 1) raises no problem.
    EXPECT_EQ(wholeRecordsLength(all), 21u);
    EXPECT_EQ(decodeRecords(all).size(), 3u);
    EXPECT_TRUE(findRecordProblems(makeRecords({{1, "a"}, {2, ""}})).empty());
}

// Each full record is 4 + 1 + 254 + 1 = 260 bytes. The loop stops when fewer than 260 bytes
// remain, and the filler's text is the rest minus the 6 bytes of record overhead, so the total
// lands exactly on kMaxRecordBytes.
TEST(SubtitleList, TakesExactlyTheLargestList) {
    // 299,996 bytes of 260-byte records (254 characters) and one filler.
    std::vector<std::uint8_t> bytes;
    std::uint32_t frame = 0;
    while (kMaxRecordBytes - bytes.size() >= 260) ASSERT_TRUE(encodeRecord(bytes, frame++, std::string(254, 'x')));
    ASSERT_TRUE(encodeRecord(bytes, frame, std::string(kMaxRecordBytes - bytes.size() - 6, 'y')));
    ASSERT_EQ(bytes.size(), kMaxRecordBytes);
    SubtitleList list;
    ASSERT_TRUE(list.assign(bytes));
    // The end marker is written just past a full-sized payload, so the buffer has room for the
    // limit plus 4 bytes.
    EXPECT_EQ(loadUint32LE(list.data() + kMaxRecordBytes), 0xFFFFFFFFu);
    // Even the smallest record (6 bytes, empty text) is refused once the limit is reached.
    EXPECT_FALSE(list.append(frame + 1, ""));
    EXPECT_NE(list.lookUp(static_cast<std::int32_t>(frame), true), nullptr);
}

// A null expected means the lookup must find nothing.
struct LookupStep {
    std::int32_t frame;
    bool restart;
    const char* expected;  // null: none
};

struct LookupCase {
    const char* name;
    std::vector<std::pair<std::uint32_t, std::string>> records;
    std::vector<LookupStep> steps;
};

class SubtitleLookup : public ::testing::TestWithParam<LookupCase> {};

// lookUp returns a pointer to a record's length byte. The text starts one byte later, and the byte
// itself equals the text length plus 1.
TEST_P(SubtitleLookup, FollowsTheCursor) {
    SubtitleList list;
    ASSERT_TRUE(list.assign(makeRecords(GetParam().records)));
    int index = 0;
    for (const LookupStep& step : GetParam().steps) {
        const std::uint8_t* found = list.lookUp(step.frame, step.restart);
        if (!step.expected) {
            EXPECT_EQ(found, nullptr) << "step " << index;
        } else {
            ASSERT_NE(found, nullptr) << "step " << index;
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(found + 1)), step.expected) << "step " << index;
            EXPECT_EQ(found[0], std::string(step.expected).size() + 1);
        }
        ++index;
    }
}

// These cases show that lookUp matches the exact frame only and searches forward from the cursor
// unless restart is set. A miss leaves the cursor at the first later record: 120 misses, yet 150
// is then found. After 150, asking for 100 without a restart misses. A hit leaves the cursor on
// the record, so the same frame is found twice. Of several records sharing a frame, the first is
// returned. After missing past the last record, only a restart finds it again.
INSTANTIATE_TEST_SUITE_P(
    Cases, SubtitleLookup,
    ::testing::Values(
        LookupCase{"BetweenRecordsThenForwardThenBack",
                   {{100, "first"}, {150, "second"}},
                   {{120, true, nullptr}, {150, false, "second"}, {100, false, nullptr}, {100, true, "first"}}},
        LookupCase{"SameFrameTwice", {{10, "a"}, {20, "b"}}, {{20, false, "b"}, {20, false, "b"}}},
        LookupCase{"SharedFrameFindsFirst", {{5, "x"}, {5, "y"}, {9, "z"}}, {{5, true, "x"}, {5, false, "x"}, {9, false, "z"}}},
        LookupCase{"PastTheLastRecord", {{1, "a"}}, {{2, true, nullptr}, {1, false, nullptr}, {1, true, "a"}}},
        LookupCase{"EmptyList", {}, {{0, true, nullptr}, {7, false, nullptr}}},
        LookupCase{"FrameZero", {{0, "start"}}, {{0, true, "start"}}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// After a jump the record in effect is found, and the cursor is left where a
// restarted lookup leaves it, so the steps after the jump go on as usual.
TEST(SubtitleList, InEffectFindsTheLatestRecordAtOrBeforeTheFrame) {
    // inEffect returns the latest record whose frame is at or before the one asked for. For the
    // tied frame 20 it gives b1, the first of the two, and before frame 10 it gives nothing.
    SubtitleList list;
    ASSERT_TRUE(list.assign(makeRecords({{10, "a"}, {20, "b1"}, {20, "b2"}, {30, "c"}})));
    const std::vector<std::pair<std::int32_t, const char*>> cases = {
        {0, nullptr}, {9, nullptr}, {10, "a"}, {15, "a"}, {20, "b1"}, {29, "b1"}, {30, "c"}, {1000, "c"}};
    for (const auto& [frame, expected] : cases) {
        const std::uint8_t* found = list.inEffect(frame);
        // The cursor is read before the restarted lookUp, so the check below proves that inEffect
        // moved it to exactly the same place.
        const std::size_t cursor = list.cursor();
        (void)list.lookUp(frame, true);
        EXPECT_EQ(cursor, list.cursor()) << frame;
        if (!expected) {
            EXPECT_EQ(found, nullptr) << frame;
        } else {
            ASSERT_NE(found, nullptr) << frame;
            EXPECT_STREQ(reinterpret_cast<const char*>(found + 1), expected) << frame;
        }
    }
    (void)list.inEffect(25);
    const std::uint8_t* next = list.lookUp(30, false);
    ASSERT_NE(next, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(next + 1), "c");
    SubtitleList empty;
    EXPECT_EQ(empty.inEffect(5), nullptr);
}

// The second record's length byte of 4 covers 'c', 0, 'd', 0. Its text ends at the first zero, so
// it decodes as "c" and the 'd' is dropped.
TEST(SubtitleList, DecodesRecordsUpToTheirZeroByte) {
    std::vector<std::uint8_t> bytes = makeRecords({{7, "ab"}});
    bytes.insert(bytes.end(), {8, 0, 0, 0, 4, 'c', 0, 'd', 0});
    auto records = decodeRecords(bytes);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], (SubtitleRecord{7, "ab"}));
    EXPECT_EQ(records[1], (SubtitleRecord{8, "c"}));
}

}  // namespace
}  // namespace kelvra::sunvel::subtitles
