// The one QApplication of the in-process window tests.
#include "tests/support/qt_test_environment.h"

namespace {

[[maybe_unused]] ::testing::Environment* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new kelvra::test::QtTestEnvironment("ventrix_qt_test"));

}  // namespace
