// The player tests' shared movies and checks (see player_test_movies.h).
#include "tests/sunvel/player/player_test_movies.h"

#include <algorithm>

namespace kelvra::sunvel::player::test {

qellib::test::TestMovieLayout farKeysMovie() {
    // Key frames fall at 0, 10 and 20 of the 25 frames, so seeks to 9 or 19 have nine frames to
    // decode before the target.
    return {.width = 48, .height = 24, .frames = 25, .keyInterval = 10, .branchStarts = {0, 8, 16}, .audio = true};
}

SettingsRecord depthSettings(int bits, bool is565, bool fast) {
    SettingsRecord r;
    // Bits are stored as the record's depth code, not as a count of bits.
    r.colorDepth = SettingsRecord::depthCode(bits);
    // 5-6-5 is on only with kMenuChecked; off is stored as 1, while fast decompression off is 0.
    r.format565 = is565 ? kMenuChecked : 1;
    r.fastDecompression = fast ? kMenuChecked : 0;
    return r;
}

qellib::test::TestAvi writeMovie(const qellib::test::TempDir& dir, const qellib::test::TestMovieLayout& layout) {
    // Returns the built movie, so callers still have its frames and byte offsets after writing it.
    qellib::test::TestAvi avi = qellib::test::buildTestAvi(layout);
    qellib::test::writeFile(dir.file("movie.avi"), avi.bytes);
    return avi;
}

::testing::AssertionResult savedPixelsAre(const std::vector<std::uint8_t>& bmp, const ExpectedFrame& expected,
                                          std::size_t from) {
    // Fewer than 14 bytes cannot hold the pixel offset read at byte 10.
    if (bmp.size() < 14) return ::testing::AssertionFailure() << "the file has " << bmp.size() << " bytes";
    const std::uint32_t offBits = le32(&bmp[10]);
    // The file must end exactly where the expected pixels end, counting from its own pixel offset.
    if (bmp.size() != offBits + expected.pixels.size())
        return ::testing::AssertionFailure() << "the file has " << bmp.size() << " bytes, not " << offBits << " + "
                                             << expected.pixels.size();
    // The comparison starts `from` bytes into the pixels on both sides; a mismatch is reported by
    // its index in the whole pixel buffer.
    const auto mismatch = std::mismatch(expected.pixels.begin() + std::ptrdiff_t(from), expected.pixels.end(),
                                        bmp.begin() + std::ptrdiff_t(offBits + from));
    if (mismatch.first != expected.pixels.end())
        return ::testing::AssertionFailure() << "pixel byte " << (mismatch.first - expected.pixels.begin()) << " is "
                                             << int(*mismatch.second) << ", not " << int(*mismatch.first);
    return ::testing::AssertionSuccess();
}

}  // namespace kelvra::sunvel::player::test
