// The window tests' platform, bitmaps and registry.
#include "tests/ventrix/frontend/windows/window_fixture.h"

#include <fstream>
#include <random>

#include <gtest/gtest.h>

#include "common/base/file_io.h"
#include "common/image/bmp.h"
#include "ventrix/frontend/platform/records.h"
#include "ventrix/frontend/windows/register_windows.h"
#include "ventrix/script/machine.h"

namespace kelvra::ventrix::frontend::windows::test {
namespace {

using script::Value;

// Set by the fixture's constructor, so that the native routines, which get only a call record, can
// print. Only one fixture at a time can use it.
TestPlatform* g_platform = nullptr;

// Prints the first argument as a number to the transcript and returns 0.
Value nativeNote(script::CallRecord* record) {
    g_platform->printLine("[note] " + std::to_string(platform::numberArgument(record, 0)));
    return 0;
}

Value nativeSay(script::CallRecord* record) {
    g_platform->printLine("[say] " + std::string(platform::textArgument(record, 0)));
    return 0;
}

// Stops the machine that made this call, which ends that run.
Value nativeExit(script::CallRecord* record) {
    script::stop(record->machine);
    return 0;
}

// Besides the three routines, this registers the string type's value property and the EMPTY string
// and NULL script, which scripts write as $EMPTY and %NULL. It also registers the script names of
// the record types.
void registerTestRoutines(script::Registry& r) {
    using script::make_signature;
    r.register_routine("note", nativeNote, script::ValueKind::none,
                       make_signature(0, 1, {platform::kArgNumber, script::kRestNone}));
    r.register_routine("say", nativeSay, script::ValueKind::none,
                       make_signature(0, 1, {platform::kArgString, script::kRestNone}));
    r.register_routine("exit", nativeExit, script::ValueKind::none, make_signature(0, 0, {script::kRestNone}));
    r.register_property(platform::kStringType, "value", script::ValueKind::string, 0);
    r.register_string("EMPTY", script::emptyText());
    r.register_script("NULL", script::nullScript());
    r.register_type("button", platform::kButtonType);
    r.register_type("dialog", platform::kDialogType);
    r.register_type("movie_player", platform::kMoviePlayerType);
    r.register_type("string", platform::kStringType);
    r.register_type("slideshow", platform::kSlideshowType);
    r.register_type("text", platform::kTextType);
}

// A random suffix gives each fixture its own folder under the temporary directory.
std::filesystem::path freshFolder() {
    std::random_device random;
    auto folder = std::filesystem::temp_directory_path() / ("vx-windows-" + std::to_string(random()));
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace

// Each box's flags are kept for tests to inspect and the box goes into the transcript. The answer
// is OK every time.
int TestPlatform::messageBox(std::string_view caption, std::string_view text, std::uint32_t flags) {
    boxFlags.push_back(flags);
    m_run.printBox(caption, text);
    return platform::kBoxResultOk;
}

// Resources are files in the fixture folder and are never reported as coming over HTTP. An empty
// name or a missing file yields no bytes.
std::vector<std::uint8_t> TestPlatform::loadResource(std::string_view name, bool* cameFromHttp) {
    if (cameFromHttp != nullptr) *cameFromHttp = false;
    if (name.empty()) return {};
    auto bytes = kelvra::readWholeFile(m_folder / std::string(name));
    return bytes ? std::move(*bytes) : std::vector<std::uint8_t>{};
}

// Palette entry i is (i/2, 255 - i, i), so each of the 256 indices has its own colour.
std::vector<std::uint8_t> makeBitmap(std::uint32_t width, std::uint32_t height) {
    std::vector<kelvra::image::Rgb> palette(256);
    for (std::uint32_t i = 0; i < 256; ++i)
        palette[i] = {static_cast<std::uint8_t>(i / 2), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i)};
    // Pixel bytes count up in file order: the bottom row first.
    const std::uint32_t stride = (width + 3) & ~3u;
    // Rows are stride bytes apart in the file. With width 5 (stride 8), the bottom row holds 0..4
    // and the next row up holds 8..12. Values past 255 wrap in the uint8 cast.
    std::vector<std::uint8_t> indices(std::size_t(width) * height);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            indices[std::size_t(y) * width + x] = static_cast<std::uint8_t>((height - 1 - y) * stride + x);
    return kelvra::image::encodeBmp8(width, height, indices, palette);
}

// folder is declared before platform, so the folder exists when the platform takes it. The object
// factory builds a StringRecord for the string type itself and hands every other code to makers.
WindowFixture::WindowFixture() : folder(freshFolder()), platform(folder) {
    g_platform = &platform;
    registry.setObjectFactory([this](std::int32_t code) {
        if (code == platform::kStringType) return script::makeInstanceRecord<platform::StringRecord>();
        return makers.make(code);
    });
    registerWindowTypes(registry, platform, makers);
    registerTestRoutines(registry);
}

WindowFixture::~WindowFixture() {
    // Clears the current platform and the global pointer before the folder is removed, so nothing
    // later reaches this fixture's platform through them.
    platform::setCurrentPlatform(nullptr);
    g_platform = nullptr;
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}

void WindowFixture::writeFile(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    std::ofstream out(folder / name, std::ios::binary);
    // The file is written in binary mode so the bytes reach it unchanged.
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WindowFixture::writeBitmap(const std::string& name, std::int32_t width, std::int32_t height) const {
    writeFile(name, makeBitmap(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)));
}

// A failed compile fails the test with the log and runs nothing. Successful results stay in kept
// for the fixture's lifetime. The return value is the whole transcript so far, not just this run's
// output.
std::string WindowFixture::run(std::string_view text) {
    script::CompileResult result = script::compileScript(text, registry, log);
    EXPECT_TRUE(result) << log.text();
    if (result) {
        script::run(result.list);
        kept.push_back(std::move(result));
    }
    return platform.text();
}

void* WindowFixture::object(std::string_view name) const {
    const script::ObjectEntry* entry = registry.findObject(name);
    // Returns nullptr for a name that was never declared.
    return entry != nullptr ? entry->instance : nullptr;
}

}  // namespace kelvra::ventrix::frontend::windows::test
