// The seam between the window logic and whatever shows windows. The logic
// (dialog, movie, slide-show sessions, the sound buffer, directory choice)
// lives in this library and never draws; a backend runs each window's modal
// loop, feeds the session the user's input and applies what the session
// computed. The headless backend prints transcript lines and takes answers;
// a Qt backend reuses the same sessions unchanged.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ventrix/frontend/windows/layout.h"

namespace kelvra::ventrix::frontend::windows {

class DialogSession;
class MovieSession;
class SlideSession;
struct TextRecord;

// What a display offers the arithmetic: edge widths of sunken/raised
// controls, the full-screen work area (where dialogs are centred), the
// screen (movies and slides) and the vertical pixels per inch (fonts).
// The dialog's modal frame and caption bar enlarge its window around the
// client area: the frame on every side, the caption above the client.
struct WindowMetrics {
    Size edge{2, 2};
    Size dialogFrame{3, 3};
    std::int32_t captionHeight = 19;
    Size fullScreen{640, 480};
    Size screen{640, 480};
    std::int32_t pixelsPerInch = 96;
};

enum class ShowCommand { kMinimize, kRestore, kShow, kHide };

// The open window of a dialog as its session sees it. The session calls
// these from inside the modal loop (an action script's `end`, `refresh` ...).
class DialogView {
public:
    virtual ~DialogView() = default;
    // The session has ended; leave the modal loop when control returns to it.
    virtual void close() = 0;
    // Artwork, geometry, title or timer changed: show the session's state again.
    virtual void rebuild() = 0;
    virtual void showWindow(ShowCommand command) = 0;
    virtual void textChanged(const TextRecord& text) = 0;
};

class WindowBackend {
public:
    virtual ~WindowBackend() = default;

    virtual WindowMetrics metrics() const = 0;

    // Runs the dialog's window modally: creates it through session.create(),
    // feeds it input until the session has ended, and returns the value the
    // window ended with.
    virtual std::int32_t runDialog(DialogSession& session) = 0;

    // Run a movie or slide-show window; return the script's result
    // (FINISHED 0, ABORTED 1, ERROR -1).
    virtual std::int32_t runMovie(MovieSession& session) = 0;
    virtual std::int32_t runSlides(SlideSession& session) = 0;

    // The "Select Directory" dialog: the chosen path after OK, nothing after Cancel.
    virtual std::optional<std::string> selectDirectory(std::string_view startPath,
                                                       std::optional<std::string_view> prompt) = 0;

    // Stops whatever sound plays.
    virtual void stopSound() = 0;
    // Plays a wave file held in memory. The bytes stay valid until the next
    // stopSound(). With `wait`, returns when the sound has ended.
    virtual void playSound(std::span<const std::uint8_t> wave, std::string_view name, bool wait) = 0;
};

}  // namespace kelvra::ventrix::frontend::windows
