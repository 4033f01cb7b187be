// The `script` type (read a script resource and compile it; run it on a
// nested machine) and the `number` type's one property. Used by the built-in
// library's registration.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ventrix/script/registry.h"

namespace kelvra::ventrix::frontend::app {

void registerNumberProperties(script::Registry& registry);
void registerScriptProperties(script::Registry& registry);
void registerScriptMethods(script::Registry& registry);

// Compiles a loaded script resource as start-up and `script.read` do: bytes
// fetched over HTTP compile only when the platform allows remote scripts,
// otherwise the message log says why and there is no code.
const script::CodeList* compileResource(const char* name, const std::vector<std::uint8_t>& bytes,
                                        bool cameFromHttp);

// The line the message log gets for a remote script that was not allowed.
std::string remoteScriptRefusal(std::string_view name);

}  // namespace kelvra::ventrix::frontend::app
