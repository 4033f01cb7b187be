// The playback engine (see player.h): opening and playing, the per-frame
// hook, seeking, branches and the controls' commands.
#include "sunvel/player/player.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/dosdrive/drive_map.h"
#include "qellib/qel_decompressor.h"
#include "qellib/wave_stream_handler.h"
#include "sunvel/player/player_strings.h"
#include "sunvel/player/track_stream_handler.h"
#include "sunvel/subtitles/render_subtitle.h"

namespace kelvra::sunvel::player {

namespace {
// The largest int, so the count given to play never ends playback.
constexpr int kPlayCount = 2147483647;
}

// The table exists from the start, before any movie creates a decompressor.
Player::Player(PlayerUi& ui) : m_ui(ui) { abBrightness = buildBrightnessTable(c.nBrightness); }

Player::~Player() {
    if (m_movie) closePath();
}

// The format gets the single string argument; the result is cut at 255 characters, and an unknown
// id gives an empty string.
std::string Player::format(int id, const std::string& arg) const {
    const char* text = loadString(id);
    if (!text) return {};
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, text, arg.c_str());
    return buffer;
}

// Trims the spaces that blanked flags leave, so an all-space name gives an empty path. A name the
// drive map cannot translate is returned trimmed but otherwise unchanged.
std::string Player::hostPath(const std::string& name) {
    const auto first = name.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    const std::string trimmed = name.substr(first, name.find_last_not_of(' ') - first + 1);
    auto drives = kelvra::dosdrive::DriveMap::fromEnvironment();
    if (drives) {
        auto host = drives->toHost(trimmed);
        if (host) return host->string();
    }
    return trimmed;
}

TRACKSTREAMHANDLER* Player::trackHandler() { return m_isWave ? nullptr : static_cast<TRACKSTREAMHANDLER*>(m_handler); }

std::uint32_t Player::currentFrame() const { return m_movie ? m_movie->nFrame : 0; }

void Player::applySettings(const SettingsRecord& record, int screenDepth) {
    int depth = record.depthBits();
    // Demo mode ignores the saved depth: 16 bits when the screen has at least 16, otherwise 8.
    if (c.bDemo) depth = screenDepth >= 16 ? 16 : 8;
    menu.alwaysOnTop = record.alwaysOnTop == kMenuChecked;
    menu.format565 = record.is565();
    menu.fastDecompression = record.fastDecompression == kMenuChecked;
    menu.subtitleEditor = record.editorShow != 0;
    m_ui.setDepthRadio(depth);
    // The 16-bit format is set before the DIB is created, so it gets the right masks.
    set16BitFormat(menu.format565);
    nColorDepth = depth;
    if (!createMovieDib(nMovieWidth, nMovieHeight, nColorDepth)) m_ui.messageBox(format(kStrDibFailed), BoxIcon::kStop);
    c.bSubtitles = record.editorShow != 0;
    c.bFastDecompression = menu.fastDecompression;
}

void Player::captureSettings(SettingsRecord& r) const {
    r.size = kSettingsRecordSize;
    r.version = 0;
    r.alwaysOnTop = menu.alwaysOnTop ? kMenuChecked : 0;
    r.format565 = menu.format565 ? kMenuChecked : 0;
    r.fastDecompression = menu.fastDecompression ? kMenuChecked : 0;
    r.colorDepth = SettingsRecord::depthCode(nColorDepth);
}

// --- Message pump and main loop ---

bool Player::pumpMessages(bool block) {
    // Returns false once quit is set or the UI stops delivering events. While paused with no step
    // requested it keeps blocking, so a paused player uses no time.
    if (c.bQuit) return false;
    bool wait = block || (c.bPaused && !c.bStep);
    for (;;) {
        if (!m_ui.processEvents(wait)) return false;
        if (c.bQuit) return false;
        // While paused without a request, keep waiting for one.
        if (!(c.bPaused && !c.bStep)) return true;
        wait = true;
    }
}

