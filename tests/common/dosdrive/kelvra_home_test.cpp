// Where KELVRA_HOME lies when the environment does or does not name it.
#include "common/dosdrive/kelvra_home.h"

#include <gtest/gtest.h>

#include "tests/common/dosdrive/temp_home.h"

namespace kelvra::dosdrive {
namespace {

// Each optional field is the value of one variable, with nullopt leaving it unset. expected is the
// home text that must result.
struct HomeCase {
    const char* name;
    std::optional<std::string> kelvraHomeVar;
    std::optional<std::string> xdgDataHome;
    std::optional<std::string> home;
    std::optional<std::string> expected;  // nullopt: an error
};

class KelvraHome : public ::testing::TestWithParam<HomeCase> {};

TEST_P(KelvraHome, FollowsTheEnvironment) {
    const auto& c = GetParam();
    // Each ScopedEnv sets or unsets its variable and puts the old value back when the test
    // returns, the early return included, so one row never leaks into the next.
    test::ScopedEnv a("KELVRA_HOME", c.kelvraHomeVar);
    test::ScopedEnv b("XDG_DATA_HOME", c.xdgDataHome);
    test::ScopedEnv d("HOME", c.home);
    auto home = kelvraHome();
    if (!c.expected) {
        EXPECT_FALSE(home.ok());
        return;
    }
    ASSERT_TRUE(home.ok()) << home.error().message;
    EXPECT_EQ(home->string(), *c.expected);
}

// The rows show the order. A non-empty KELVRA_HOME is used as it is. Otherwise an absolute
// XDG_DATA_HOME gets "kelvra" appended, and otherwise HOME gets ".local/share/kelvra". An empty
// KELVRA_HOME or a relative XDG_DATA_HOME is passed over, and with none of them set the result is
// an error.
INSTANTIATE_TEST_SUITE_P(
    Cases, KelvraHome,
    ::testing::Values(HomeCase{"Explicit", "/k/home", "/x", "/h", "/k/home"},
                      HomeCase{"EmptyExplicitIgnored", "", "/x", "/h", "/x/kelvra"},
                      HomeCase{"XdgDataHome", std::nullopt, "/x", "/h", "/x/kelvra"},
                      HomeCase{"RelativeXdgIgnored", std::nullopt, "rel", "/h", "/h/.local/share/kelvra"},
                      HomeCase{"HomeOnly", std::nullopt, std::nullopt, "/h", "/h/.local/share/kelvra"},
                      HomeCase{"Nothing", std::nullopt, std::nullopt, std::nullopt, std::nullopt}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace kelvra::dosdrive
