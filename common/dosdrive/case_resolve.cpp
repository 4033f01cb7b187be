// Finding host files by names that may differ from them in case: the code behind case_resolve.h.
#include "common/dosdrive/case_resolve.h"

#include <system_error>

#include "common/dosdrive/dos_path.h"

namespace kelvra::dosdrive {

namespace fs = std::filesystem;

std::optional<std::string> findNameIgnoringCase(const fs::path& dir, std::string_view name) {
    std::error_code ec;
    fs::path exact = dir / fs::path(std::string(name));
    // symlink_status also counts a dangling link of the exact name, and the exact spelling spares
    // the directory scan.
    if (fs::exists(fs::symlink_status(exact, ec))) return std::string(name);
    std::optional<std::string> best;
    // An empty dir means the current folder; a folder that is missing or can't be read gives
    // nothing.
    fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec);
    if (ec) return std::nullopt;
    for (fs::directory_iterator end; it != end; it.increment(ec)) {
        std::string candidate = it->path().filename().string();
        // Directory order is arbitrary; the smallest name keeps the choice stable.
        if (equalsIgnoringCase(candidate, name) && (!best || candidate < *best)) best = candidate;
    }
    return best;
}

fs::path resolveNames(const fs::path& base, const std::vector<std::string>& names, ParentNames parents) {
    std::vector<std::string> resolved;
    // The path is rebuilt from base each time, so every lookup searches the folder resolved so
    // far.
    auto current = [&] {
        fs::path p = base;
        for (const auto& n : resolved) p /= n;
        return p;
    };
    for (const auto& name : names) {
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            // With kStayInBase a ".." at base is dropped, so {"..", "A"} gives base/A.
            bool canPop = !resolved.empty() && resolved.back() != "..";
            if (parents == ParentNames::kStayInBase) {
                if (canPop) resolved.pop_back();
            } else {
                resolved.push_back(name);
            }
            continue;
        }
        auto found = findNameIgnoringCase(current(), name);
        // A name that isn't found is kept as given, and later lookups inside that missing folder
        // fail too, so all later names stay as given.
        resolved.push_back(found ? *found : name);
    }
    return current();
}

}  // namespace kelvra::dosdrive