// With no movie name the pump blocks until one arrives. Each time a name is set a movie is opened
// and played through to its close.
void Player::mainLoop() {
    bool go = pumpMessages(c.szMovieFile.empty());
    while (go) {
        if (!c.szMovieFile.empty()) openAndPlay();
        if (c.bQuit) break;
        go = pumpMessages(c.szMovieFile.empty());
    }
}

// --- Opening and playing ---

void Player::openAndPlay() {
    m_movie = new PLAYERMOVIE(*this);
    m_isWave = false;
    const std::string path = hostPath(c.szMovieFile);
    auto* tracks = new TRACKSTREAMHANDLER;
    m_handler = tracks;
    // The track handler is tried first and the wave handler second; if both refuse, demo mode ends
    // the process with status 1.
    if (!m_handler->initStreamer(path.c_str(), 2)) {
        delete m_handler;
        m_handler = new __WAVESTREAMHANDLER;
        m_isWave = true;
        if (!m_handler->initStreamer(path.c_str(), 2)) {
            if (c.bDemo) {
                char text[256];
                std::snprintf(text, sizeof text, "%s is not a valid AVI or WAV file.", c.szMovieFile.c_str());
                m_ui.messageBox(text, BoxIcon::kStop);
                std::exit(1);
            }
            m_ui.messageBox(format(kStrNotMovie, c.szMovieFile), BoxIcon::kExclamation);
            c.szMovieFile.clear();
            closePath();
            return;
        }
    }
    if (!m_isWave) {
        nMovieWidth = int(m_handler->nWidth);
        nMovieHeight = int(m_handler->nHeight);
        // Movies up to 320x240 are drawn doubled in full screen.
        bDoubleFullScreen = nMovieWidth <= 320 && nMovieHeight <= 240;
        if (!createMovieDib(nMovieWidth, nMovieHeight, nColorDepth)) {
            m_ui.messageBox(format(kStrDibFailed), BoxIcon::kExclamation);
            c.szMovieFile.clear();
            closePath();
            return;
        }
        m_movie->pHandler = m_handler;
        if (!createDecompressor()) {
            c.szMovieFile.clear();
            closePath();
            return;
        }
        if (!c.bDemo) {
            m_ui.sizeVideoWindow(&c.szMovieFile);
            m_ui.showVideoWindow(true);
        }
    } else {
        m_movie->pHandler = m_handler;
    }
    trackTable = {};
    c.bStop = false;
    // Outside demo mode a movie opens paused with one step pending, so its first frame is drawn
    // and then it waits.
    if (!c.bDemo) {
        c.bPaused = true;
        c.bStep = true;
    }
    // Cleared so the main loop does not reopen the same movie.
    c.szMovieFile.clear();
    // Three bytes per pixel across 38 rows: a 320-wide movie gives a 36,480-byte strip.
    m_movie->pSubtitleStrip.assign(std::size_t(m_handler->nWidth) * kBandRows * 3, 0);

    m_ui.enableControl(kIdPlay, true);
    m_ui.enableControl(kIdStep, true);
    m_ui.focusControl(kIdPlay);
    m_ui.enableControl(kIdClose, true);
    m_ui.enableControl(kIdPosition, true);
    m_ui.setPositionRange(int(m_handler->nFrames) - 1);
    c.bSeek = false;
    updateBranchButtons();
    if (!m_isWave) m_ui.enableControl(kIdAttachWave, true);

    // Each pass sets up the movie and sound again and plays until play returns; a seek, a bad
    // frame or the end decides the next pass. Init is tried with the sound object, then with the
    // value 1 in both slots when there is no sound object and not silent, then with no sound.
    while (!c.bStop) {
        m_movie->reset();
        bSubtitleRefresh = true;
        releaseSound();
        setupSound();
        bool ready = false;
        if (m_sound) ready = m_movie->init(m_sound.get(), m_sound.get(), m_handler, 0);
        if (!ready && !m_sound && !silent) ready = m_movie->init(reinterpret_cast<void*>(1), reinterpret_cast<void*>(1), m_handler, 0);
        if (!ready) ready = m_movie->init(nullptr, nullptr, m_handler, 0);
        if (!ready) {
            m_ui.messageBox(format(kStrInitFailed), BoxIcon::kExclamation);
            break;
        }
        if (c.bFullScreenToggle) toggleFullScreen();
        m_movie->play(kPlayCount);
        if (auto* t = trackHandler()) {
            t->FlushAllTracks();
            t->wfAudio.wFormatTag = t->TrackFormatTag();
        } else {
            m_handler->flush_buffer();
        }
        // After the seek the movie is paused and command(kIdStep) requests one step, so the target
        // frame is shown and then it waits.
        if (c.bSeek) {
            c.bSeek = false;
            m_ui.setWaitCursor(true);
            seekToFrame(c.nSeekFrame);
            m_ui.setWaitCursor(false);
            c.nSeekFrame = 0;
            c.bStep = false;
            c.bPaused = true;
            command(kIdStep);
        } else if (m_movie->nEndState == QDMOVIE::kEndBadFrame) {
            reportBadFrame();
        } else if (m_movie->nEndState <= QDMOVIE::kEndFinished) {
            m_handler->seekFrame(0);
            c.bStep = false;
            c.bPaused = false;
            command(kIdStep);
            if (c.bDemo) m_ui.closeMainDialog();
        }
    }
    if (!c.bStop) c.bStop = true;  // init failed: the close path follows
    c.bStep = false;
    c.bPaused = false;
    // 24 spaces blank the frame number.
    m_ui.setFrameText(std::string(24, ' '));
    closePath();
}

