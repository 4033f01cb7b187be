/* The test disc's game: writes PLAYED.TXT next to itself holding its command
   line and whether the game's settings are in the registry (Level n, or
   "no settings"). */
#include <windows.h>
#include <stdio.h>
#include <string.h>

#include "kelvra_test_game.h"

int main(void) {
    char path[MAX_PATH];
    GetModuleFileNameA(NULL, path, MAX_PATH);
    strcpy(strrchr(path, '\\') + 1, MARKER_FILE);
    FILE* out = fopen(path, "w");
    if (!out) return 2;
    fprintf(out, "%s\n", GetCommandLineA());
    HKEY key;
    DWORD level = 0, size = sizeof level;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, SETTINGS_KEY, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        RegQueryValueExA(key, "Level", NULL, NULL, (BYTE*)&level, &size);
        RegCloseKey(key);
        fprintf(out, "Level %lu\n", (unsigned long)level);
    } else {
        fprintf(out, "no settings\n");
    }
    fclose(out);
    return 0;
}
