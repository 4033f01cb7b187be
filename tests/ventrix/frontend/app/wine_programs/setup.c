/* The test disc's installer: SETUP.EXE <folder> copies GAME.EXE from its own
   folder into <folder> and registers the game as Windows 95 installers do:
   the App Paths default value (the game) and the Uninstall key with its
   UnInstallString (the disc's uninstaller and the folder), plus settings.
   Like the installers of its time it insists on running from the CD. */
#include <windows.h>
#include <stdio.h>
#include <string.h>

#include "kelvra_test_game.h"

static int setString(const char* path, const char* name, const char* text) {
    HKEY key;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &key, NULL) != ERROR_SUCCESS)
        return 0;
    LONG rc = RegSetValueExA(key, name, 0, REG_SZ, (const BYTE*)text, (DWORD)strlen(text) + 1);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    char self[MAX_PATH], source[MAX_PATH], target[MAX_PATH], text[MAX_PATH];
    GetModuleFileNameA(NULL, self, MAX_PATH);
    char drive[4] = {self[0], ':', '\\', '\0'};
    if (GetDriveTypeA(drive) != DRIVE_CDROM) return 8;
    *strrchr(self, '\\') = '\0';
    snprintf(source, sizeof source, "%s\\%s", self, GAME_FILE);
    snprintf(target, sizeof target, "%s\\%s", argv[1], GAME_FILE);
    CreateDirectoryA(argv[1], NULL);
    if (!CopyFileA(source, target, FALSE)) return 3;
    if (!setString(APP_PATHS_KEY, NULL, target)) return 4;
    snprintf(text, sizeof text, "%s\\%s %s", self, UNINSTALLER_FILE, argv[1]);
    if (!setString(UNINSTALL_KEY, "UnInstallString", text) || !setString(UNINSTALL_KEY, "DisplayName", "Kelvra Test"))
        return 5;
    HKEY settings;
    DWORD level = 7;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, SETTINGS_KEY, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &settings, NULL) != 0)
        return 6;
    RegSetValueExA(settings, "Level", 0, REG_DWORD, (const BYTE*)&level, sizeof level);
    RegCloseKey(settings);
    return 0;
}
