// The headless window backend: each window becomes transcript lines and
// each window's result comes from the scripted run's answers, as `ventrix --headless` promises. The sessions still load and check
// artwork, so missing bitmaps end windows exactly as they would on screen.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ventrix/frontend/platform/scripted_run.h"
#include "ventrix/frontend/windows/window_backend.h"

namespace kelvra::ventrix::frontend::windows {

// An answer as a number: its leading integer after white space (as atoi
// reads it); 0 when it has none.
std::int32_t answerNumber(std::string_view answer);

// Whether the movie window could open a movie file; without one, every
// movie counts as playable.
using MovieCheck = std::function<bool(std::string_view name)>;

class HeadlessWindows final : public WindowBackend {
public:
    explicit HeadlessWindows(platform::ScriptedRun& run, MovieCheck movieCheck = {})
        : m_run(run), m_movieCheck(std::move(movieCheck)) {}

    WindowMetrics metrics() const override { return {}; }
    std::int32_t runDialog(DialogSession& session) override;
    std::int32_t runMovie(MovieSession& session) override;
    std::int32_t runSlides(SlideSession& session) override;
    std::optional<std::string> selectDirectory(std::string_view startPath,
                                               std::optional<std::string_view> prompt) override;
    void stopSound() override {}
    void playSound(std::span<const std::uint8_t> wave, std::string_view name, bool wait) override;

private:
    // Clicks buttons of a dialog shown with display(n) until an answer is not one.
    void clickThrough(DialogSession& session);
    std::int32_t answerOr(std::int32_t fallback);

    platform::ScriptedRun& m_run;
    MovieCheck m_movieCheck;
};

}  // namespace kelvra::ventrix::frontend::windows
