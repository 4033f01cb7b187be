// One run of a dialog's window (the DisplayState of `display`): everything
// the window procedure decides that is not drawing. Creation loads and checks
// the artwork and computes the layout; input (commands, the close command,
// timer ticks, mouse movement) and the methods of an open dialog (`end`,
// `refresh`, show states, `set_text`) change the session, and the backend's
// view shows the result. Destroying the session is destroying the window.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "ventrix/frontend/bitmap.h"
#include "ventrix/frontend/windows/layout.h"
#include "ventrix/frontend/windows/records.h"
#include "ventrix/frontend/windows/window_backend.h"

namespace kelvra::ventrix::frontend::windows {

inline constexpr std::int32_t kExpiredResult = 400;
inline constexpr std::int32_t kClosedResult = 2;
inline constexpr std::int32_t kBackdropFailedResult = 0;
inline constexpr std::int32_t kButtonArtFailedResult = 1;
// The default button id no control has: Enter then means the focused button.
inline constexpr std::int32_t kPhantomDefaultId = 32767;
inline constexpr std::int32_t kBackdropControlId = 200;
inline constexpr std::int32_t kLogoControlId = 201;

enum class ArtworkFailure { kNone, kBackdrop, kButton };

// The width and height (magnitude) of a loaded bitmap; 0 x 0 when its header
// cannot be read.
Size bitmapSize(const frontend::BitmapImage& image);

// The text a tooltip offers for a tool: the text object's text, or
// "Unknown tool" when the tool is not one of the dialog's texts.
std::string_view tooltipText(const TextRecord* text);

class DialogSession {
public:
    struct PlacedButton {
        ButtonRecord* button;
        Size size;  // the control: bitmap plus edges
    };

    DialogSession(DialogRecord& dialog, std::int32_t stayOpen, const WindowMetrics& metrics,
                  frontend::ResourceLoader loader);
    ~DialogSession();
    DialogSession(const DialogSession&) = delete;
    DialogSession& operator=(const DialogSession&) = delete;

    void attach(DialogView* view) { m_view = view; }

    // The window's creation. False when it ended at once (missing artwork).
    bool create();

    // A command from a control; focusId is the control that has the focus,
    // used when the phantom default button (Enter) sent it.
    void command(std::int32_t id, std::int32_t focusId = 0);
    void systemClose() { end(kClosedResult); }
    void timerTick();
    void mouseMoved();

    // Methods of the open dialog.
    void end(std::int32_t value);
    void refresh();
    void showWindow(ShowCommand command);
    void textChanged(const TextRecord& text);

    bool ended() const { return m_ended; }
    std::int32_t value() const { return m_value; }
    ArtworkFailure artworkFailure() const { return m_failure; }

    DialogRecord& dialog() { return m_dialog; }
    const DialogRecord& dialog() const { return m_dialog; }
    std::int32_t stayOpen() const { return m_stayOpen; }
    std::int32_t countdown() const { return m_countdown; }
    bool timerRunning() const { return m_timerRunning; }
    bool hasTitleBar() const { return fieldNumber(m_dialog.titlebar) != 0; }

    Size clientSize() const { return m_client; }
    // The outer window's top-left corner, and the client area's, on the screen.
    Point windowOrigin() const { return m_origin; }
    Point clientOrigin() const { return m_clientOrigin; }
    std::optional<Rect> logoControl() const { return m_logo; }
    const std::vector<PlacedButton>& buttons() const { return m_buttons; }
    std::vector<TextRecord*> texts() const;

    ButtonRecord* buttonWithId(std::int32_t id) const;
    // The first button of the list, which has the focus when the window opens.
    ButtonRecord* firstButton() const;

private:
    void loadArtwork();
    void releaseArtwork();
    bool checkArtwork();
    void arrange();
    void restartCountdown();

    DialogRecord& m_dialog;
    std::int32_t m_stayOpen;
    WindowMetrics m_metrics;
    frontend::ResourceLoader m_loader;
    DialogView* m_view = nullptr;

    bool m_ended = false;
    std::int32_t m_value = 0;
    ArtworkFailure m_failure = ArtworkFailure::kNone;
    std::int32_t m_countdown = 0;
    bool m_timerRunning = false;

    Size m_client;
    Point m_origin;
    Point m_clientOrigin;
    std::optional<Rect> m_logo;
    std::vector<PlacedButton> m_buttons;
};

// The session of an open dialog, or nullptr when it is closed.
DialogSession* openSession(const DialogRecord& dialog);

}  // namespace kelvra::ventrix::frontend::windows
