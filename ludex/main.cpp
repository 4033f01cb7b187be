// Ludex's entry: the one application object and the framework's main routine.
#include "ludex/launcher_app.h"

namespace {
kelvra::ludex::CLauncherApp theApp;
}  // namespace

int main(int argc, char** argv) { return theApp.run(argc, argv); }
