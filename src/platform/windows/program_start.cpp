/*
 * Sets up a game program on Windows and runs others for it: the constructor borrows the parent
 * console and points argc and argv at UTF-8 arguments kept in its members, helpers are named
 * beside the executable and run until they end, and a relative recording path moves under
 * Documents when the current folder takes no new files.
 */
#include "platform/windows/program_start.h"

#include <cstdio>

#include "platform/files.h"
#include "platform/programs.h"
#include "platform/windows/win32_system.h"

StartWindowsProgram::StartWindowsProgram(int& argc, char**& argv) {
    win32::UseParentConsole();
    arguments_ = win32::CommandLineArguments();
    if (arguments_.empty()) return;
    // Each pointer aims into a string of arguments_, which is not changed afterwards; the closing
    // null ends argv as main's own argv is ended.
    for (std::string& argument : arguments_) pointers_.push_back(argument.data());
    pointers_.push_back(nullptr);
    argc = static_cast<int>(arguments_.size());
    argv = pointers_.data();
}

std::string HelperProgram(const std::string& name) {
    // Found, or not, when it is started.
    const std::string folder = ProgramFolder();
    return folder.empty() ? std::string() : folder + "\\" + name + ".exe";
}

int RunInstead(const std::vector<std::string>& arguments) { return win32::RunAndWait(arguments); }

int RunQuietlyAndWait(const std::vector<std::string>& arguments) {
    return win32::RunAndWait(arguments);
}

std::string PlaceForRecordings(const std::string& path) {
    // rec\a.trz counts as relative; \a.trz, /a.trz and C:a.trz do not, and an empty path is
    // returned unchanged.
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
