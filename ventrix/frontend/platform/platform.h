// The Platform seam: everything Ventrix's script natives and windows need
// from the machine that is not pure logic. Message boxes, the window
// backend, starting programs, debug mode and resource loading all go through
// here, so the built-in library and the window logic run unchanged on the
// headless backend and on the Qt one. Header-only on purpose: the window
// logic and the built-in library both use it without linking each other.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "ventrix/frontend/platform/scripted_run.h"

namespace kelvra::ventrix::frontend::windows {
class WindowBackend;
}

namespace kelvra::ventrix::frontend::platform {

// Message box flags, the values Windows gives them, so call sites read as
// the original calls did. A box shows at most one icon.
inline constexpr std::uint32_t kBoxOk = 0x00000000;
inline constexpr std::uint32_t kBoxIconError = 0x00000010;
inline constexpr std::uint32_t kBoxIconQuestion = 0x00000020;
inline constexpr std::uint32_t kBoxIconWarning = 0x00000030;
inline constexpr std::uint32_t kBoxIconInformation = 0x00000040;
inline constexpr std::uint32_t kBoxTaskModal = 0x00002000;

// What a dismissed box answers: always OK for the boxes Ventrix shows.
inline constexpr int kBoxResultOk = 1;

// `exec` window states.
inline constexpr int kShowNormal = 0;
inline constexpr int kShowMinimized = 1;
inline constexpr int kShowMaximized = 2;

class Platform {
public:
    virtual ~Platform() = default;

    // A modal message box without owner; returns when dismissed. A scripted
    // run also prints it (ScriptedRun::printBox).
    virtual int messageBox(std::string_view caption, std::string_view text,
                           std::uint32_t flags) = 0;

    // What shows the windows of dialogs, movies, slide shows and the
    // directory picker, and plays sounds.
    virtual windows::WindowBackend& windowBackend() = 0;

    // The answers and transcript of a run driven by `--answer` (always the
    // case headless); nullptr when a person sits at the windows.
    virtual ScriptedRun* scriptedRun() { return nullptr; }

    // Starts a command line (Windows splitting rules) and waits until the
    // program ends while the windows stay live. `showState` is one of the
    // kShow values. A scripted run prints "[exec] <command line>" and runs
    // the program only when allowExec() is true. False when nothing started.
    virtual bool runProgram(std::string_view commandLine, int showState) = 0;

    // Lets open windows process their events (a no-op without windows).
    virtual void processEvents() {}

    // Bits per pixel times colour planes of the desktop. Without a display
    // the answer is that of a true-colour desktop.
    virtual int colorDepth() const { return 32; }

    virtual bool allowExec() const = 0;
    virtual bool allowRemoteScripts() const = 0;

    // `debug_mode`: set by "+d", cleared by "-d", read by the windows'
    // artwork checks and by start-up.
    virtual bool debugMode() const = 0;
    virtual void setDebugMode(bool on) = 0;

    // `load_resource`: the named resource whole, from a file, then the
    // archives, then an "http://" address. Empty on any failure (an empty
    // file counts as failure). `cameFromHttp`, when given, tells whether
    // the bytes were fetched over HTTP (scripts need --allow-remote-scripts).
    virtual std::vector<std::uint8_t> loadResource(std::string_view name,
                                                   bool* cameFromHttp = nullptr) = 0;
};

// The platform the natives use. Natives are plain functions called by the
// machine, so registering the built-in library (or only the window types)
// installs the platform it was handed; there is no other.
inline Platform* g_currentPlatform = nullptr;

inline Platform& currentPlatform() { return *g_currentPlatform; }
inline void setCurrentPlatform(Platform* platform) { g_currentPlatform = platform; }

}  // namespace kelvra::ventrix::frontend::platform
