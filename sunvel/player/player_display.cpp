// The engine's frame display (see player.h): the frame buffer, the
// decompressor and its re-creation with the picture kept, the 16-bit format
// and depth switches, and full screen on the emulated 640 x 480 surface.
#include <algorithm>
#include <cstring>

#include "qellib/qel_decompressor.h"
#include "sunvel/player/player.h"
#include "sunvel/player/player_strings.h"

namespace kelvra::sunvel::player {

namespace {

// The region of a decoder state that holds its picture: from the offset in
// its first word up to its lookup table, or its end when it has none.
std::size_t pictureLength(void* state) {
    const auto* block = static_cast<std::uint8_t*>(state);
    std::uint32_t first = 0;
    std::memcpy(&first, block, 4);
    const auto* table = static_cast<std::uint8_t*>(GetCTTableQD(state));
    if (table) return std::size_t(table - block) - first;
    return GetStateSizeQD(state) - first;
}

void copyPicture(void* from, void* to) {
    std::uint32_t fromStart = 0, toStart = 0;
    std::memcpy(&fromStart, from, 4);
    std::memcpy(&toStart, to, 4);
    const std::size_t n = std::min(pictureLength(from), pictureLength(to));
    std::memcpy(static_cast<std::uint8_t*>(to) + toStart, static_cast<std::uint8_t*>(from) + fromStart, n);
}

}  // namespace

bool Player::createMovieDib(int width, int height, int bits) { return dib.create(width, height, bits, masks); }

std::size_t Player::drawOffset() const {
    const std::int64_t w = nMovieWidth, h = nMovieHeight, pitch = nSurfacePitch;
    if (c.bFullScreen) {
        if (bDoubleFullScreen) return std::size_t(2 * ((240 - h) * 2 * (pitch / 2) + 320 - w));
        const std::int64_t e = (480 - h) & ~std::int64_t(1);
        return std::size_t(2 * (e * (pitch / 2) - w / 2) + 640);
    }
    return c.bSubtitles ? std::size_t(kBandRows) * std::size_t(nMovieWidth) * std::size_t((nColorDepth + 7) / 8) : 0;
}

bool Player::createDecompressor() {
    if (!m_movie || !m_handler || m_isWave) return true;
    std::uint32_t mode = 2;
    const void* table = abBrightness.data();
    Masks m = masks;
    const std::uint8_t* palette = nullptr;
    int number8 = 255;
    const bool fullScreen = c.bFullScreen;
    const int depth = fullScreen ? 16 : nColorDepth;
    if (fullScreen) m = kMasks565;
    if (depth == 24) {
        mode = 4;
        m = kMasks888;
    } else if (depth == 8) {
        mode = 3;
        // The colours of the picture the decoder holds; before any frame, those of the first.
        const int number = int(m_movie->hDecompressor ? m_movie->nPicturePalette : m_movie->nFramePalette);
        number8 = number;
        palette = m_handler->getPalette(number);
        table = m_handler->getLookup(number);
        if (!palette || !table) return false;
    }
    void* created = CreateQelDecompressor(m_handler->nWidth, m_handler->nHeight, mode, table, 0, m.red, m.green,
                                          m.blue, std::uint32_t(c.nSaturation), m_handler->nVersion);
    if (!created || GetLastErrorQD() != 0) {
        m_ui.messageBox(loadString(kStrNoDecompressor), BoxIcon::kExclamation);
        DestroyQelDecompressor(created);
        return false;
    }
    if (palette) {
        dib.loadPalette(palette, m_handler->nVersion);
        // The new table is this palette's: the next frame with another one must change it.
        m_movie->nPalette = std::uint8_t(number8);
    }
    const bool replaced = m_movie->hDecompressor != nullptr;
    if (replaced) {
        copyPicture(m_movie->hDecompressor, created);
        DestroyQelDecompressor(m_movie->hDecompressor);
    }
    m_movie->hDecompressor = created;
    m_movie->nDrawOffset = drawOffset();
    if (!fullScreen && replaced && dib.exists()) redrawWindowed();
    return true;
}

void Player::redrawWindowed() {
    DrawFrameQD(m_movie->hDecompressor, dib.bits() + m_movie->nDrawOffset, std::uint32_t(nMovieWidth), 12);
    m_ui.paintMovie();
}

bool Player::set16BitFormat(bool want565) {
    const Masks old = masks;
    masks = want565 ? kMasks565 : kMasks555;
    if (!createMovieDib(nMovieWidth, nMovieHeight, nColorDepth)) {
        masks = old;
        if (!createMovieDib(nMovieWidth, nMovieHeight, nColorDepth)) m_ui.messageBox(loadString(kStrDibFailed), BoxIcon::kStop);
        return false;
    }
    if (m_movie && m_movie->hDecompressor && !createDecompressor()) {
        masks = old;
        if (!createMovieDib(nMovieWidth, nMovieHeight, nColorDepth)) m_ui.messageBox(loadString(kStrDibFailed), BoxIcon::kStop);
        return false;
    }
    return true;
}

bool Player::setColorDepth(int bits) {
    c.bDepthBusy = true;
    const int old = nColorDepth;
    nColorDepth = bits;
    bool ok = true;
    if (!createMovieDib(nMovieWidth, nMovieHeight, nColorDepth)) {
        nColorDepth = old;
        if (!createMovieDib(nMovieWidth, nMovieHeight, nColorDepth)) m_ui.messageBox(loadString(kStrDibFailed), BoxIcon::kStop);
        ok = false;
    } else if (m_movie && m_movie->hDecompressor && !createDecompressor()) {
        nColorDepth = old;
        if (!createMovieDib(nMovieWidth, nMovieHeight, nColorDepth)) m_ui.messageBox(loadString(kStrDibFailed), BoxIcon::kStop);
        // The old decompressor stays; its picture goes back into the rebuilt buffer.
        if (m_movie->hDecompressor && dib.exists()) redrawWindowed();
        ok = false;
    }
    if (ok) m_ui.setDepthRadio(nColorDepth);
    c.bDepthBusy = false;
    return ok;
}

// --- Full screen ---

void Player::toggleFullScreen() {
    if (c.bFullScreen) {
        leaveFullScreen();
        c.bFullScreen = false;
        createDecompressor();
    } else {
        c.bFullScreen = enterFullScreen();
        if (c.bFullScreen && !createDecompressor()) {
            leaveFullScreen();
            c.bFullScreen = false;
            if (!createDecompressor()) m_ui.messageBox("Something has gone hayhire.", BoxIcon::kStop);
        }
        if (!c.bFullScreen && c.bDemo) m_ui.coverScreen();
    }
    c.bFullScreenToggle = false;
    m_ui.setFullScreenCheck(c.bFullScreen);
}

bool Player::enterFullScreen() {
    if (!directDraw) return false;
    // The 640 x 480 surface cannot hold a larger picture: such movies stay
    // windowed (demo mode then covers the screen with the window).
    if (nMovieWidth > kSurfaceWidth || nMovieHeight > kSurfaceHeight) return false;
    if (!m_ui.enterFullScreen()) {
        leaveFullScreen();
        return false;
    }
    m_fullScreenActive = true;
    surface.assign(std::size_t(kSurfaceWidth) * kSurfaceHeight, 0);
    nSurfacePitch = kSurfaceWidth;
    clearFullScreen();
    return true;
}

void Player::leaveFullScreen() {
    if (!m_fullScreenActive || m_leaving) return;
    m_leaving = true;
    m_ui.leaveFullScreen();
    m_fullScreenActive = false;
    if (c.bQuit) m_ui.showVideoWindow(false);
    m_leaving = false;
}

std::uint8_t* Player::lockSurface() {
    if (!m_fullScreenActive || surface.empty()) return nullptr;
    nSurfacePitch = kSurfaceWidth;
    return reinterpret_cast<std::uint8_t*>(surface.data());
}

void Player::unlockSurface() { m_ui.presentSurface(); }

void Player::clearFullScreen() {
    std::fill(surface.begin(), surface.end(), std::uint16_t(0));
    m_ui.presentSurface();
}

}  // namespace kelvra::sunvel::player
