/*
 * Finds and starts the game's helper programs on POSIX systems. HelperProgram looks for an
 * executable beside this program or in ../lib/games/trazo. RunInstead replaces this process with
 * the helper. RunQuietlyAndWait forks a child with its output sent to /dev/null and waits for its
 * exit code. Recording paths are used unchanged.
 */
#include "platform/programs.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/files.h"

namespace {

// The pointers point into the given strings, so the list is valid only while those strings live
// unchanged. The closing null is the end marker that execv requires.
std::vector<char*> ArgumentList(const std::vector<std::string>& arguments) {
    std::vector<char*> list;
    for (const std::string& argument : arguments)
        list.push_back(const_cast<char*>(argument.c_str()));
    list.push_back(nullptr);
    return list;
}

}  // namespace

std::string HelperProgram(const std::string& name) {
    const std::string folder = ProgramFolder();
    if (folder.empty()) return {};
    // The folder beside the program is tried first, and the first executable path found wins.
    for (const std::string& path : {folder + "/" + name, folder + "/../lib/games/trazo/" + name}) {
        if (::access(path.c_str(), X_OK) == 0) return path;
    }
    return {};
}

int RunInstead(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return -1;
    // Output still buffered would be lost once execv replaces the process image.
    std::fflush(stdout);
    std::fflush(stderr);
    std::vector<char*> list = ArgumentList(arguments);
    ::execv(list[0], list.data());
    // execv returns only when the program could not be started.
    return -1;
}

int RunQuietlyAndWait(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return -1;
    // Made before the fork: the child only calls what is safe there.
    std::vector<char*> list = ArgumentList(arguments);
    // Flushing before the fork keeps the child from writing this process's buffered output a
    // second time.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        // If /dev/null cannot be opened, the child keeps this program's output.
        const int quiet = ::open("/dev/null", O_WRONLY);
        if (quiet >= 0) {
            ::dup2(quiet, 1);
            ::dup2(quiet, 2);
        }
        ::execv(list[0], list.data());
        ::_exit(127);
    }
    int status = 0;
    // A wait interrupted by a signal is retried, and any other error gives -1.
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    // A program that itself exits with 127 is also reported as not started.
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 127) return -1;
    return WEXITSTATUS(status);
}

std::string PlaceForRecordings(const std::string& path) { return path; }
