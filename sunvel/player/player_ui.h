// The seams between the playback engine and the windows: what the engine
// asks of the main dialog, the video window, full screen and the message
// queue. The Qt windows implement it; --save-frame and the tests implement
// it without a display. Every call has a harmless default.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "qellib/sound_device.h"

namespace kelvra::sunvel::player {

enum class BoxIcon { kStop, kExclamation };

// Controls of the main dialog by id.
inline constexpr int kIdPlay = 1000;
inline constexpr int kIdStep = 40001;
inline constexpr int kIdBack = 1011;
inline constexpr int kIdForward = 1012;
inline constexpr int kIdPosition = 1009;
inline constexpr int kIdFullScreen = 1021;
inline constexpr int kIdClose = 40004;
inline constexpr int kIdAttachWave = 40009;

class PlayerUi {
public:
    virtual ~PlayerUi() = default;

    // The message queue: handle what is pending, waiting for at least one
    // event first when `wait` is set. False when the application quits.
    virtual bool processEvents(bool wait) = 0;

    // A message box owned by the main dialog, caption "Qel Movie Player".
    virtual void messageBox(const std::string& text, BoxIcon icon) { (void)text, (void)icon; }

    // Main dialog controls and menu items by id.
    virtual void enableControl(int id, bool enabled) { (void)id, (void)enabled; }
    virtual void focusControl(int id) { (void)id; }
    // The control that has the focus, 0 for none of the dialog's.
    virtual int focusedControl() const { return 0; }
    virtual void setPositionRange(int last) { (void)last; }
    virtual void setPosition(int frame) { (void)frame; }
    virtual void setFrameText(const std::string& text) { (void)text; }
    virtual void setFullScreenCheck(bool checked) { (void)checked; }
    virtual void setDepthRadio(int bits) { (void)bits; }
    virtual void setWaitCursor(bool wait) { (void)wait; }

    // Video window: the picture changed (paint now); caption and size.
    virtual void paintMovie() {}
    virtual void sizeVideoWindow(const std::string* caption) { (void)caption; }
    virtual void showVideoWindow(bool shown) { (void)shown; }
    // Full screen as emulated: the video window covers the screen and shows
    // the 640 x 480 surface scaled; false when it cannot.
    virtual bool enterFullScreen() { return false; }
    virtual void leaveFullScreen() {}
    virtual void coverScreen() {}
    virtual void presentSurface() {}

    // DirectSound's stand-in: a device for one run of play, or null.
    virtual std::unique_ptr<qellib::SoundDevice> openSound(const QELWAVEFORMAT& format) {
        (void)format;
        return nullptr;
    }

    // The main dialog is to close (end of the movie in demo mode, Esc).
    virtual void closeMainDialog() {}
};

}  // namespace kelvra::sunvel::player
