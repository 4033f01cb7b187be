// libFuzzer entry for subtitle files: Load file on arbitrary bytes, then every
// language, the lookup and the band renderer on whatever records it accepted.
// Beyond "no crash, no UB" it checks what Save relies on: the list only ever
// holds well-formed records, and a refused language switch changes neither
// the current language nor the list.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "fuzz/support/invariant.h"
#include "sunvel/subtitles/render_subtitle.h"
#include "sunvel/subtitles/subtitle_document.h"

namespace {

using namespace kelvra::sunvel::subtitles;

// The document opens files by name; an in-memory file keeps runs off the disk.
class MemoryFile {
public:
    MemoryFile(const std::uint8_t* data, std::size_t size) : m_fd(::memfd_create("subtitles", MFD_CLOEXEC)) {
        if (m_fd >= 0 && size > 0 && ::write(m_fd, data, size) != static_cast<ssize_t>(size)) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~MemoryFile() {
        if (m_fd >= 0) ::close(m_fd);
    }
    bool ok() const { return m_fd >= 0; }
    std::string name() const { return "/proc/self/fd/" + std::to_string(m_fd); }

private:
    int m_fd;
};

using kelvra::fuzz::require;

std::vector<std::uint8_t> recordsOf(const SubtitleList& list) { return {list.records().begin(), list.records().end()}; }

void renderEvery(SubtitleList& list, const SubtitleFonts& fonts) {
    static std::vector<std::uint8_t> band(kBandBytesPerColumn * 400);
    int count = 0;
    for (const SubtitleRecord& record : list.decoded()) {
        if (++count > 32) break;
        const std::uint8_t* found = list.lookUp(static_cast<std::int32_t>(record.frame & 0x7FFFFFFF), count == 1);
        if (!found) continue;
        (void)renderSubtitle(found, band, 400, true, count % 2 == 0, fonts);
        (void)renderSubtitle(found, band, 57, count % 3 == 0, false, fonts);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const SubtitleFonts fonts = loadFonts().value();
    MemoryFile file(data, size);
    if (!file.ok()) return 0;
    // One document for all runs, as the player has: its 300,000-byte list is
    // allocated once, and every load must leave it consistent for the next.
    static SubtitleDocument doc;
    doc.setFileName(file.name());
    if (!doc.loadFile()) return 0;
    // The editor's Close between documents; it also releases the file.
    struct CloseAfterRun {
        SubtitleDocument& document;
        ~CloseAfterRun() { document.close(); }
    } closer{doc};
    require(validateRecords(doc.list().records()).ok(), "the loaded list holds malformed records");
    renderEvery(doc.list(), fonts);
    for (const FourCC& code : std::vector<FourCC>(doc.fileLanguages())) {
        const FourCC before = doc.currentLanguage();
        const std::vector<std::uint8_t> records = recordsOf(doc.list());
        if (!doc.selectLanguage(code)) {
            require(doc.currentLanguage() == before, "a refused switch changed the current language");
            require(recordsOf(doc.list()) == records, "a refused switch changed the list");
            continue;
        }
        require(doc.currentLanguage() == code, "a switch that succeeded left another language current");
        require(validateRecords(doc.list().records()).ok(), "a switch put malformed records in the list");
        renderEvery(doc.list(), fonts);
    }
    return 0;
}
