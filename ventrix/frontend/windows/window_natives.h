// The natives behind the window types' methods and the `sound` and
// `select_dir` routines, as the machine calls them. Registered by
// register_windows.cpp.
#pragma once

#include "ventrix/script/call_record.h"

namespace kelvra::ventrix::frontend::windows::natives {

script::Value addButtons(script::CallRecord* record);
script::Value addTexts(script::CallRecord* record);
script::Value display(script::CallRecord* record);
script::Value refresh(script::CallRecord* record);
script::Value end(script::CallRecord* record);
script::Value minimize(script::CallRecord* record);
script::Value restore(script::CallRecord* record);
script::Value show(script::CallRecord* record);
script::Value hide(script::CallRecord* record);
script::Value setText(script::CallRecord* record);

script::Value play(script::CallRecord* record);
script::Value playAll(script::CallRecord* record);
script::Value addMovies(script::CallRecord* record);
script::Value showSlides(script::CallRecord* record);
script::Value addImages(script::CallRecord* record);

script::Value sound(script::CallRecord* record);
script::Value selectDir(script::CallRecord* record);

}  // namespace kelvra::ventrix::frontend::windows::natives