// A refused frame is not the end of the movie: say so and wait on the last
// good picture (demo mode ends, as there is no one to answer).
void Player::reportBadFrame() {
    char text[256];
    std::snprintf(text, sizeof text, "Frame %u of this movie is damaged and cannot be shown: %s",
                  unsigned(m_handler->nNextFrame), m_handler->errorText().c_str());
    m_ui.messageBox(text, BoxIcon::kStop);
    if (c.bDemo) {
        m_ui.closeMainDialog();
        c.bQuit = true;
        c.bStop = true;
        return;
    }
    // Play and Step cannot pass the frame: stay paused until a seek, Close or quit.
    while (!c.bStop && !c.bSeek) {
        c.bStep = false;
        c.bPaused = true;
        if (m_movie) m_movie->resetFrameTiming();
        if (!pumpMessages(false)) c.bStop = true;
    }
}

// The frame buffer is freed before the movie, and the movie before its handler. The movie's
// destructor also destroys its decompressor.
void Player::closePath() {
    m_ui.setPosition(0);
    for (int id : {kIdPlay, kIdStep, kIdBack, kIdForward, kIdPosition, kIdClose, kIdAttachWave})
        m_ui.enableControl(id, false);
    leaveFullScreen();
    c.bFullScreen = false;
    m_ui.setFullScreenCheck(false);
    m_ui.showVideoWindow(false);
    dib.free();
    delete m_movie;
    m_movie = nullptr;
    delete m_handler;
    m_handler = nullptr;
    releaseSound();
}

void Player::setupSound() {
    // Sound is opened once per movie, and only when DirectSound is on, sound is not silenced and
    // the stream has audio.
    if (!directSound || silent || m_sound || !m_handler || !(m_handler->dwFlags & __STREAMHANDLER::kFlagAudio)) return;
    QELWAVEFORMAT f = m_handler->wfAudio;
    f.wFormatTag = 1;
    // The format is reset to PCM. Block align is channels shifted by the number of whole 16-bit
    // sample widths: 16-bit stereo gives 2 << 1 = 4, and at 22,050 Hz that is 88,200 bytes a
    // second.
    f.nBlockAlign = std::uint16_t(f.nChannels << (f.wBitsPerSample / 16));
    f.nAvgBytesPerSec = std::uint32_t(f.nBlockAlign) * f.nSamplesPerSec;
    m_sound = m_ui.openSound(f);
}

void Player::releaseSound() { m_sound.reset(); }

// --- The per-frame hook ---

