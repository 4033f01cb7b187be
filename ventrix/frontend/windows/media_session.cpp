// Movie and slide-show window logic and the play lists.
#include "ventrix/frontend/windows/media_session.h"

#include <algorithm>

namespace kelvra::ventrix::frontend::windows {
namespace {

// Keeps the 16-slot name lists inside script records, using the record's count word as the number
// of stored entries, and turns records into window sessions. MediaSession holds the end state,
// which end() sets only once. MovieSession moves through one movie or a whole list on each stop;
// SlideSession loads its images in create() and advances on each timer tick. Both finish with
// FINISHED at the end of the list unless looped, and the backend reads ended() and value() to
// learn the outcome.
template <std::size_t N>
void appendNames(std::array<Value, N>& list, Value& count, const std::vector<const char*>& names) {
    for (const char* name : names) {
        // The count is read again for every name, so each append fills the next slot. A full list
        // or a count outside the array stops the loop and drops the remaining names.
        const std::int32_t used = fieldNumber(count);
        if (used < 0 || used >= static_cast<std::int32_t>(N)) return;
        list[static_cast<std::size_t>(used)] = script::textValue(name);
        count = script::fromNumber(used + 1);
    }
}

// The stored part of a list: a script cannot set the counts, but stay inside
// the array whatever they hold.
std::size_t usedEntries(Value count) {
    // A negative count reads as 0, and anything above 16 reads as 16.
    return static_cast<std::size_t>(std::clamp<std::int32_t>(fieldNumber(count), 0, kPlayListSize));
}

}  // namespace

std::int32_t mediaResult(std::int32_t windowValue) {
    return windowValue == kMediaFailed ? kMediaError : windowValue;
}

void addMovies(MoviePlayerRecord& player, const std::vector<const char*>& names) {
    appendNames(player.movies, player.movie_count, names);
}

void addImages(SlideshowRecord& show, const std::vector<const char*>& names) {
    appendNames(show.images, show.image_count, names);
}

std::optional<std::string> takeNextMovie(MoviePlayerRecord& player) {
    const std::size_t count = usedEntries(player.movie_count);
    if (count == 0) return std::nullopt;
    // A negative next_movie reads as 0, and one past the end wraps to 0. For example, count 3 with
    // next 2 returns entry 2 and stores 0.
    std::size_t next = static_cast<std::size_t>(std::max<std::int32_t>(fieldNumber(player.next_movie), 0));
    if (next >= count) next = 0;
    player.next_movie = script::fromNumber(static_cast<std::int32_t>(next + 1 < count ? next + 1 : 0));
    return std::string(fieldText(player.movies[next]));
}

MediaSession::MediaSession(std::string caption, bool fullscreen, bool doubled, bool looped)
    : m_caption(std::move(caption)), m_fullscreen(fullscreen), m_doubled(doubled), m_looped(looped) {}

void MediaSession::end(std::int32_t value) {
    // The first end wins. A click after the window has finished cannot turn FINISHED into ABORTED.
    if (m_ended) return;
    m_ended = true;
    m_value = value;
}

MovieSession::MovieSession(const MoviePlayerRecord& player, std::string name)
    : MediaSession(fieldText(player.caption), player.fullscreen != 0, player.doubled != 0, player.looped != 0),
      m_width(fieldNumber(player.width)),
      m_height(fieldNumber(player.height)),
      m_name(std::move(name)) {}

MovieSession::MovieSession(const MoviePlayerRecord& player) : MovieSession(player, std::string()) {
    // The list is copied now, so later add_movies calls do not change a running session. An empty
    // list leaves the name empty.
    m_playAll = true;
    for (std::size_t i = 0; i < usedEntries(player.movie_count); ++i)
        m_playList.emplace_back(fieldText(player.movies[i]));
    if (!m_playList.empty()) m_name = m_playList.front();
}

MediaPlacement MovieSession::placement(Size own, Size screen) const {
    return placeMovie(fullscreen(), movieSize(m_width, m_height, own, doubled()), screen);
}

bool MovieSession::movieStopped() {
    if (ended()) return false;
    if (m_playAll && m_index + 1 < m_playList.size()) {
        m_name = m_playList[++m_index];
        return true;
    }
    if (looped()) {
        // A looped list restarts at its first entry, while a single looped movie replays the same
        // name.
        if (m_playAll && !m_playList.empty()) {
            m_index = 0;
            m_name = m_playList.front();
        }
        return true;
    }
    end(kMediaFinished);
    return false;
}

SlideSession::SlideSession(const SlideshowRecord& show, frontend::ResourceLoader loader)
    : MediaSession(fieldText(show.caption), show.fullscreen != 0, show.doubled != 0, show.looped != 0),
      m_count(usedEntries(show.image_count)),
      m_delay(fieldNumber(show.delay)),
      m_loader(std::move(loader)) {
    // Only the names are copied here; the images themselves are loaded by create().
    for (std::size_t i = 0; i < m_count; ++i) m_names.emplace_back(fieldText(show.images[i]));
}

SlideSession::~SlideSession() {
    for (frontend::BitmapImage& image : m_images) frontend::bitmap_release(image);
}

// An image whose size cannot be read cannot be placed or drawn either.
bool SlideSession::create() {
    for (std::size_t i = 0; i < m_count; ++i) {
        frontend::BitmapInfo info;
        // The first failure ends the window with FAILED. Images loaded before it stay in their
        // slots until the destructor releases them.
        if (frontend::bitmap_load(m_names[i], m_images[i], m_loader) == 0 ||
            !frontend::readBitmapInfo(m_images[i], info)) {
            end(kMediaFailed);
            return false;
        }
    }
    return true;
}

const frontend::BitmapImage* SlideSession::currentImage() const {
    return m_current < m_count ? &m_images[m_current] : nullptr;
}

MediaPlacement SlideSession::placement(Size screen) const {
    Size shown;
    frontend::BitmapInfo info;
    // A missing or unreadable current image leaves the size at 0x0.
    if (const frontend::BitmapImage* image = currentImage(); image && frontend::readBitmapInfo(*image, info))
        shown = slideSize(info.width, info.height, doubled());
    return placeSlide(fullscreen(), shown, screen);
}

bool SlideSession::timerTick() {
    if (ended()) return false;
    // The index is incremented before the comparison, so after the last image without looping
    // m_current equals m_count and currentImage() returns null.
    if (++m_current < m_count) return true;
    if (looped()) {
        m_current = 0;
        return true;
    }
    end(kMediaFinished);
    return false;
}

}  // namespace kelvra::ventrix::frontend::windows
