// The `string` type's methods (concat, search, expand) and its one property.
// Used by the built-in library's registration and by tests of the text rules.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ventrix/script/registry.h"

namespace kelvra::ventrix::frontend::app {

// The text `expand` makes of `pattern` with `arguments` (at most 15 count):
// "%d" for d from 1 to 9 becomes argument d, or nothing when there are fewer;
// every other character is kept; the result is cut at 259 characters.
std::string expandMarkers(std::string_view pattern, const std::vector<std::string_view>& arguments);

void registerStringProperties(script::Registry& registry);
void registerStringMethods(script::Registry& registry);

}  // namespace kelvra::ventrix::frontend::app