PLAYERMOVIE::~PLAYERMOVIE() { DestroyQelDecompressor(hDecompressor); }

// Returning 0 ends the current play call on stop, seek or quit. Timing is reset on every paused
// pass, and bStep is cleared after the wait so one Step press passes exactly one frame.
int PLAYERMOVIE::showFrame(int flags) {
    Player& p = m_player;
    PlayerControls& c = p.c;
    if (c.bPaused && !c.bStep) resetFrameTiming();
    if (!p.pumpMessages(false)) {
        c.bStop = true;
        return 0;
    }
    for (;;) {
        if (c.bStop || c.bSeek) return 0;
        if (!c.bPaused || c.bStep) break;
        resetFrameTiming();
        if (!p.pumpMessages(false)) {
            c.bStop = true;
            return 0;
        }
    }
    c.bStep = false;
    const std::uint32_t frame = nFrame;
    if (pHandler->dwFlags & __STREAMHANDLER::kFlagVideo) {
        bool paletteChange = false;
        const std::uint8_t* palette = nullptr;
        const std::uint8_t* lookup = nullptr;
        const std::uint8_t number = std::uint8_t(nFramePalette);
        // Only mode 3 uses per-frame palettes, and they are fetched only when the frame's palette
        // number differs from the last. A missing palette or lookup ends playback.
        if (GetModeQD(hDecompressor) == 3 && number != nPalette) {
            paletteChange = true;
            nPalette = number;
            palette = pHandler->getPalette(number);
            lookup = pHandler->getLookup(number);
            if (!palette || !lookup) return 0;
        }
        const bool quick = c.bFastDecompression || (flags & kShowDecodeOnly);
        DecompressQD(hDecompressor, pFrameData, quick ? 1 : 0);
        nPicturePalette = nFramePalette;
        // Decode-only frames are still drawn when their palette changed.
        const bool draw = !(flags & kShowDecodeOnly) || paletteChange;
        if (paletteChange) SetTableQD(hDecompressor, lookup, 0, 0, 0, 0, 0);
        if (draw) {
            if (!c.bFullScreen) {
                // The window path draws into the frame buffer above the band, with the movie width
                // as pitch. Full screen draws into the locked surface with its own pitch, in the
                // mode chosen by bDoubleFullScreen.
                DrawFrameQD(hDecompressor, p.dib.bits() + nDrawOffset, std::uint32_t(p.nMovieWidth), 12);
            } else if (std::uint8_t* surface = p.lockSurface()) {
                DrawFrameQD(hDecompressor, surface + nDrawOffset, std::uint32_t(p.nSurfacePitch),
                            p.bDoubleFullScreen ? 6 : 4);
                p.unlockSurface();
            }
        }
        // The band is rendered before the palette load and the paint, so the painted picture
        // includes it.
        if (c.bSubtitles) subtitleStep();
        if (paletteChange) p.dib.loadPalette(palette, pHandler->nVersion);
        if (!c.bFullScreen) p.ui().paintMovie();
    }
    p.ui().setPosition(int(frame));
    char text[32];
    // The trailing spaces overwrite digits left by a longer earlier number.
    std::snprintf(text, sizeof text, "%d        ", int(frame));
    p.ui().setFrameText(text);
    p.updateBranchButtons();
    return 1;
}

