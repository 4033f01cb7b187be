// Instance records of the window types a script declares: `dialog`, `button`,
// `text`, `movie_player` and `slideshow`. Script-visible fields are script
// words at fixed offsets; what a script never sees (loaded bitmaps, the
// owning dialog of a button or text) follows as ordinary members. Used by the
// window natives, the dialog and media sessions and the window backends.
#pragma once

#include <array>
#include <cstdint>

#include "ventrix/frontend/bitmap.h"
#include "ventrix/script/code_list.h"
#include "ventrix/script/value.h"

namespace kelvra::ventrix::frontend::windows {

using script::Value;

inline Value emptyTextValue() { return script::textValue(script::emptyText()); }
inline Value nullScriptValue() { return script::listValue(script::nullScript()); }

// Values of the `layout` property.
inline constexpr std::int32_t kLayoutTop = 0;
inline constexpr std::int32_t kLayoutLeft = 1;
inline constexpr std::int32_t kLayoutBottom = 2;
inline constexpr std::int32_t kLayoutRight = 3;
inline constexpr std::int32_t kLayoutManual = 5;

// Values of a text's `justify` property that change the alignment.
inline constexpr std::int32_t kJustifyRight = 3;
inline constexpr std::int32_t kJustifyCenter = 4;

inline constexpr std::int32_t kFirstControlId = 300;

struct DialogRecord;

struct ButtonRecord {
    Value next = 0;
    Value art = emptyTextValue();
    Value action = nullScriptValue();
    Value visible = 1;
    Value x = 0;
    Value y = 0;
    Value id = 0;
    frontend::BitmapImage bitmap;
    // The dialog whose list holds this button; a button joins one list once.
    DialogRecord* owner = nullptr;
};

struct TextRecord {
    Value next = 0;
    Value text = emptyTextValue();
    Value transparent = 0;
    Value visible = 1;
    Value x = 0;
    Value y = 0;
    Value w = 100;
    Value h = 100;
    Value justify = 1;
    Value color = 0;
    Value delta_size = 0;
    Value point_size = 0;
    Value use_tip = 0;
    Value id = 0;
    // Non-zero while the owning dialog's window shows this text.
    Value control = 0;
    Value font = 0;
    Value tooltip = 0;
    DialogRecord* owner = nullptr;
};

struct DialogRecord {
    Value timeout = 30;
    Value layout = kLayoutRight;
    Value backdrop = emptyTextValue();
    Value logo = emptyTextValue();
    Value caption = emptyTextValue();
    Value startup = nullScriptValue();
    Value shutdown = nullScriptValue();
    Value expired = nullScriptValue();
    Value result = 0;
    Value titlebar = 0;
    frontend::BitmapImage logo_bitmap;
    frontend::BitmapImage backdrop_bitmap;
    Value buttons = 0;
    Value texts = 0;
    Value next_id = kFirstControlId;
    Value is_open = 0;
    // The open window's session (a DialogSession*) while it exists.
    Value window = 0;
};

inline constexpr int kPlayListSize = 16;

struct MoviePlayerRecord {
    std::array<Value, kPlayListSize> movies{};
    Value movie_count = 0;
    Value next_movie = 0;
    Value fullscreen = 1;
    Value width = 0;
    Value height = 0;
    Value doubled = 0;
    Value looped = 0;
    Value caption = emptyTextValue();
};

struct SlideshowRecord {
    std::array<Value, kPlayListSize> images{};
    Value image_count = 0;
    Value fullscreen = 1;
    Value doubled = 0;
    Value looped = 0;
    Value caption = emptyTextValue();
    Value delay = 10;
};

// Texts and numbers out of record words.
inline const char* fieldText(Value value) {
    const char* text = script::valueText(value);
    return text != nullptr ? text : script::emptyText();
}
inline std::int32_t fieldNumber(Value value) { return script::toNumber(value); }
inline const script::CodeList* fieldScript(Value value) { return script::valueList(value); }

inline ButtonRecord* buttonAt(Value value) { return reinterpret_cast<ButtonRecord*>(value); }
inline TextRecord* textAt(Value value) { return reinterpret_cast<TextRecord*>(value); }
inline Value pointerValue(const void* p) { return reinterpret_cast<Value>(p); }

}  // namespace kelvra::ventrix::frontend::windows
