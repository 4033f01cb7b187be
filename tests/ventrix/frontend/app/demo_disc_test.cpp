// The demo disc built into <build>/demo runs headless from its archive:
// the greeting sub-script, the main dialog, the movie button's program
// start, the slide show and the quit button, and the registry check's
// first-run and second-run branches both complete.
#include <gtest/gtest.h>

#include "tests/ventrix/frontend/app/ventrix_sandbox.h"

namespace kelvra::ventrix::frontend::app::test {
namespace {

TEST(DemoDisc, RunsFromItsArchiveWithAnswersForEveryButton) {
    VentrixSandbox sandbox;
    const std::vector<std::string> args{"--disc", KELVRA_DEMO_DISC, "--headless", "--answer", "300",
                                        "--answer", "301", "--answer", "0", "--answer", "302"};
    const std::string expected =
        "[box] Ventrix Version 2.19\nThis disc runs on any Linux desktop.\nPress a button to see what it holds.\n"
        "[dialog] Kelvra Demo Disc -> 300\n"
        "[exec] ..\\bin\\sunvel -demo demo.avi\n"
        "[dialog] Kelvra Demo Disc -> 301\n"
        "[slides] Demo Slides\n"
        "[dialog] Kelvra Demo Disc -> 302\n";
    const RunResult first = sandbox.run(args);
    EXPECT_EQ(first.out, expected);
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_EQ(sandbox.run(args).out, expected);
}

TEST(DemoDisc, ClosingTheWindowEndsTheDisc) {
    VentrixSandbox sandbox;
    const RunResult result = sandbox.run({"--disc", KELVRA_DEMO_DISC, "--headless"});
    EXPECT_NE(result.out.find("[dialog] Kelvra Demo Disc -> 2\n"), std::string::npos);
    EXPECT_EQ(result.exitCode, 0);
}

}  // namespace
}  // namespace kelvra::ventrix::frontend::app::test