void PLAYERMOVIE::subtitleStep() {
    Player& p = m_player;
    // Fonts load on first use; if loading fails it is tried again on the next frame and no
    // subtitle is drawn.
    if (!p.fonts) {
        auto loaded = subtitles::loadFonts();
        if (loaded) p.fonts = std::move(*loaded);
    }
    const bool high = GetModeQD(hDecompressor) != 3;
    const bool trueColour = GetModeQD(hDecompressor) == 4;
    auto render = [&](const std::uint8_t* record) {
        if (!p.fonts || pSubtitleStrip.empty()) return;
        // The rendered strip reaches the frame buffer only outside full screen.
        if (subtitles::renderSubtitle(record, pSubtitleStrip, p.nMovieWidth, high, trueColour, *p.fonts).ok() &&
            !p.c.bFullScreen)
            p.dib.copySubtitleStrip(pSubtitleStrip.data());
    };
    subtitles::SubtitleList* list = nullptr;
    bool changed = false;
    if (p.LockSubtitles(&list, &changed)) {
        const bool restart = p.bSubtitleRefresh || changed;
        // After a jump the subtitle in effect is shown, not only one that
        // starts exactly here: a seek into a subtitle shows it.
        const std::int32_t frame = std::int32_t(nFrame);
        if (const std::uint8_t* record = restart ? list->inEffect(frame) : list->lookUp(frame, false))
            render(record);
        else if (restart)
            render(subtitles::kBlankSubtitle);
        p.UnlockSubtitles();
    } else if (p.bSubtitleRefresh || (p.subtitles && p.subtitles->changedForPlayer())) {
        // Without a document (the editor closed it) the band is cleared once
        // rather than keeping the last subtitle.
        if (p.subtitles) p.subtitles->clearChangedForPlayer();
        render(subtitles::kBlankSubtitle);
    }
    p.bSubtitleRefresh = false;
}

bool Player::LockSubtitles(subtitles::SubtitleList** list, bool* changed) {
    // Without a subtitle document there is nothing to lock, and the call reports false.
    return subtitles && subtitles->LockSubtitles(*list, *changed);
}

void Player::UnlockSubtitles() {
    if (subtitles) subtitles->UnlockSubtitles();
}

// --- Seeking and branches ---

int Player::seekToFrame(std::uint32_t target) {
    // The target is clamped to the last frame, and audio-only streams seek directly.
    if (!m_movie || !m_handler) return 0;
    if (m_handler->nFrames == 0) return 0;
    target = std::min(target, m_handler->nFrames - 1);
    if (!(m_handler->dwFlags & __STREAMHANDLER::kFlagVideo)) {
        m_handler->seekFrame(int(target));
        return 1;
    }
    const std::uint8_t* index = m_handler->getIndex();
    // Index entries are 16 bytes with their flags at offset 4; with more entries than frames,
    // every second entry belongs to a frame.
    const std::uint32_t perFrame = m_handler->nIndexEntries > m_handler->nFrames ? 2 : 1;
    std::uint32_t k = target;
    for (;;) {
        const std::size_t entry = std::size_t(k) * perFrame;
        if (!index || entry >= m_handler->nIndexEntries) break;
        const std::uint8_t* e = index + 16 * entry + 4;
        const std::uint32_t entryFlags = std::uint32_t(e[0]) | std::uint32_t(e[1]) << 8 | std::uint32_t(e[2]) << 16 |
                                         std::uint32_t(e[3]) << 24;
        // Walks back to the nearest entry with flag 0x10, or to frame 0. For example, target 57
        // with flagged frame 50 gives k = 50.
        if ((entryFlags & 0x10) || k == 0) break;
        --k;
    }
    // The decoder holds frame current - 1 when the word is set: go on after it.
    std::uint32_t start = k;
    const std::uint32_t held = m_movie->nFrame - 1;
    // If the decoder holds frame 54 and k = 50 while the target is 57, decoding resumes at 55. At
    // nFrame 0 the subtraction wraps, held is never below the target, and start stays at k.
    if (m_movie->bDecoderValid && k <= held && held < target) start = held + 1;
    if (!m_handler->seekFrame(int(start))) return 0;
    // Frames before the target are decoded in quick mode and never drawn; the target is left as
    // the next frame to read.
    while (m_handler->nNextFrame < target) {
        void* data = nullptr;
        if (m_handler->readNextVideoFrame(&data) <= 0) return 0;
        DecompressQD(m_movie->hDecompressor, data, 1);
        m_handler->pCurrentBuffer = data;
        m_movie->nPicturePalette = m_handler->nFramePalette;
    }
    return 1;
}

