// Lazily opened registry store and drive map for the built-in library.
#include "ventrix/frontend/app/app_services.h"

#include <cstdio>
#include <memory>
#include <optional>

namespace kelvra::ventrix::frontend::app {
namespace {

// The Tried flags make each service open at most once, so a failing store or drive map is not
// retried and its message is printed once.
struct Services {
    std::unique_ptr<kelvra::registry::Store> store;
    bool storeTried = false;
    std::optional<kelvra::dosdrive::DriveMap> drives;
    bool drivesTried = false;
    // The letter the last mountDisc gave, 0 when none.
    char discDrive = 0;
};

Services& services() {
    static Services instance;
    return instance;
}

}  // namespace

kelvra::registry::Store* registryStore() {
    Services& s = services();
    if (!s.storeTried) {
        s.storeTried = true;
        auto opened = kelvra::registry::Store::openDefault();
        if (opened) {
            s.store = std::move(opened.value());
        } else {
            std::fprintf(stderr, "ventrix: registry unavailable: %s\n", opened.error().message.c_str());
        }
    }
    return s.store.get();
}

const kelvra::dosdrive::DriveMap* driveMap() {
    Services& s = services();
    if (!s.drivesTried) {
        s.drivesTried = true;
        auto map = kelvra::dosdrive::DriveMap::fromEnvironment();
        // A drive map that cannot be built is dropped without a message; driveMap then returns
        // nullptr.
        if (map) s.drives.emplace(std::move(map.value()));
    }
    return s.drives ? &*s.drives : nullptr;
}

std::filesystem::path hostPath(std::string_view scriptPath) {
    if (const auto* drives = driveMap()) {
        auto mapped = drives->toHost(scriptPath);
        if (mapped) return mapped.value();
    }
    // Without a mapping, backslashes simply become slashes: "a\b.txt" becomes "a/b.txt".
    std::string plain(scriptPath);
    for (char& c : plain) {
        if (c == '\\') c = '/';
    }
    return plain;
}

std::string scriptFolderText(const std::filesystem::path& hostFolder) {
    std::string text;
    if (const auto* drives = driveMap()) {
        if (auto dos = drives->toDos(hostFolder)) text = *dos;
    }
    if (text.empty()) {
        text = hostFolder.generic_string();
        for (char& c : text) {
            if (c == '/') c = '\\';
        }
    }
    // The trailing backslash is added once; an empty text becomes a lone backslash.
    if (text.empty() || text.back() != '\\') text.push_back('\\');
    return text;
}

char mountDisc(const std::filesystem::path& discFolder) {
    Services& s = services();
    // Cleared first so a failed mount does not leave an earlier letter in discDrive().
    s.discDrive = 0;
    if (const auto* drives = driveMap()) {
        auto letter = drives->ensureCdDrive(discFolder);
        if (letter) {
            s.discDrive = *letter;
        } else {
            std::fprintf(stderr, "ventrix: %s\n", letter.error().message.c_str());
        }
    }
    return s.discDrive;
}

char discDrive() { return services().discDrive; }

// Clearing the Tried flags makes the next call open the store and drive map again.
void resetServices() {
    Services& s = services();
    s.discDrive = 0;
    s.store.reset();
    s.storeTried = false;
    s.drives.reset();
    s.drivesTried = false;
}

}  // namespace kelvra::ventrix::frontend::app
