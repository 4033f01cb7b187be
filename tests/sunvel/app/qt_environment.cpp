// The sunvel GUI tests' one QApplication.
#include "tests/support/qt_test_environment.h"

namespace {

[[maybe_unused]] ::testing::Environment* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new kelvra::test::QtTestEnvironment("sunvel_gui_test"));

}  // namespace
