// Reading the shared output options (see output_options.h).
#include "tools/qeltool/output_options.h"

namespace kelvra::tools::qeltool {

kelvra::Status readOutputOptions(const kelvra::cli::Arguments& args, std::uint32_t defaultMode,
                                 SessionSettings& settings) {
    // A zero defaultMode means there is no fallback, so --mode becomes required; any nonzero value
    // is used when --mode is absent.
    auto mode = defaultMode ? args.number("--mode", defaultMode) : args.requiredNumber("--mode");
    if (!mode) return mode.error();
    settings.mode = *mode;
    auto saturation = args.number("--saturation", 255);
    if (!saturation) return saturation.error();
    settings.saturation = *saturation;
    // The default masks are set after settings.mode is stored, so this call must stay below it. A
    // given --masks then overrides all three at once, read in red, green, blue order.
    defaultMasks(settings);
    if (args.has("--masks")) {
        auto masks = args.numberList("--masks", 3);
        if (!masks) return masks.error();
        settings.redMask = (*masks)[0];
        settings.greenMask = (*masks)[1];
        settings.blueMask = (*masks)[2];
    }
    return kelvra::success();
}

}  // namespace kelvra::tools::qeltool
