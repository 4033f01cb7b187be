// The playback engine: the player's control state, the movie object with its
// per-frame hook, opening and playing a movie, seeking from key frames,
// branches, the frame buffer and decompressor (depth, 16-bit format,
// brightness, saturation) and full screen on a 640 x 480 RGB565 surface.
// Windows reach it through commands and request flags; it reaches them
// through PlayerUi.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <semaphore>
#include <string>
#include <vector>

#include "qellib/qd_movie.h"
#include "qellib/stream_handler.h"
#include "sunvel/player/brightness.h"
#include "sunvel/player/frame_buffer.h"
#include "sunvel/player/player_ui.h"
#include "sunvel/player/settings_record.h"
#include "sunvel/subtitles/bitmap_font.h"
#include "sunvel/subtitles/subtitle_document.h"
#include "sunvel/subtitles/subtitle_list.h"

namespace kelvra::sunvel::player {

class Player;
class TRACKSTREAMHANDLER;

// Request flags and settings the controls set and the engine reads between frames.
struct PlayerControls {
    bool bDemo = true;
    std::string szMovieFile;
    bool bQuit = false;
    bool bPaused = false;
    bool bStep = false;
    bool bStop = false;
    bool bSeek = false;
    std::uint32_t nSeekFrame = 0;
    bool bFullScreen = false;
    bool bFullScreenToggle = false;
    bool bSubtitles = false;
    bool bFastDecompression = false;
    int nActiveWindow = 0;
    bool bDepthBusy = false;
    int nSaturation = 255;
    int nBrightness = 64;
};

// Menu check marks the engine keeps (the windows show them).
struct MenuState {
    bool alwaysOnTop = false;
    bool format565 = false;
    bool fastDecompression = false;
    bool subtitleEditor = false;
};

class PLAYERMOVIE : public QDMOVIE {
public:
    explicit PLAYERMOVIE(Player& player) : m_player(player) {}
    ~PLAYERMOVIE() override;
    int showFrame(int flags) override;

    void* hDecompressor = nullptr;
    std::uint8_t nPalette = 255;
    // Palette number of the frame whose picture the decoder holds (the frame
    // being presented may already carry the next one's).
    std::uint32_t nPicturePalette = 0;
    std::size_t nDrawOffset = 0;
    int nBranch = -1;
    bool bBackEnabled = false, bForwardEnabled = false;
    std::vector<std::uint8_t> pSubtitleStrip;

private:
    void subtitleStep();
    Player& m_player;
};

inline constexpr int kSurfaceWidth = 640;
inline constexpr int kSurfaceHeight = 480;

class Player {
public:
    explicit Player(PlayerUi& ui);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    PlayerControls c;
    MenuState menu;
    bool directDraw = true;   // full screen can be entered
    bool directSound = true;  // the player opens its own sound device
    bool silent = false;      // no sound at all (--save-frame)

    // Start-up: menus, 16-bit format, depth and switches from the record;
    // builds the frame buffer for 320 x 240.
    void applySettings(const SettingsRecord& record, int screenDepth = 24);
    // The record's menu and depth fields from the present state (the
    // window places are the windows' to fill).
    void captureSettings(SettingsRecord& record) const;

    bool pumpMessages(bool block);
    void mainLoop();
    void openAndPlay();
    int seekToFrame(std::uint32_t target);
    void updateBranchButtons();
    std::uint32_t currentFrame() const;
    bool movieOpen() const { return m_movie != nullptr; }
    bool isWave() const { return m_isWave; }
    PLAYERMOVIE* movie() { return m_movie; }
    __STREAMHANDLER* handler() { return m_handler; }
    TRACKSTREAMHANDLER* trackHandler();

    // Commands of the main dialog (WM_COMMAND ids); `check` is the Full
    // Screen box's state for 1021, `windowId` the activated window for 40026.
    void command(int id, int check = 0, int windowId = 0);
    void seekRequest(std::uint32_t frame);
    void setSaturation(int value);
    void setBrightness(int value);
    void positionTrackbar(int value);
    void editorPage(bool right);
    void setSubtitles(bool on);

    // Frame display.
    bool createDecompressor();
    bool set16BitFormat(bool want565);
    bool setColorDepth(int bits);
    bool createMovieDib(int width, int height, int bits);
    void toggleFullScreen();
    bool enterFullScreen();
    void leaveFullScreen();
    std::uint8_t* lockSurface();
    void unlockSurface();
    void clearFullScreen();

    int nMovieWidth = 320, nMovieHeight = 240;
    int nClientWidth = 320, nClientHeight = 240;
    int nColorDepth = 16;
    Masks masks = kMasks565;
    BrightnessTable abBrightness{};
    FrameBuffer dib;
    bool bDoubleFullScreen = false;
    std::vector<std::uint16_t> surface;  // the 640 x 480 full-screen surface
    int nSurfacePitch = kSurfaceWidth;

    // Audio tracks of the open movie, per branch (Part of File > Attach Wave).
    std::array<std::string, 64> trackTable;
    void applyTracks(const std::array<std::string, 64>& table, std::uint32_t seekTo);

    // Subtitles: the editor's document (null without an editor), whose
    // semaphore is hSubtitleSemaphore, and the fonts.
    bool LockSubtitles(subtitles::SubtitleList** list, bool* changed);
    void UnlockSubtitles();
    subtitles::SubtitleDocument* subtitles = nullptr;
    bool bSubtitleRefresh = false;
    std::optional<subtitles::SubtitleFonts> fonts;

    // Host path of a movie name: spaces left by the switches trimmed, DOS
    // names mapped through the drives.
    static std::string hostPath(const std::string& name);

    PlayerUi& ui() { return m_ui; }

private:
    friend class PLAYERMOVIE;
    void closePath();
    void setupSound();
    void releaseSound();
    void reportBadFrame();
    std::size_t drawOffset() const;
    void redrawWindowed();
    std::string format(int id, const std::string& arg = {}) const;

    PlayerUi& m_ui;
    PLAYERMOVIE* m_movie = nullptr;
    __STREAMHANDLER* m_handler = nullptr;
    bool m_isWave = false;
    std::unique_ptr<qellib::SoundDevice> m_sound;
    bool m_leaving = false;
    bool m_fullScreenActive = false;  // the emulated DirectDraw object exists
};

}  // namespace kelvra::sunvel::player
