// The logic of the movie and slide-show windows (MovieWindow, SlideWindow):
// which movie plays next, when a window ends and with what, the slide
// images' checks and where the picture goes. A backend shows the movie or
// image and reports its end, errors, ticks and input. Also the play list
// rules of `add_movies`, `add_images` and `play()`.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ventrix/frontend/bitmap.h"
#include "ventrix/frontend/windows/layout.h"
#include "ventrix/frontend/windows/records.h"

namespace kelvra::ventrix::frontend::windows {

// Window values of movie and slide-show windows, and the results they give.
inline constexpr std::int32_t kMediaFinished = 0;
inline constexpr std::int32_t kMediaAborted = 1;
inline constexpr std::int32_t kMediaFailed = 2;
inline constexpr std::int32_t kMediaError = -1;

// FINISHED 0 and ABORTED 1 as they are; a failed window gives ERROR -1.
std::int32_t mediaResult(std::int32_t windowValue);

// Appends names while fewer than 16 are stored; the rest are ignored.
void addMovies(MoviePlayerRecord& player, const std::vector<const char*>& names);
void addImages(SlideshowRecord& show, const std::vector<const char*>& names);

// The entry `play()` takes, advancing `next_movie` (wrapping after the last
// entry); nothing with an empty list.
std::optional<std::string> takeNextMovie(MoviePlayerRecord& player);

// What the movie and slide-show sessions share: the caption, how the window
// is placed, looping, and the end, which comes once and keeps the value it
// came with.
class MediaSession {
public:
    const std::string& caption() const { return m_caption; }
    bool looped() const { return m_looped; }
    // The user's key press or click.
    void userInput() { end(kMediaAborted); }
    // From now on the end of the list finishes the window instead of
    // restarting it (a scripted run letting a looped show run to its end).
    void stopLooping() { m_looped = false; }

    bool ended() const { return m_ended; }
    std::int32_t value() const { return m_value; }

protected:
    MediaSession(std::string caption, bool fullscreen, bool doubled, bool looped);
    ~MediaSession() = default;
    MediaSession(const MediaSession&) = default;
    MediaSession& operator=(const MediaSession&) = default;

    void end(std::int32_t value);
    bool fullscreen() const { return m_fullscreen; }
    bool doubled() const { return m_doubled; }

private:
    std::string m_caption;
    bool m_fullscreen;
    bool m_doubled;
    bool m_looped;
    bool m_ended = false;
    std::int32_t m_value = kMediaFinished;
};

class MovieSession : public MediaSession {
public:
    // One movie.
    MovieSession(const MoviePlayerRecord& player, std::string name);
    // The player's whole list (`play_all`).
    explicit MovieSession(const MoviePlayerRecord& player);

    const std::string& name() const { return m_name; }
    bool isPlayList() const { return m_playAll; }
    const std::vector<std::string>& playList() const { return m_playList; }
    std::size_t index() const { return m_index; }

    // Where the current movie goes, given its own size.
    MediaPlacement placement(Size own, Size screen) const;

    // The movie stopped: true when another one (or the same, looped) starts
    // now with name(); false when the window has ended with FINISHED.
    bool movieStopped();
    void movieFailed() { end(kMediaFailed); }

private:
    std::int32_t m_width;
    std::int32_t m_height;
    std::string m_name;
    bool m_playAll = false;
    std::vector<std::string> m_playList;
    std::size_t m_index = 0;
};

class SlideSession : public MediaSession {
public:
    SlideSession(const SlideshowRecord& show, frontend::ResourceLoader loader);
    ~SlideSession();
    SlideSession(const SlideSession&) = delete;
    SlideSession& operator=(const SlideSession&) = delete;

    // Loads every image; false (the window ended with 2) when one fails.
    bool create();

    // Milliseconds between images; 0: no timer.
    std::int64_t timerInterval() const { return static_cast<std::int64_t>(m_delay) * 1000; }
    std::size_t imageCount() const { return m_count; }
    std::size_t current() const { return m_current; }
    const frontend::BitmapImage* currentImage() const;
    MediaPlacement placement(Size screen) const;

    // Timer 2: the next image (true), or the end of the show (false).
    bool timerTick();

private:
    std::vector<std::string> m_names;
    std::size_t m_count;
    std::int32_t m_delay;
    frontend::ResourceLoader m_loader;
    std::array<frontend::BitmapImage, kPlayListSize> m_images;
    std::size_t m_current = 0;
};

}  // namespace kelvra::ventrix::frontend::windows