void Player::updateBranchButtons() {
    // Branch buttons are only managed for movies with at least two branches.
    if (!m_movie || !m_handler || m_handler->nBranches < 2) return;
    const std::int32_t current = std::int32_t(m_movie->nFrame);
    int b = 0;
    std::uint32_t start = 0;
    // Counts the branch starts from index 1 that are at or before the current frame. With starts
    // 100 and 200 and frame 150, b is 1.
    for (int i = 1; m_handler->getStartFrame(i, &start); ++i)
        if (std::int32_t(start) <= current) ++b;
    const bool back = current != 0;
    const bool forward = b < int(m_handler->nBranches) - 1;
    m_movie->nBranch = b;
    m_movie->bBackEnabled = back;
    m_movie->bForwardEnabled = forward;
    const int focus = m_ui.focusedControl();
    // Focus leaves a button before it is disabled.
    if ((focus == kIdBack && !back) || (focus == kIdForward && !forward)) m_ui.focusControl(kIdStep);
    m_ui.enableControl(kIdBack, back);
    m_ui.enableControl(kIdForward, forward);
}

// --- Commands ---

void Player::seekRequest(std::uint32_t frame) {
    c.nSeekFrame = frame;
    c.bSeek = true;
    c.bStep = true;
}

void Player::command(int id, int check, int windowId) {
    switch (id) {
    case kIdPlay:
        if (m_ui.focusedControl() == kIdPlay) m_ui.focusControl(kIdStep);
        m_ui.enableControl(kIdPlay, false);
        m_ui.enableControl(kIdStep, true);
        c.bPaused = false;
        c.bStep = false;
        break;
    // While playing, Step pauses; while paused, each press allows one frame.
    case kIdStep:
        if (m_movie) m_movie->resetFrameTiming();
        if (!c.bPaused) {
            c.bPaused = true;
            c.bStep = false;
        } else {
            c.bStep = true;
        }
        m_ui.enableControl(kIdPlay, true);
        break;
    case 1004:
    case 1005:
    case 1006: {
        // The three depth items map to 8, 16 and 24 bits. A busy change or a refused depth puts
        // the radio back to the current depth.
        const int bits = id == 1004 ? 8 : id == 1005 ? 16 : 24;
        if (c.bDepthBusy || !setColorDepth(bits)) m_ui.setDepthRadio(nColorDepth);
        break;
    }
    case kIdBack: {
        if (!m_movie) break;
        std::uint32_t start = 0;
        if (!m_handler->getStartFrame(m_movie->nBranch < 0 ? 0 : m_movie->nBranch, &start)) break;
        const std::uint32_t current = m_movie->nFrame;
        // Goes to the start of the current branch, unless the movie is at most one frame past it;
        // then it goes to the previous branch's start. With a start of 100, frame 150 goes to 100
        // and frame 101 goes to the previous start.
        if (current == 0 || start + 1 < current) {
            seekRequest(start);
        } else if (m_handler->getStartFrame(m_movie->nBranch - 1, &start)) {
            seekRequest(start);
        }
        break;
    }
    case kIdForward: {
        if (!m_movie) break;
        std::uint32_t start = 0;
        if (m_handler->getStartFrame(m_movie->nBranch + 1, &start)) seekRequest(start);
        break;
    }
    case kIdFullScreen:
        // A check that already matches the current state changes nothing and drops any pending
        // toggle.
        if ((check != 0) == c.bFullScreen) {
            c.bFullScreenToggle = false;
            break;
        }
        [[fallthrough]];
    case 40027:
        if (c.bDemo) {
            m_ui.closeMainDialog();
            break;
        }
        // The toggle is done by the play loop: it seeks back to the current frame, and
        // toggleFullScreen runs after the movie is set up again.
        if (m_movie && (id == kIdFullScreen || c.bFullScreen) && !c.bFullScreenToggle) {
            c.nSeekFrame = m_movie->nFrame;
            c.bFullScreenToggle = true;
            c.bSeek = true;
            c.bStep = true;
        }
        break;
    case 40003:
        menu.alwaysOnTop = !menu.alwaysOnTop;
        break;
    case kIdClose:
        c.bStop = true;
        c.bStep = true;
        break;
    case 40006:
    case 40007: {
        // 40006 is the 5-5-5 item: either item toggles between the two.
        const bool itemChecked = id == 40006 ? !menu.format565 : menu.format565;
        const bool want565 = id == 40006 ? itemChecked : !itemChecked;
        menu.format565 = want565;
        set16BitFormat(want565);
        break;
    }
    case 40008:
        menu.fastDecompression = !menu.fastDecompression;
        c.bFastDecompression = menu.fastDecompression;
        break;
    case 40025:
        // Toggles the subtitle band and editor view together.
        setSubtitles(!menu.subtitleEditor);
        break;
    case 40026: {
        // Repeated reports from the same window are ignored. From frame 0 the target wraps to the
        // last frame, otherwise it is the frame before the current one.
        if (!m_movie || c.bQuit || windowId == c.nActiveWindow) break;
        c.nActiveWindow = windowId;
        const std::uint32_t current = m_movie->nFrame;
        const std::uint32_t frames = m_handler->nFrames;
        std::int64_t to = current == 0 ? std::int64_t(frames) - 1 : std::int64_t(current) - 1;
        seekRequest(std::uint32_t(std::max<std::int64_t>(0, to)));
        break;
    }
    default:
        break;
    }
}

