// BMP, PNG and raw RGB input (see image_input.h).
#include "tools/qelenc/image_input.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "common/base/file_io.h"
#include "common/image/image_file.h"

namespace kelvra::tools::qelenc {

namespace {

// Lower-cases the extension byte by byte, so ".BMP" and ".Png" match the filters in
// listFrameFiles; a path without an extension gives an empty string.
std::string lowerExtension(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

}  // namespace

// A read error is passed on as it is, while a decode error gets the path put in front; decodeImage
// picks the format from the bytes, not from the extension.
kelvra::Result<RgbImage> readImage(const std::filesystem::path& path) {
    auto bytes = kelvra::readWholeFile(path);
    if (!bytes) return bytes.error();
    auto image = kelvra::image::decodeImage(*bytes);
    if (!image) return kelvra::makeError(path.string() + ": " + image.error().message);
    return image;
}

kelvra::Result<std::vector<std::filesystem::path>> listFrameFiles(const std::filesystem::path& folder) {
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    // The error-code form of directory_iterator does not throw: if the folder cannot be opened the
    // loop runs zero times, and ec is checked after it.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const auto ext = lowerExtension(entry.path());
        if (entry.is_regular_file() && (ext == ".bmp" || ext == ".png")) files.push_back(entry.path());
    }
    if (ec) return kelvra::makeError("cannot read the folder " + folder.string() + ": " + ec.message());
    // Paths sort by name, so "10.bmp" comes before "9.bmp" unless frame names are zero-padded.
    std::sort(files.begin(), files.end());
    if (files.empty()) return kelvra::makeError("no .bmp or .png files in " + folder.string());
    return files;
}

kelvra::Result<std::optional<RgbImage>> readRawFrame(std::FILE* in, std::uint32_t width, std::uint32_t height) {
    RgbImage image{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 3)};
    const std::size_t got = std::fread(image.pixels.data(), 1, image.pixels.size(), in);
    // Zero bytes read is a clean end of stream and gives an empty optional, not an error; any
    // other short read is a truncated frame.
    if (got == 0) return std::optional<RgbImage>();
    if (got != image.pixels.size())
        return kelvra::makeError("raw input ended inside a frame (" + std::to_string(got) + " of " +
                                 std::to_string(image.pixels.size()) + " bytes)");
    return std::optional<RgbImage>(std::move(image));
}

}  // namespace kelvra::tools::qelenc
