// The --save-frame run (see save_frame.h): the engine with a host that has
// no windows, asks for the seek at the first pump and writes the picture at
// the first pump after the sought frame was shown.
#include "sunvel/player/save_frame.h"

#include <cctype>

#include "common/base/file_io.h"
#include "sunvel/player/player.h"

namespace kelvra::sunvel::player {

namespace {

// A PlayerUi with no window that drives one run through processEvents. The first pump asks for the
// seek. setPosition marks the sought frame as shown. The next pump writes the frame and ends the
// loop.
class SaveFrameUi : public PlayerUi {
public:
    // Set after construction, because the Player takes this object in its own constructor.
    Player* player = nullptr;
    long long target = 0;
    std::string outPath;
    std::ostream* errors = nullptr;
    bool requested = false, shown = false, written = false;
    std::string failure;

    bool processEvents(bool) override {
        PlayerControls& c = player->c;
        if (!player->movieOpen()) {
            c.bQuit = true;
            return false;
        }
        if (!requested) {
            requested = true;
            // The target is clamped to the seek's 32-bit range: -5 asks for frame 0, and
            // 5000000000 asks for 0xFFFFFFFF.
            player->seekRequest(std::uint32_t(target < 0 ? 0 : target > 0xFFFFFFFFll ? 0xFFFFFFFFll : target));
            return true;
        }
        if (shown && !written) {
            const auto bytes = player->dib.bmpFile();
            if (bytes.empty()) {
                failure = "the movie has no picture";
            } else if (auto status = kelvra::writeFileAtomically(outPath, bytes); !status) {
                failure = status.error().message;
            }
            // Set even when the write failed, so the check below ends the loop instead of trying
            // the write again.
            written = true;
        }
        if (written) {
            c.bQuit = true;
            return false;
        }
        return true;
    }
    void setPosition(int) override {
        // A position report counts as the frame shown only after the seek was requested and the
        // player has cleared bSeek; reports made while bSeek is still set are ignored.
        if (requested && !player->c.bSeek) shown = true;
    }
    void messageBox(const std::string& text, BoxIcon) override {
        // Keeps only the first message, so a later box does not hide the first cause.
        if (failure.empty()) failure = text;
    }
};

}  // namespace

int saveFrame(const std::string& movie, long long frame, const std::string& outPath, const SettingsRecord& settings,
              std::ostream& errors, const SubtitleSource& subtitles) {
    subtitles::SubtitleDocument document;
    if (!subtitles.file.empty()) {
        document.setFileName(subtitles.file);
        if (auto ok = document.loadFile(); !ok) {
            errors << ok.error().message << "\n";
            return 1;
        }
        // The damage report is only printed; a damaged subtitle file still goes on to the frame.
        if (!document.damageReport().empty()) errors << document.damageReport() << "\n";
        if (!subtitles.language.empty()) {
            // The code is the first four characters of the language, upper-cased and padded with
            // spaces: "en" gives "EN  ".
            subtitles::FourCC code{' ', ' ', ' ', ' '};
            for (std::size_t i = 0; i < 4 && i < subtitles.language.size(); ++i)
                code[i] = char(std::toupper(static_cast<unsigned char>(subtitles.language[i])));
            if (auto ok = document.selectLanguage(code); !ok) {
                errors << ok.error().message << "\n";
                return 1;
            }
        }
    }
    // document is declared before player, so it lives as long as the player that points at it.
    SaveFrameUi ui;
    Player player(ui);
    ui.player = &player;
    ui.target = frame;
    ui.outPath = outPath;
    player.c.bDemo = false;
    player.silent = true;
    player.directDraw = false;
    player.applySettings(settings);
    if (!subtitles.file.empty()) {
        player.subtitles = &document;
        player.c.bSubtitles = true;
    }
    player.c.szMovieFile = movie;
    player.openAndPlay();
    // Success needs the write to have happened with no failure recorded. A loop that ended before
    // the sought frame was shown leaves written false and gives the general message.
    if (!ui.written || !ui.failure.empty()) {
        errors << (ui.failure.empty() ? std::string("the frame could not be shown") : ui.failure) << "\n";
        return 1;
    }
    return 0;
}

}  // namespace kelvra::sunvel::player
