// Whether a movie the movie window is asked for can be opened at all: the
// file exists (through the drives) and is a RIFF AVI. Headless runs use it
// so that a missing or foreign movie gives ERROR as the window gives it.
#pragma once

#include <string_view>

namespace kelvra::ventrix::frontend::app {

bool movieOpens(std::string_view name);

}  // namespace kelvra::ventrix::frontend::app
