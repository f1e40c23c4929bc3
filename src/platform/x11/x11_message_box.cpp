#include "platform/sdl/sdl_message_box.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/auxv.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win_types.h"

extern char** environ;

namespace {

// The program started again as a box is told so by its command line, which nothing of a user's
// environment sets: trazo BoxArgument "TYPE OWNER GAME", the box's type, the X window it belongs
// to (0 for none) and the game's process, which must be its parent. Caption and text follow on its
// standard input.
constexpr char BoxArgument[] = "--message-box-for-the-game";
constexpr int BoxPollMilliseconds = 10;
constexpr int ExecFailed = 127;

bool WriteAll(int descriptor, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(descriptor, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += static_cast<size_t>(wrote);
    }
    return true;
}

std::string ReadAll(int descriptor) {
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return bytes;
        bytes.append(buffer, static_cast<size_t>(got));
    }
}

// --- The program started again as a box ---

pid_t BoxProcess = 0;

// SDL's X box draws from a process it forks: that one goes when the box's process goes.
void DieWithTheBoxProcess() {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != BoxProcess) ::_exit(1);
}

// SDL's X box draws its text in the character type of the locale the environment names: one
// that is not UTF-8 (LC_CTYPE=C beside a German LANG) would cut the text at its first "ü". The
// box's process then names a UTF-8 one of the same language where the system has it.
void NameAUtf8CharacterType() {
    std::setlocale(LC_ALL, "");
    const char* codeset = nl_langinfo(CODESET);
    if (codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0) return;
    std::string language;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            language = value;
            break;
        }
    }
    language = language.substr(0, language.find_first_of(".@"));
    for (const std::string& name : {language + ".UTF-8", std::string("C.UTF-8")}) {
        if (name == ".UTF-8" || std::setlocale(LC_ALL, name.c_str()) == nullptr) continue;
        ::setenv("LC_ALL", name.c_str(), 1);
        return;
    }
}

// The box's argument typed by a person (or a script) rather than passed by the game.
[[noreturn]] void NotAnOptionForPeople() {
    std::fprintf(stderr,
                 "trazo: %s is the program's own, for its message boxes; it is not an option for "
                 "people\nTry 'trazo --help' for the options.\n",
                 BoxArgument);
    ::_exit(2);
}

[[noreturn]] void RunAsBox(const char* request) {
    unsigned type = 0;
    unsigned long owner = 0;
    long game = 0;
    if (std::sscanf(request, "%u %lu %ld", &type, &owner, &game) != 3 || game != ::getppid())
        NotAnOptionForPeople();
    // Named as the program in ps and top, not after the file it was started from.
    ::prctl(PR_SET_NAME, "trazo");
    const std::string input = ReadAll(0);
    const size_t cut = input.find('\0');
    if (cut == std::string::npos) ::_exit(2);
    BoxProcess = ::getpid();
    ::pthread_atfork(nullptr, nullptr, DieWithTheBoxProcess);
    NameAUtf8CharacterType();
    // Ctrl+C in the terminal ends the box's process at once, as it ends the game.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The game's window as the box's owner: the box is centred over it and kept above it.
    SDL_Window* window = nullptr;
    if (owner != 0 && SDL_Init(SDL_INIT_VIDEO) == 0)
        window = SDL_CreateWindowFrom(reinterpret_cast<void*>(static_cast<uintptr_t>(owner)));
    int pressed = 0;
    if (!ShowBoxHere(input.substr(cut + 1), input.substr(0, cut), type, window, &pressed))
        ::_exit(2);
    ::_exit(WriteAll(1, std::to_string(pressed) + "\n") ? 0 : 2);
}

// The program's own file, held open from the start: the box's process is started from it even
// where there is no /proc to find it by (and after the file on disk was replaced). -1: none.
int ProgramFile = -1;

int OpenProgramFile() {
    int file = ::open("/proc/self/exe", O_PATH | O_CLOEXEC);
    // Without /proc: the path the program was started by, from the folder it was started in.
    const char* started = reinterpret_cast<const char*>(::getauxval(AT_EXECFN));
    if (file < 0 && started != nullptr) file = ::open(started, O_PATH | O_CLOEXEC);
    // Above the standard three, which the box's process gets as its pipes.
    if (file >= 0 && file < 3) {
        const int moved = ::fcntl(file, F_DUPFD_CLOEXEC, 3);
        ::close(file);
        file = moved;
    }
    return file;
}

// Before anything else of the program runs: started as a box, it shows the box and ends. glibc
// hands the command line to the functions that run at start.
[[gnu::constructor]] void StartAsBoxWhenAsked(int argc, char** argv, char**) {
    if (argc == 3 && argv != nullptr && std::strcmp(argv[1], BoxArgument) == 0)
        RunAsBox(argv[2]);
    ProgramFile = OpenProgramFile();
}

// --- The game's side ---

