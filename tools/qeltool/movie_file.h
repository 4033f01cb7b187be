// A Qel AVI movie read whole and checked by the movie library's reader, for
// qeltool's info, verify and decode.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "common/base/result.h"
#include "qellib/avi_layout.h"

namespace kelvra::tools::qeltool {

struct MovieFile {
    std::vector<std::uint8_t> bytes;
    qellib::QelAviInfo info;

    std::span<const std::uint8_t> frame(std::uint32_t number) const {
        const auto& chunk = info.video[number];
        return std::span<const std::uint8_t>(bytes).subspan(chunk.offset, chunk.size);
    }
    bool isKeyFrame(std::uint32_t number) const {
        const auto f = frame(number);
        return qellib::isIntraFrame(f.data(), f.size());
    }
};

// Fails with the file name and the reader's reason.
kelvra::Result<MovieFile> loadMovie(const std::filesystem::path& path);

}  // namespace kelvra::tools::qeltool
