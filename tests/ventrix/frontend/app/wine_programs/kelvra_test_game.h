/* What the test disc's Windows programs agree on: the product's install key,
   the registry keys an installer writes on Windows 95 and the files. */
#pragma once

#define INSTALL_KEY "KelvraTest"
#define APP_PATHS_KEY "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" INSTALL_KEY
#define UNINSTALL_KEY "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" INSTALL_KEY
/* Settings the game keeps; the uninstaller leaves them, as many did. */
#define SETTINGS_KEY "Software\\Kelvra Test"
#define GAME_FILE "GAME.EXE"
#define MARKER_FILE "PLAYED.TXT"
#define UNINSTALLER_FILE "UNINST.EXE"
