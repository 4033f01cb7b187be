// The RIFF AVI header check of a movie file.
#include "ventrix/frontend/app/movie_check.h"

#include <array>
#include <cstring>
#include <fstream>

#include "ventrix/frontend/app/app_services.h"

namespace kelvra::ventrix::frontend::app {

bool movieOpens(std::string_view name) {
    if (name.empty()) return false;
    std::ifstream in(hostPath(name), std::ios::binary);
    std::array<char, 12> head{};
    if (!in.read(head.data(), head.size())) return false;
    return std::memcmp(head.data(), "RIFF", 4) == 0 && std::memcmp(head.data() + 8, "AVI ", 4) == 0;
}

}  // namespace kelvra::ventrix::frontend::app