void Player::setSaturation(int value) {
    if (m_movie) m_movie->resetFrameTiming();
    // The decompressor is rebuilt so the new value takes effect.
    c.nSaturation = std::clamp(value, 0, 255);
    createDecompressor();
}

void Player::setBrightness(int value) {
    if (m_movie) m_movie->resetFrameTiming();
    // Clamped to the 32 to 128 range of the trackbar before the table is rebuilt.
    c.nBrightness = std::clamp(value, 32, 128);
    abBrightness = buildBrightnessTable(c.nBrightness);
    createDecompressor();
}

void Player::positionTrackbar(int value) {
    if (m_movie) m_movie->resetFrameTiming();
    if (m_movie) seekRequest(std::uint32_t(std::max(0, value)));
}

void Player::editorPage(bool right) {
    if (!m_movie) return;
    m_movie->resetFrameTiming();
    // Pages by 15 frames. Left from frame 0 wraps to frames - 16, and 100 frames gives 84, clamped
    // to 0. Right is capped at the last frame and does nothing at frame 0.
    const std::int64_t current = m_movie->nFrame, frames = m_handler->nFrames;
    if (!right) {
        const std::int64_t to = current == 0 ? frames - 16 : current - 15;
        seekRequest(std::uint32_t(std::max<std::int64_t>(0, to)));
    } else if (current != 0) {
        seekRequest(std::uint32_t(std::min(current + 15, frames - 1)));
    }
}

void Player::setSubtitles(bool on) {
    menu.subtitleEditor = on;
    c.bSubtitles = on;
    m_ui.sizeVideoWindow(nullptr);
    // The draw offset moves with the band, so the rows below it are zeroed when the band appears,
    // and the frame is redrawn at the new place.
    if (m_movie && m_movie->hDecompressor && dib.exists()) {
        m_movie->nDrawOffset = drawOffset();
        if (on) std::memset(dib.bits(), 0, m_movie->nDrawOffset);
        if (!c.bFullScreen)
            DrawFrameQD(m_movie->hDecompressor, dib.bits() + m_movie->nDrawOffset, std::uint32_t(nMovieWidth), 12);
        bSubtitleRefresh = true;
    }
    if (m_movie && !m_isWave) m_ui.showVideoWindow(true);
}

void Player::applyTracks(const std::array<std::string, 64>& table, std::uint32_t seekTo) {
    trackTable = table;
    if (auto* t = trackHandler()) {
        // Every one of the 64 slots is detached, then reattached when its path is not empty. With
        // a wave handler only the table is kept. The seek that follows makes the new tracks take
        // effect.
        for (int b = 0; b < 64; ++b) {
            t->DetachTrack(b);
            if (!table[b].empty()) t->AttachTrack(hostPath(table[b]).c_str(), b);
        }
    }
    seekRequest(seekTo);
}

}  // namespace kelvra::sunvel::player