int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// Our own X requests about windows that may vanish at any moment: their errors are expected.
class QuietXErrors {
public:
    explicit QuietXErrors(Display* display)
        : display_(display), previous_(XSetErrorHandler(IgnoreXError)) {}
    ~QuietXErrors() {
        XSync(display_, False);
        XSetErrorHandler(previous_);
    }
    QuietXErrors(const QuietXErrors&) = delete;
    QuietXErrors& operator=(const QuietXErrors&) = delete;

private:
    Display* display_;
    int (*previous_)(Display*, XErrorEvent*);
};

Window XWindowOf(SDL_Window* window, Display** display) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return 0;
    *display = info.info.x11.display;
    return info.info.x11.window;
}

// The top-level windows there are now, sorted.
std::vector<Window> TopLevelWindows(Display* display) {
    const QuietXErrors quiet(display);
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::vector<Window> windows;
    if (XQueryTree(display, DefaultRootWindow(display), &rootReturn, &parent, &children, &count))
        windows.assign(children, children + count);
    if (children != nullptr) XFree(children);
    std::sort(windows.begin(), windows.end());
    return windows;
}

// The window's title is the caption: _NET_WM_NAME, always UTF-8, or else WM_NAME.
bool NamedAs(Display* display, Window window, const std::string& caption) {
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* value = nullptr;
    if (XGetWindowProperty(display, window, netName, 0, 4096, False, utf8, &type, &format, &count,
                           &after, &value) == Success &&
        value != nullptr) {
        const bool same = type == utf8 && format == 8 &&
                          std::string(reinterpret_cast<const char*>(value), count) == caption;
        XFree(value);
        if (type == utf8) return same;
    }
    XTextProperty name{};
    if (!XGetWMName(display, window, &name) || name.value == nullptr) return false;
    const bool same = std::string(reinterpret_cast<const char*>(name.value), name.nitems) == caption;
    XFree(name.value);
    return same;
}

// SDL puts the box by its owner's corner, or anywhere without one: a wide box (the help) ran off
// the screen's right edge. Without a window manager to place it, it is put over the middle of the
// game's window (of the screen when there is none) and kept whole on the screen.
void PlaceTheBox(Display* display, Window owner, Window box) {
    const QuietXErrors quiet(display);
    const Window root = DefaultRootWindow(display);
    XWindowAttributes boxShape, screen;
    if (!XGetWindowAttributes(display, box, &boxShape) ||
        !XGetWindowAttributes(display, root, &screen))
        return;
    int centreX = screen.width / 2, centreY = screen.height / 2;
    XWindowAttributes ownerShape;
    int ownerX = 0, ownerY = 0;
    Window child = 0;
    if (owner != 0 && XGetWindowAttributes(display, owner, &ownerShape) &&
        XTranslateCoordinates(display, owner, root, 0, 0, &ownerX, &ownerY, &child)) {
        centreX = ownerX + ownerShape.width / 2;
        centreY = ownerY + ownerShape.height / 2;
    }
    const int width = boxShape.width + 2 * boxShape.border_width;
    const int height = boxShape.height + 2 * boxShape.border_width;
    const int x = std::clamp(centreX - width / 2, 0, std::max(0, screen.width - width));
    const int y = std::clamp(centreY - height / 2, 0, std::max(0, screen.height - height));
    if (x != boxShape.x || y != boxShape.y) XMoveWindow(display, box, x, y);
}

// The box when it is shown as a window of the desktop's own (no window manager framed it): one
// that belongs to ours, or with no window of ours a new one named as the box. Nobody gives such a
// window the keyboard: while ours has it, or nobody has, the box gets it. 0 while there is no such
// box (yet).
Window FocusTheBox(Display* display, Window owner, const std::vector<Window>& before,
                   const std::string& caption) {
    const std::vector<Window> windows = TopLevelWindows(display);
    const QuietXErrors quiet(display);
    Window box = 0;
    for (size_t i = windows.size(); i-- > 0 && box == 0;) {
        const Window candidate = windows[i];
        Window transientFor = 0;
        XWindowAttributes attributes;
        const bool ours =
            owner != 0 ? XGetTransientForHint(display, candidate, &transientFor) &&
                             transientFor == owner
                       : !std::binary_search(before.begin(), before.end(), candidate) &&
                             NamedAs(display, candidate, caption);
        if (ours && XGetWindowAttributes(display, candidate, &attributes) &&
            attributes.map_state == IsViewable)
            box = candidate;
    }
    if (box == 0) return 0;
    PlaceTheBox(display, owner, box);
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    const Window root = DefaultRootWindow(display);
    if ((owner != 0 && focus == owner) || focus == None || focus == PointerRoot || focus == root)
        XSetInputFocus(display, box, RevertToPointerRoot, CurrentTime);
    return box;
}

// Writes to the box's process without a SIGPIPE ending the game when that process is gone.
bool WriteToBox(int descriptor, const std::string& bytes) {
    sigset_t pipe, previous;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, &previous);
    const bool written = WriteAll(descriptor, bytes);
    if (!written) {
        const timespec none{};
        sigtimedwait(&pipe, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return written;
}

}  // namespace

