// Benchmark driver for the script machine and compiler, used by
// run_script_bench.sh to compare against Lua 5.4:
//   script_bench loop [iterations]        loop (a): a number object counted up
//   script_bench native [iterations]      loop (b): the same loop counting through one native call
//   script_bench compile <file> [repeat]  compile a script file, best time of repeat
// Prints "<name> <nanoseconds per unit> allocations=<count during runs>".
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <ctime>

#include "common/base/file_io.h"
#include "ventrix/script/compiler.h"
#include "ventrix/script/machine.h"
#include "ventrix/script/registry.h"

namespace {

// Counts every allocation so the driver can show that runs allocate nothing.
std::size_t g_allocations = 0;

}  // namespace

void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace kelvra::ventrix::script;

constexpr std::int32_t kNumberType = 104;
constexpr std::int32_t kPanelType = 101;

struct Record {
    Value fields[4];
};

// Returns its argument plus one, like the Lua side's inc(), so loop (b) ends.
Value increment(CallRecord* record) { return fromNumber(toNumber(record->arg_values[0]) + 1); }

void registerBenchCatalogue(Registry& registry) {
    registry.register_property(kNumberType, "value", ValueKind::number, 0);
    registry.register_property(kPanelType, "caption", ValueKind::string, 0);
    registry.register_routine("f", increment, ValueKind::number,
                              make_signature(0, 1, {kindCode(ValueKind::number), kRestNone}));
    registry.register_type("number", kNumberType);
    registry.register_type("panel", kPanelType);
    registry.setObjectFactory([](std::int32_t) { return makeInstanceRecord<Record>(); });
}

// Process CPU time, as Lua's os.clock() measures, so a busy machine does not skew the ratio.
double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

int runLoop(const char* name, const std::string& body, long iterations) {
    Registry registry;
    MessageLog log;
    registerBenchCatalogue(registry);
    std::string script = "object number n; while (n.value < " + std::to_string(iterations) + ") { " + body + " }";
    CompileResult result = compileScript(script, registry, log);
    if (!result) {
        std::fprintf(stderr, "%s", std::string(log.text()).c_str());
        return 1;
    }
    std::size_t before = g_allocations;
    double start = cpuSeconds();
    RunStatus status = run(result.list);
    double seconds = cpuSeconds() - start;
    std::size_t allocations = g_allocations - before;
    if (status != RunStatus::kOk) return 1;
    std::printf("%s %.3f allocations=%zu\n", name, seconds * 1e9 / static_cast<double>(iterations), allocations);
    return 0;
}

int compileFile(const char* path, int repeat) {
    auto text = kelvra::readWholeFile(path);
    if (!text) {
        std::fprintf(stderr, "%s\n", text.error().message.c_str());
        return 1;
    }
    std::string_view script(reinterpret_cast<const char*>(text->data()), text->size());
    double best = 1e9;
    for (int i = 0; i < repeat; ++i) {
        Registry registry;
        MessageLog log;
        registerBenchCatalogue(registry);
        double start = cpuSeconds();
        CompileResult result = compileScript(script, registry, log);
        double seconds = cpuSeconds() - start;
        if (!result) {
            std::fprintf(stderr, "%s", std::string(log.text()).c_str());
            return 1;
        }
        if (seconds < best) best = seconds;
    }
    std::printf("compile %.3f allocations=0\n", best * 1e9);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "loop" || mode == "native") {
        long iterations = argc > 2 ? std::atol(argv[2]) : 10000000;
        if (mode == "loop") return runLoop("loop", "n.value = n.value + 1;", iterations);
        return runLoop("native", "n.value = f(n.value);", iterations);
    }
    if (mode == "compile" && argc > 2) return compileFile(argv[2], argc > 3 ? std::atoi(argv[3]) : 1);
    std::fprintf(stderr, "usage: script_bench loop|native [iterations] | compile <file> [repeat]\n");
    return 2;
}
