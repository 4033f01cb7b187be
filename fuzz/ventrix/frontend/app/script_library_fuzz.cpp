// Runs fuzzed scripts the way `ventrix` runs a disc's script: compiled with
// the whole built-in library registered, then run on the headless platform
// with a few standing answers for the windows. The registry store and every
// file live in a scratch folder; no program is started (exec is refused),
// no address is fetched, and a step budget ends scripts that loop or
// recurse without end. Scripts whose texts could lead out of the scratch
// folder (other drives, "..", rooted paths, addresses) are skipped.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "ventrix/frontend/app/builtin_library.h"
#include "ventrix/frontend/app/headless_platform.h"
#include "ventrix/frontend/platform/records.h"
#include "ventrix/script/compiler.h"
#include "ventrix/script/machine.h"
#include "ventrix/script/message_log.h"
#include "ventrix/script/registry.h"

namespace {

using namespace kelvra::ventrix;
using namespace kelvra::ventrix::frontend;

constexpr std::size_t kMaxScript = 16000;
constexpr std::int64_t kStepsPerInput = 20000;

// The headless platform, except that nothing comes over HTTP.
class ScratchPlatform final : public platform::Platform {
public:
    explicit ScratchPlatform(app::HeadlessSettings settings) : m_headless(m_out, std::move(settings)) {}

    int messageBox(std::string_view caption, std::string_view text, std::uint32_t flags) override {
        return m_headless.messageBox(caption, text, flags);
    }
    windows::WindowBackend& windowBackend() override { return m_headless.windowBackend(); }
    platform::ScriptedRun* scriptedRun() override { return m_headless.scriptedRun(); }
    bool runProgram(std::string_view commandLine, int showState) override {
        return m_headless.runProgram(commandLine, showState);
    }
    bool allowExec() const override { return false; }
    bool allowRemoteScripts() const override { return false; }
    bool debugMode() const override { return m_headless.debugMode(); }
    void setDebugMode(bool on) override { m_headless.setDebugMode(on); }
    std::vector<std::uint8_t> loadResource(std::string_view name, bool* cameFromHttp) override {
        if (cameFromHttp != nullptr) *cameFromHttp = false;
        if (name.find(':') != std::string_view::npos && name.substr(0, 2) != "C:" && name.substr(0, 2) != "c:")
            return {};
        return m_headless.loadResource(name, cameFromHttp);
    }

private:
    std::ostringstream m_out;
    app::HeadlessPlatform m_headless;
};

std::filesystem::path& scratchDisc() {
    static std::filesystem::path disc;
    return disc;
}

// True when a string literal could name a place outside the scratch folder
// (or a remote one): only paths relative to the scratch disc or on drive C.
// Literals are read with the scanner's escapes ("/x" stands for x); paths
// are only ever made of literals and what the library returns.
bool leavesScratch(std::string_view text) {
    for (std::size_t at = text.find('"'); at != std::string_view::npos;) {
        std::string literal;
        std::size_t i = at + 1;
        for (; i < text.size() && text[i] != '"'; ++i) {
            if (text[i] == '/' && i + 1 < text.size()) ++i;
            literal.push_back(text[i]);
        }
        if (!literal.empty() && (literal.front() == '\\' || literal.front() == '/')) return true;
        if (literal.find("..") != std::string::npos || literal.find('/') != std::string::npos) return true;
        for (std::size_t colon = literal.find(':'); colon != std::string::npos; colon = literal.find(':', colon + 1))
            if (colon == 0 || (literal[colon - 1] != 'C' && literal[colon - 1] != 'c')) return true;
        for (char& c : literal) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (literal.find("http") != std::string::npos) return true;
        at = i < text.size() ? text.find('"', i + 1) : std::string_view::npos;
    }
    return false;
}

void putLE(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

// A 4 x 4 bottom-up 24-bit bitmap, enough for a backdrop, a button or a slide.
void writeBitmap(const std::filesystem::path& file) {
    constexpr std::uint32_t kSide = 4, kRow = kSide * 3, kPixels = kRow * kSide;
    std::string bmp = "BM";
    putLE(bmp, 54 + kPixels, 4);
    putLE(bmp, 0, 4);
    putLE(bmp, 54, 4);
    putLE(bmp, 40, 4);
    putLE(bmp, kSide, 4);
    putLE(bmp, kSide, 4);
    putLE(bmp, 1, 2);
    putLE(bmp, 24, 2);
    for (int i = 0; i < 6; ++i) putLE(bmp, 0, 4);
    for (std::uint32_t i = 0; i < kPixels; ++i) bmp.push_back(static_cast<char>(i * 37));
    std::ofstream(file, std::ios::binary) << bmp;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/kelvra-script-fuzz-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (made == nullptr) std::abort();
    const std::filesystem::path root(made);
    std::filesystem::create_directories(root / "home" / "drive_c");
    std::filesystem::create_directories(root / "disc");
    ::setenv("KELVRA_HOME", (root / "home").c_str(), 1);
    scratchDisc() = root / "disc";
    // Files the seeds read, show and run.
    std::ofstream(root / "disc" / "sub.cfg") << "message(\"ran\", \"sub\");";
    for (const char* art : {"back.bmp", "b.bmp", "c.bmp", "one.bmp"}) writeBitmap(root / "disc" / art);
    std::ofstream(root / "disc" / "lines.txt") << "first\r\nsecond\nthird";
    // `script.read` compiles against the program's registry, as in the program.
    static ScratchPlatform programPlatform{app::HeadlessSettings{}};
    app::registerBuiltinLibrary(script::programRegistry(), programPlatform);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxScript) return -1;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (leavesScratch(text)) return -1;
    std::error_code ec;
    std::filesystem::current_path(scratchDisc(), ec);

    app::HeadlessSettings settings;
    settings.answers = {"300", "301", "1", "C:\\PICKED", "0", "302", "2"};
    ScratchPlatform platform(std::move(settings));
    script::Registry registry;
    app::registerBuiltinLibrary(registry, platform);
    script::MessageLog log;
    script::CompileResult compiled = script::compileScript(text, registry, log);
    if (!compiled) return 0;
    script::limitSteps(kStepsPerInput);
    script::run(compiled.list);
    script::limitSteps(-1);
    // The one `system` record outlives this input's code and objects: forget
    // any text of theirs it holds.
    if (const script::ObjectEntry* system = registry.findObject("system"))
        static_cast<platform::SystemRecord*>(system->instance)->install_key = script::textValue(script::emptyText());
    return 0;
}
