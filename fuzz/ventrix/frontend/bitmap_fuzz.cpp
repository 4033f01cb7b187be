// Fuzzes bitmap_load and bitmap_remap with whole bitmap files, remapping onto
// a fixed 256-colour palette and onto a small one.
#include <cstdint>
#include <memory>
#include <vector>

#include "ventrix/frontend/bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelvra::ventrix::frontend;
    // Built once: entry i is (i, i, 255 - i, 0), so entry 0 is (0, 0, 255, 0) and entry 255 is
    // (255, 255, 0, 0), giving 256 distinct targets.
    static const PaletteHandle grey = [] {
        auto palette = std::make_shared<LogicalPalette>();
        for (int i = 0; i < 256; ++i)
            palette->entries.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i),
                                        static_cast<std::uint8_t>(255 - i), 0});
        return palette;
    }();
    // Only two entries, so remapping must force every colour onto one of them.
    static const PaletteHandle small = std::make_shared<LogicalPalette>(
        LogicalPalette{0x300, {{0, 0, 0, 0}, {255, 255, 255, 0}}});

    const std::vector<std::uint8_t> file(data, data + size);
    // Ignores the name and returns the input bytes for any name asked for.
    const ResourceLoader loader = [&file](std::string_view) { return file; };
    for (const PaletteHandle& target : {grey, small}) {
        BitmapImage image;
        // Loaded afresh for each palette because the image is released at the end of the loop; a
        // result other than 1 ends the run for both palettes.
        if (bitmap_load("fuzz.bmp", image, loader) != 1) return 0;
        bitmap_remap(image, target);
        // A second remap runs on an image that has already been remapped.
        bitmap_remap(image, target);
        (void)image.pixelBytes();
        bitmap_release(image);
    }
    return 0;
}
