// What the player's tests share: the test movie with key frames far apart,
// the settings of a colour depth, a movie written into a test folder, and
// the check of a saved frame's pixels against the reference.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "sunvel/player/settings_record.h"
#include "tests/qellib/test_movie.h"
#include "tests/sunvel/player/expected_frame.h"

namespace kelvra::sunvel::player::test {

// 48 x 24, 25 frames at 10 a second, key frames 10 apart, three branches, sound.
qellib::test::TestMovieLayout farKeysMovie();

// A colour depth of 8, 16 or 24 bits; 5-6-5 and fast decompression when asked.
SettingsRecord depthSettings(int bits, bool is565 = false, bool fast = false);

// The movie of `layout` written as movie.avi in `dir`.
qellib::test::TestAvi writeMovie(const qellib::test::TempDir& dir, const qellib::test::TestMovieLayout& layout);

// A saved BMP holds exactly the expected pixels after its headers (where its
// pixel offset says); bytes before `from` (a band checked otherwise) are not
// compared.
::testing::AssertionResult savedPixelsAre(const std::vector<std::uint8_t>& bmp, const ExpectedFrame& expected,
                                          std::size_t from = 0);

}  // namespace kelvra::sunvel::player::test
