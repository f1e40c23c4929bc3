#include "platform/windows/program_start.h"

#include <cstdio>

#include "platform/windows/win32_system.h"

std::vector<std::string> StartWindowsProgram() {
    win32::UseParentConsole();
    return win32::CommandLineArguments();
}

int RunProgramAndWait(const std::vector<std::string>& arguments) {
    return win32::RunAndWait(arguments);
}

std::string PlaceForRecordings(const std::string& path) {
    const bool relative = !path.empty() && path[0] != '\\' && path[0] != '/' &&
                          !(path.size() > 1 && path[1] == ':');
    if (!relative || win32::FolderTakesNewFiles("")) return path;
    const std::string documents = win32::DocumentsFolder();
    if (documents.empty()) return path;
    const std::string moved = documents + "\\" + path;
    std::fprintf(stderr, "trazo: this folder takes no new files; recordings go to %s\n",
                 moved.c_str());
    return moved;
}
