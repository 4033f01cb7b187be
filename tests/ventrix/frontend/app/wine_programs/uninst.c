/* The test disc's uninstaller: UNINST.EXE <folder> removes the game, its
   marker and the folder, then the App Paths and Uninstall keys. */
#include <windows.h>
#include <stdio.h>

#include "kelvra_test_game.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    char path[MAX_PATH];
    snprintf(path, sizeof path, "%s\\%s", argv[1], GAME_FILE);
    DeleteFileA(path);
    snprintf(path, sizeof path, "%s\\%s", argv[1], MARKER_FILE);
    DeleteFileA(path);
    RemoveDirectoryA(argv[1]);
    if (RegDeleteKeyA(HKEY_LOCAL_MACHINE, APP_PATHS_KEY) != ERROR_SUCCESS) return 3;
    if (RegDeleteKeyA(HKEY_LOCAL_MACHINE, UNINSTALL_KEY) != ERROR_SUCCESS) return 4;
    return 0;
}
