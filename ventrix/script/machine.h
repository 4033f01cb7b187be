// The stack machine that runs compiled scripts: a 128-word stack shared by
// values and return frames, natives called through a CallRecord, and a run
// status. Each run has a machine of its own; natives may start nested runs
// and may stop the run that called them. Used by the front end and natives.
#pragma once

#include <cstdint>

#include "ventrix/script/call_record.h"
#include "ventrix/script/code_list.h"
#include "ventrix/script/value.h"

namespace kelvra::ventrix::script {

enum class RunStatus : std::int32_t {
    kOk = 0,              // top-level return, or stopped
    kUnknownOpcode = 1,   // also: a native call with more than 17 values
    kStackOverflow = 2,
    kStackUnderflow = 3,
    kDivisionByZero = 4,
};

inline constexpr int kStackWords = 128;

// Runs started from inside runs (a native running a script, a dialog's
// startup displaying a dialog ...) nest on the C stack: each level costs a
// machine and the natives' frames between two runs, under 4 KiB even with
// AddressSanitizer (2,000 levels of a script running a script fit in the
// 8 MiB main stack there, 5,000 do not), and a modal window loop in between
// adds some tens of KiB. 64 levels stay far inside the stack in every case
// and deeper than any disc's menus go. The run that would be the 65th does
// not start: it ends with kStackOverflow, as an overflow inside one run
// does, and its caller goes on.
inline constexpr int kMaxNestedRuns = 64;

class Machine {
public:
    Machine() = default;
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // Runs list to its end on this machine. Lists are trusted to be the
    // compiler's: operands are the addresses and pointers it resolved.
    RunStatus run(const CodeList* list);
    // Ends the run after the instruction in progress.
    void stop() { m_running = false; }

    std::int32_t instr_index() const { return m_instr_index; }
    std::int32_t free_slot() const { return m_free_slot; }
    RunStatus status() const { return m_status; }

private:
    RunStatus execute();

    std::int32_t m_instr_index = 0;
    std::int32_t m_free_slot = kStackWords - 1;
    Value m_stack[kStackWords];
    const CodeList* m_current = nullptr;
    bool m_running = false;
    RunStatus m_status = RunStatus::kOk;
};

// Runs list on a fresh machine and returns the status; kStackOverflow
// without running when kMaxNestedRuns runs are already in progress.
RunStatus run(const CodeList* list);

// For tools that run untrusted scripts unattended (the fuzz targets): from
// now on at most `steps` calls, native calls and backward jumps on this
// thread, nested runs included; then every run stops as `exit` stops it and
// no new run starts. A script that loops or recurses without end therefore
// ends too. Negative: no limit, the default.
void limitSteps(std::int64_t steps);
void stop(Machine* machine);

}  // namespace kelvra::ventrix::script
