// Loads the built module once for the entry tests and offers state blocks
// sized by the host-side formula, with guard bytes behind them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "qeldrv32/host/driver_module.h"
#include "qeldrv32/qeldrv32.h"

namespace kelvra::qeldrv32::module::test {

inline constexpr std::size_t kGuardBytes = 64;
inline constexpr std::uint8_t kGuard = 0xEE;

class ModuleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        auto loaded = host::DriverModule::loadDefault();
        ASSERT_TRUE(loaded.ok()) << loaded.error().message;
        s_module = std::move(loaded.value());
    }
    static void TearDownTestSuite() { s_module.reset(); }
    void SetUp() override { ASSERT_NE(s_module, nullptr) << "the module did not load"; }
    void TearDown() override {
        if (s_module) drv().windowHook = nullptr;
    }

    static const QelDriverHeader& drv() { return s_module->header(); }

    // A block for the given parameters, filled with guard bytes so that
    // creation has to clear it and overruns show.
    static std::vector<std::uint8_t> blockFor(std::uint32_t width, std::uint32_t height, std::uint32_t mode,
                                              std::uint32_t flags) {
        const auto sizes = qeldrv32::stateRegionSizes(width, height, mode, flags);
        return std::vector<std::uint8_t>(sizes.total + kGuardBytes, kGuard);
    }
    static bool guardIntact(const std::vector<std::uint8_t>& block) {
        for (std::size_t i = block.size() - kGuardBytes; i < block.size(); ++i)
            if (block[i] != kGuard) return false;
        return true;
    }
    // Leaves a known code in the last-error word so a test can see whether
    // the next call set its own.
    static void presetError(std::uint32_t code) {
        if (code == qeldrv32::kErrBadState) drv().DrvGetMode(nullptr);
        else drv().DrvCreate(4, 4, 2, nullptr, 0, 0, 0, 0, 0, 9, nullptr);  // version 9: error 7
    }

    static inline std::shared_ptr<host::DriverModule> s_module;
};

}  // namespace kelvra::qeldrv32::module::test