bool ShowBoxHere(const std::string& text, const std::string& caption, UINT type, SDL_Window* owner,
                 int* pressed) {
    const SdlBoxData box(text, caption, type, owner);
    *pressed = box.Unanswered();
    if (SDL_ShowMessageBox(&box.Data(), pressed) != 0) return false;
    if (*pressed < 0) *pressed = box.Unanswered();  // closed without a button
    return true;
}

BoxOutcome ShowBoxAside(const std::string& text, const std::string& caption, UINT type,
                        SDL_Window* owner, const std::function<bool()>& takeInEvents,
                        int* pressed) {
    Display* display = nullptr;
    const Window ownerWindow = XWindowOf(owner, &display);
    // With no window of ours (the box that says there is no data) a connection of our own finds
    // the box; none where there is no X display.
    Display* ownDisplay = nullptr;
    if (display == nullptr && std::getenv("DISPLAY") != nullptr) {
        ownDisplay = XOpenDisplay(nullptr);
        display = ownDisplay;
    }
    const std::vector<Window> before =
        display != nullptr ? TopLevelWindows(display) : std::vector<Window>{};
    int requestPipe[2], answerPipe[2];
    if (::pipe2(requestPipe, O_CLOEXEC) != 0) return BoxOutcome::NotShown;
    if (::pipe2(answerPipe, O_CLOEXEC) != 0) {
        ::close(requestPipe[0]);
        ::close(requestPipe[1]);
        return BoxOutcome::NotShown;
    }
    // Everything the new process needs is made before the fork: after it, in a program with
    // threads, only the simplest system calls are safe.
    const pid_t game = ::getpid();
    std::string request = std::to_string(type) + " " +
                          std::to_string(static_cast<unsigned long>(ownerWindow)) + " " +
                          std::to_string(game);
    char name[] = "trazo";
    std::string marker = BoxArgument;
    char* arguments[] = {name, marker.data(), request.data(), nullptr};
    char empty[] = "";
    char procExe[] = "/proc/self/exe";

    const pid_t box = ::fork();
    if (box == 0) {
        // The box goes with the game, however the game ends (SIGKILL included).
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != game) ::_exit(ExecFailed);
        ::dup2(requestPipe[0], 0);
        ::dup2(answerPipe[1], 1);
        // Nothing else of the game's goes along: its X connection least of all, which would keep
        // the game's window on the screen after the game itself is gone. The program's own file
        // stays open until it is started (it closes on exec).
        if (ProgramFile > 3) ::close_range(3, static_cast<unsigned>(ProgramFile) - 1, 0);
        ::close_range(ProgramFile >= 3 ? static_cast<unsigned>(ProgramFile) + 1 : 3, ~0U, 0);
        if (ProgramFile >= 0) ::execveat(ProgramFile, empty, arguments, environ, AT_EMPTY_PATH);
        ::execve(procExe, arguments, environ);
        ::_exit(ExecFailed);
    }
    ::close(requestPipe[0]);
    ::close(answerPipe[1]);
    if (box < 0) {
        ::close(requestPipe[1]);
        ::close(answerPipe[0]);
        return BoxOutcome::NotShown;
    }
    std::string message = caption;
    message += '\0';
    message += text;
    WriteToBox(requestPipe[1], message);
    ::close(requestPipe[1]);

    bool ended = false;
    Window shownBox = 0;
    std::string reply;
    for (;;) {
        pollfd ready{answerPipe[0], POLLIN, 0};
        if (::poll(&ready, 1, BoxPollMilliseconds) > 0) {
            char buffer[64];
            const ssize_t got = ::read(answerPipe[0], buffer, sizeof buffer);
            if (got > 0) {
                reply.append(buffer, static_cast<size_t>(got));
                continue;
            }
            if (got == 0 || errno != EINTR) break;  // the box's process is done
        }
        if (takeInEvents()) {
            ::kill(box, SIGKILL);
            ended = true;
            break;
        }
        if (display != nullptr && shownBox == 0)
            shownBox = FocusTheBox(display, ownerWindow, before, caption);
    }
    ::close(answerPipe[0]);
    int status = 0;
    while (::waitpid(box, &status, 0) < 0 && errno == EINTR) {
    }
    // A quit that ended the box's process from outside (Ctrl+C reaches both) ends the box too.
    if (!ended && takeInEvents()) ended = true;

    if (shownBox != 0 && ownerWindow != 0) {
        // The keyboard goes back to the game's window, where nobody else would put it.
        const QuietXErrors quiet(display);
        XSetInputFocus(display, ownerWindow, RevertToParent, CurrentTime);
    }
    if (ownDisplay != nullptr) XCloseDisplay(ownDisplay);
    // The box's process showed the pointer over our window too: ours is shown again as it was.
    SDL_SetCursor(nullptr);

    if (ended) return BoxOutcome::Ended;
    if (WIFEXITED(status) && WEXITSTATUS(status) == ExecFailed) return BoxOutcome::NotShown;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || reply.empty()) return BoxOutcome::Failed;
    *pressed = std::atoi(reply.c_str());
    return BoxOutcome::Answered;
}
