// A program for the button road: writes the arguments it received, one a line in brackets,
// to "<its own path>.args".
#include <windows.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    char path[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::string out = std::string(path, length < MAX_PATH ? length : 0) + ".args";
    FILE* file = std::fopen((out + ".part").c_str(), "wb");
    if (!file)
        return 1;
    std::fprintf(file, "%d\n", argc);
    for (int i = 0; i < argc; ++i)
        std::fprintf(file, "[%s]\n", argv[i]);
    std::fclose(file);
    // Whole or not at all for whoever waits for the file.
    MoveFileExA((out + ".part").c_str(), out.c_str(), MOVEFILE_REPLACE_EXISTING);
    return 0;
}
