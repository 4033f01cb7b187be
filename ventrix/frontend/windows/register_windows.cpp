// The window types' rows of the built-in library's catalogue.
#include "ventrix/frontend/windows/register_windows.h"

#include <deque>

#include "ventrix/frontend/windows/records.h"
#include "ventrix/frontend/windows/window_natives.h"
#include "ventrix/frontend/windows/window_services.h"

namespace kelvra::ventrix::frontend::windows {
namespace {

using platform::kArgNumber;
using platform::kArgString;
using script::make_signature;
using script::ValueKind;
using script::kRestLikeLast;
using script::kRestNone;

// Fills a script registry with the window types' properties, methods, two routines and the
// avi_player global, then gives each type its record maker. A property binds a script name and
// value kind to a field's offset inside a record type, so the type passed to makers.set must be
// the same one whose fields were registered. Record fields left out here, such as lists, counts,
// ids, bitmaps, owners and window handles, get no property. registerWindowTypes sets the current
// platform first and then runs the helper registrations one after another.
template <typename Record>
void property(script::Registry& r, std::int32_t type, const char* name, ValueKind kind,
              script::Value Record::*field) {
    // Deriving the offset from a member pointer keeps each property tied to its field even if the
    // record's members are reordered. Only Value fields of Record can be passed.
    r.register_property(type, name, kind, platform::offsetOf(field));
}

void registerDialogProperties(script::Registry& r) {
    const std::int32_t t = platform::kDialogType;
    // The kind (number, string or script) is given per property. The registration order need not
    // follow the record's member order.
    property(r, t, "timeout", ValueKind::number, &DialogRecord::timeout);
    property(r, t, "caption", ValueKind::string, &DialogRecord::caption);
    property(r, t, "layout", ValueKind::number, &DialogRecord::layout);
    property(r, t, "backdrop", ValueKind::string, &DialogRecord::backdrop);
    property(r, t, "logo", ValueKind::string, &DialogRecord::logo);
    property(r, t, "startup", ValueKind::script, &DialogRecord::startup);
    property(r, t, "shutdown", ValueKind::script, &DialogRecord::shutdown);
    property(r, t, "expired", ValueKind::script, &DialogRecord::expired);
    // buttons, texts, next_id, is_open, window and the two bitmaps are not registered, so they
    // stay out of the property table.
    property(r, t, "result", ValueKind::number, &DialogRecord::result);
    property(r, t, "titlebar", ValueKind::number, &DialogRecord::titlebar);
}

void registerButtonProperties(script::Registry& r) {
    const std::int32_t t = platform::kButtonType;
    // next, bitmap and owner are not registered for buttons.
    property(r, t, "art", ValueKind::string, &ButtonRecord::art);
    property(r, t, "action", ValueKind::script, &ButtonRecord::action);
    property(r, t, "visible", ValueKind::number, &ButtonRecord::visible);
    property(r, t, "x", ValueKind::number, &ButtonRecord::x);
    property(r, t, "y", ValueKind::number, &ButtonRecord::y);
    property(r, t, "id", ValueKind::number, &ButtonRecord::id);
}

void registerTextProperties(script::Registry& r) {
    const std::int32_t t = platform::kTextType;
    // next, control, font, tooltip and owner are not registered for texts.
    property(r, t, "text", ValueKind::string, &TextRecord::text);
    property(r, t, "color", ValueKind::number, &TextRecord::color);
    property(r, t, "visible", ValueKind::number, &TextRecord::visible);
    property(r, t, "justify", ValueKind::number, &TextRecord::justify);
    property(r, t, "transparent", ValueKind::number, &TextRecord::transparent);
    property(r, t, "delta_size", ValueKind::number, &TextRecord::delta_size);
    property(r, t, "point_size", ValueKind::number, &TextRecord::point_size);
    property(r, t, "use_tip", ValueKind::number, &TextRecord::use_tip);
    property(r, t, "x", ValueKind::number, &TextRecord::x);
    property(r, t, "y", ValueKind::number, &TextRecord::y);
    property(r, t, "w", ValueKind::number, &TextRecord::w);
    property(r, t, "h", ValueKind::number, &TextRecord::h);
    property(r, t, "id", ValueKind::number, &TextRecord::id);
}

void registerMediaProperties(script::Registry& r) {
    const std::int32_t m = platform::kMoviePlayerType;
    // Only display options are registered. movies, movie_count and next_movie are changed through
    // add_movies and play instead of as properties.
    property(r, m, "width", ValueKind::number, &MoviePlayerRecord::width);
    property(r, m, "height", ValueKind::number, &MoviePlayerRecord::height);
    property(r, m, "fullscreen", ValueKind::number, &MoviePlayerRecord::fullscreen);
    property(r, m, "caption", ValueKind::string, &MoviePlayerRecord::caption);
    property(r, m, "doubled", ValueKind::number, &MoviePlayerRecord::doubled);
    property(r, m, "looped", ValueKind::number, &MoviePlayerRecord::looped);
    const std::int32_t s = platform::kSlideshowType;
    // images and image_count are likewise left out. delay is the value SlideSession multiplies by
    // 1000 for its timer interval.
    property(r, s, "fullscreen", ValueKind::number, &SlideshowRecord::fullscreen);
    property(r, s, "caption", ValueKind::string, &SlideshowRecord::caption);
    property(r, s, "doubled", ValueKind::number, &SlideshowRecord::doubled);
    property(r, s, "looped", ValueKind::number, &SlideshowRecord::looped);
    property(r, s, "delay", ValueKind::number, &SlideshowRecord::delay);
}

void registerRoutines(script::Registry& r) {
    // sound is registered with no result kind, while select_dir gives a number.
    r.register_routine("sound", natives::sound, ValueKind::none,
                       make_signature(1, 1, {kArgString, kArgNumber, kRestNone}));
    r.register_routine("select_dir", natives::selectDir, ValueKind::number,
                       make_signature(0, 2, {platform::kStringType, kArgString, kRestNone}));
}

void registerDialogMethods(script::Registry& r) {
    const std::int32_t t = platform::kDialogType;
    // One signature object is reused by refresh, minimize, restore, show and hide.
    const script::Signature none = make_signature(0, 0, {kRestNone});
    // Each adder names its element type in the signature: kButtonType for add_buttons and
    // kTextType for add_texts.
    r.register_method(t, "add_buttons", natives::addButtons, ValueKind::none,
                      make_signature(1, 1, {platform::kButtonType, kRestLikeLast}));
    r.register_method(t, "add_texts", natives::addTexts, ValueKind::none,
                      make_signature(1, 1, {platform::kTextType, kRestLikeLast}));
    r.register_method(t, "display", natives::display, ValueKind::number,
                      make_signature(1, 0, {kArgNumber, kRestNone}));
    r.register_method(t, "refresh", natives::refresh, ValueKind::number, none);
    r.register_method(t, "end", natives::end, ValueKind::number, make_signature(0, 1, {kArgNumber, kRestNone}));
    r.register_method(t, "minimize", natives::minimize, ValueKind::number, none);
    r.register_method(t, "restore", natives::restore, ValueKind::number, none);
    // This show belongs to the dialog type. The slideshow's show is bound to showSlides under its
    // own type, so the same name maps to a different native per type.
    r.register_method(t, "show", natives::show, ValueKind::number, none);
    r.register_method(t, "hide", natives::hide, ValueKind::number, none);
}

void registerMediaMethods(script::Registry& r) {
    // add_movies and add_images share this signature because both take the same kind of arguments.
    const script::Signature names = make_signature(1, 1, {kArgString, kRestLikeLast});
    const std::int32_t m = platform::kMoviePlayerType;
    r.register_method(m, "play", natives::play, ValueKind::number, make_signature(1, 0, {kArgString, kRestNone}));
    r.register_method(m, "play_all", natives::playAll, ValueKind::number, make_signature(0, 0, {kRestNone}));
    r.register_method(m, "add_movies", natives::addMovies, ValueKind::none, names);
    const std::int32_t s = platform::kSlideshowType;
    r.register_method(s, "show", natives::showSlides, ValueKind::number, make_signature(0, 0, {kRestNone}));
    r.register_method(s, "add_images", natives::addImages, ValueKind::none, names);
}

// The "avi_player" global of each registration lives as long as the program.
MoviePlayerRecord* newAviPlayer() {
    // A deque never moves its existing elements on emplace_back, so a record handed out earlier
    // keeps its address after later calls. The function-local static lives until the program
    // exits.
    static std::deque<MoviePlayerRecord> players;
    return &players.emplace_back();
}

}  // namespace

void registerWindowTypes(script::Registry& registry, platform::Platform& platform, platform::RecordMakers& makers) {
    // The platform is set before any registration runs.
    platform::setCurrentPlatform(&platform);
    registerDialogProperties(registry);
    registerButtonProperties(registry);
    registerTextProperties(registry);
    registerMediaProperties(registry);
    registerRoutines(registry);
    registerDialogMethods(registry);
    registerMediaMethods(registry);
    // set_text is the only method registered for the text type.
    registry.register_method(platform::kTextType, "set_text", natives::setText, ValueKind::none,
                             make_signature(0, 1, {kArgString, kRestNone}));
    // Each call adds a fresh player record, so a test's own registry does not share its avi_player
    // with the built-in library's.
    registry.register_object(platform::kMoviePlayerType, "avi_player", newAviPlayer());

    // Each maker must use the same record type whose offsets were registered above for that type;
    // otherwise the properties would point into the wrong layout.
    makers.set(platform::kDialogType, script::makeInstanceRecord<DialogRecord>);
    makers.set(platform::kButtonType, script::makeInstanceRecord<ButtonRecord>);
    makers.set(platform::kTextType, script::makeInstanceRecord<TextRecord>);
    makers.set(platform::kMoviePlayerType, script::makeInstanceRecord<MoviePlayerRecord>);
    makers.set(platform::kSlideshowType, script::makeInstanceRecord<SlideshowRecord>);
}

}  // namespace kelvra::ventrix::frontend::windows
