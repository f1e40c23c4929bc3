#include "platform/sdl/sdl_message_box.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Set in the environment of the program started again as a box: "TYPE OWNER", the box's type
// and the X window it belongs to (0 for none). Caption and text follow on its standard input.
constexpr char BoxVariable[] = "TRAZO_MESSAGE_BOX";
constexpr int BoxPollMilliseconds = 10;
constexpr int ExecFailed = 127;

// Xlib draws UTF-8 text only under a UTF-8 character type; the program itself keeps the C locale.
class Utf8CharacterType {
public:
    Utf8CharacterType() {
        if (const char* current = std::setlocale(LC_CTYPE, nullptr)) saved_ = current;
        if (std::setlocale(LC_CTYPE, "") == nullptr) std::setlocale(LC_CTYPE, "C.UTF-8");
    }
    ~Utf8CharacterType() { std::setlocale(LC_CTYPE, saved_.c_str()); }

private:
    std::string saved_ = "C";
};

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

[[noreturn]] void RunAsBox(const char* request) {
    unsigned type = 0;
    unsigned long owner = 0;
    if (std::sscanf(request, "%u %lu", &type, &owner) < 1) ::_exit(2);
    const std::string input = ReadAll(0);
    const size_t cut = input.find('\0');
    if (cut == std::string::npos) ::_exit(2);
    BoxProcess = ::getpid();
    ::pthread_atfork(nullptr, nullptr, DieWithTheBoxProcess);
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

// Before anything else of the program runs: started as a box, it shows the box and ends.
[[maybe_unused]] const bool StartedAsBox = [] {
    if (const char* request = std::getenv(BoxVariable)) RunAsBox(request);
    return false;
}();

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

// The box when it is shown as a window of the desktop's own (no window manager framed it) that
// belongs to ours. Nobody gives such a window the keyboard: while ours has it, or nobody has, the
// box gets it. 0 while there is no such box (yet).
Window FocusTheBox(Display* display, Window owner) {
    const QuietXErrors quiet(display);
    const Window root = DefaultRootWindow(display);
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count)) return 0;
    Window box = 0;
    for (unsigned i = count; i-- > 0 && box == 0;) {
        Window transientFor = 0;
        XWindowAttributes attributes;
        if (XGetTransientForHint(display, children[i], &transientFor) && transientFor == owner &&
            XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable)
            box = children[i];
    }
    if (children != nullptr) XFree(children);
    if (box == 0) return 0;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    if (focus == owner || focus == None || focus == PointerRoot || focus == root)
        XSetInputFocus(display, box, RevertToParent, CurrentTime);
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
    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    if ((type & 0xF0) == MB_ICONEXCLAMATION) flags = SDL_MESSAGEBOX_WARNING;
    const bool withCancel = (type & 0x0F) == MB_OKCANCEL;
    SDL_MessageBoxButtonData buttons[2] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"},
    };
    if (!withCancel) buttons[0].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    const SDL_MessageBoxData data{
        flags, owner, caption.c_str(), text.c_str(), withCancel ? 2 : 1, buttons, nullptr};
    *pressed = withCancel ? IDCANCEL : IDOK;
    const Utf8CharacterType utf8;
    if (SDL_ShowMessageBox(&data, pressed) != 0) return false;
    if (*pressed < 0) *pressed = withCancel ? IDCANCEL : IDOK;  // closed without a button
    return true;
}

BoxOutcome ShowBoxAside(const std::string& text, const std::string& caption, UINT type,
                        SDL_Window* owner, const std::function<bool()>& takeInEvents,
                        int* pressed) {
    Display* display = nullptr;
    const Window ownerWindow = XWindowOf(owner, &display);
    int request[2], answer[2];
    if (::pipe2(request, O_CLOEXEC) != 0) return BoxOutcome::NotShown;
    if (::pipe2(answer, O_CLOEXEC) != 0) {
        ::close(request[0]);
        ::close(request[1]);
        return BoxOutcome::NotShown;
    }
    // Everything the new process needs is made before the fork: after it, in a program with
    // threads, only the simplest system calls are safe.
    const std::string variable = std::string(BoxVariable) + "=" + std::to_string(type) + " " +
                                 std::to_string(static_cast<unsigned long>(ownerWindow));
    std::vector<char*> environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
        if (std::strncmp(*entry, BoxVariable, sizeof BoxVariable - 1) != 0)
            environment.push_back(*entry);
    environment.push_back(const_cast<char*>(variable.c_str()));
    environment.push_back(nullptr);
    char name[] = "trazo";
    char* arguments[] = {name, nullptr};
    const pid_t game = ::getpid();

    const pid_t box = ::fork();
    if (box == 0) {
        // The box goes with the game, however the game ends (SIGKILL included).
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != game) ::_exit(ExecFailed);
        ::dup2(request[0], 0);
        ::dup2(answer[1], 1);
        // Nothing else of the game's goes along: its X connection least of all, which would keep
        // the game's window on the screen after the game itself is gone.
        ::close_range(3, ~0U, 0);
        ::execve("/proc/self/exe", arguments, environment.data());
        ::_exit(ExecFailed);
    }
    ::close(request[0]);
    ::close(answer[1]);
    if (box < 0) {
        ::close(request[1]);
        ::close(answer[0]);
        return BoxOutcome::NotShown;
    }
    std::string message = caption;
    message += '\0';
    message += text;
    WriteToBox(request[1], message);
    ::close(request[1]);

    bool ended = false;
    Window shownBox = 0;
    std::string reply;
    for (;;) {
        pollfd ready{answer[0], POLLIN, 0};
        if (::poll(&ready, 1, BoxPollMilliseconds) > 0) {
            char buffer[64];
            const ssize_t got = ::read(answer[0], buffer, sizeof buffer);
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
        if (display != nullptr && ownerWindow != 0 && shownBox == 0)
            shownBox = FocusTheBox(display, ownerWindow);
    }
    ::close(answer[0]);
    int status = 0;
    while (::waitpid(box, &status, 0) < 0 && errno == EINTR) {
    }
    // A quit that ended the box's process from outside (Ctrl+C reaches both) ends the box too.
    if (!ended && takeInEvents()) ended = true;

    if (shownBox != 0) {
        // The keyboard goes back to the game's window, where nobody else would put it.
        const QuietXErrors quiet(display);
        XSetInputFocus(display, ownerWindow, RevertToParent, CurrentTime);
    }
    // The box's process showed the pointer over our window too: ours is shown again as it was.
    SDL_SetCursor(nullptr);

    if (ended) return BoxOutcome::Ended;
    if (WIFEXITED(status) && WEXITSTATUS(status) == ExecFailed) return BoxOutcome::NotShown;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || reply.empty()) return BoxOutcome::Failed;
    *pressed = std::atoi(reply.c_str());
    return BoxOutcome::Answered;
}
