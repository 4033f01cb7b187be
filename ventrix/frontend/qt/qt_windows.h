// The Qt window backend: dialogs and slide shows in real windows, each one
// saved by `--snapshot` after its first paint and, in a scripted run, given
// the next `--answer` as the user's input and printed as headless mode
// prints it. Sounds play through SDL2; movies in the movie window.
#pragma once

#include "ventrix/frontend/platform/scripted_run.h"
#include "ventrix/frontend/qt/snapshots.h"
#include "ventrix/frontend/qt/wave_player.h"
#include "ventrix/frontend/windows/headless_windows.h"
#include "ventrix/frontend/windows/window_backend.h"

namespace kelvra::ventrix::frontend::qt {

class DialogWindow;

class QtWindows final : public windows::WindowBackend {
public:
    // `run` is null when a person answers the windows.
    QtWindows(platform::ScriptedRun* run, Snapshots& snapshots);

    windows::WindowMetrics metrics() const override;
    std::int32_t runDialog(windows::DialogSession& session) override;
    std::int32_t runMovie(windows::MovieSession& session) override;
    std::int32_t runSlides(windows::SlideSession& session) override;
    std::optional<std::string> selectDirectory(std::string_view startPath,
                                               std::optional<std::string_view> prompt) override;
    void stopSound() override { m_sound.stop(); }
    void playSound(std::span<const std::uint8_t> wave, std::string_view name, bool wait) override;

private:
    // Feeds the next answer to an open dialog, again after each click that
    // leaves it open (display(n), n != 0).
    void answerDialog(DialogWindow& window, windows::DialogSession& session);
    platform::ScriptedRun* m_run;
    Snapshots& m_snapshots;
    WavePlayer m_sound;
};

}  // namespace kelvra::ventrix::frontend::qt
