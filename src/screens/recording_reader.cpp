// Replay: a recording read from its file, then its answers given to the game's key polls.
#include "screens/recorded_game.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "game/monsters.h"
#include "platform/files.h"
#include "platform/key_state.h"
#include "platform/win_api.h"
#include "screens/game_flow.h"
#include "screens/recording_session.h"
#include "screens/screen.h"

using namespace recording_session;

// Applies every change that is due before the next poll. A FastGraphics change lands as soon as
// the poll before it is answered: the hot key came between frames, before the next one drew.
void recording_session::ApplyDueChanges() {
    while (S.left == 0 && !S.atEnd) {
        if (S.item.change == RecordedChange::End) {
            S.atEnd = true;
            break;
        }
        if (S.item.change == RecordedChange::KeyFlips)
            S.keys[S.item.value] = static_cast<uint8_t>(S.keys[S.item.value] ^ 1);
        else
            FastGraphics = S.item.value;
        // The answers were checked when the file was read; a fault here ends the replay.
        if (!NextRecordedItem(S.replay.answers, &S.at, &S.item)) S.item = RecordedItem{};
        S.left = S.item.polls;
    }
}

// A game cut short by the program's end stopped between two turns of the main loop, after its last
// answer: its figures are taken as the next turn begins. Left by the player after that answer (Esc
// as it was given), the replay has still played all of the game: past its end it is left the same
// way whether or not the player asked.
void recording_session::SeeLastAnswer() {
    if (!S.atEnd || S.lastAnswerSeen) return;
    S.atLastAnswer = CurrentFigures();
    S.lastAnswerSeen = true;
}

namespace {

int ReplayTap(int virtualKey, int) {
    if (!S.counting) return 0;
    // The first poll past the last answer in a turn that is no game frame (a pause): a game cut
    // short stopped before it.
    SeeLastAnswer();
    S.polls += 1;
    // A wait for a key that the recording holds down polls without looking at messages: Esc on the
    // keyboard and a quit request still leave the replay.
    S.pollsSinceFrame += 1;
    if (!S.leaving && S.pollsSinceFrame > PollsPerFrame &&
        (QuitRequested() || GetAsyncKeyState(VK_ESCAPE) < 0))
        S.leaving = true;
    if (S.atEnd || S.leaving) {
        // Past its end (or left by the player) the game is left as a player leaves it: Esc, let
        // go, Esc again, so that every wait for Esc's release ends too; a pause is ended first
        // the same way with P, as the pause listens for nothing else.
        if (virtualKey == PauseKey && StateProc == PauseFrame) {
            S.pauseDown = !S.pauseDown;
            return S.pauseDown ? 1 : 0;
        }
        if (virtualKey != VK_ESCAPE) return 0;
        S.escapeDown = !S.escapeDown;
        return S.escapeDown ? 1 : 0;
    }
    const int answer = S.keys[static_cast<uint8_t>(virtualKey)];
    S.left -= 1;
    ApplyDueChanges();
    return answer;
}

}  // namespace

bool ReadRecordingFile(const std::string& path, Recording* recording, std::string* fault) {
    // Opened without waiting for a FIFO's writer only to see what it is; read as it comes, never
    // by a size the file claims, and once: a pipe, /dev/stdin or a growing file is read as it is.
#ifdef _WIN32
    // Through the wide-character call: a name of any characters, and a path of any length.
    const int descriptor = ::_wopen(SystemPath(path).c_str(), O_RDONLY | O_BINARY);  // not text
#else
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
#endif
    if (descriptor < 0) {
        const int error = errno;
        // Windows opens no folder ("Permission denied"): a folder is said to be one everywhere.
        std::error_code unknown;
        const bool folder = std::filesystem::is_directory(SystemPath(path), unknown);
        *fault = path + ": " + (folder ? "is a folder" : std::strerror(error));
        return false;
    }
    struct stat info;
    std::string what;
    std::vector<uint8_t> bytes;
    if (::fstat(descriptor, &info) == 0 && S_ISDIR(info.st_mode)) {
        what = "is a folder";
    } else {
        // A regular file's size is only a hint for the first allocation.
        if (S_ISREG(info.st_mode) && info.st_size > 0)
            bytes.reserve(std::min<size_t>(static_cast<size_t>(info.st_size), MaxRecordingSize + 1));
        uint8_t block[65536];
        for (;;) {
            const ssize_t got = ::read(descriptor, block, sizeof block);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                what = std::string("cannot be read (") + std::strerror(errno) + ")";
                break;
            }
            if (got == 0) break;
            if (bytes.size() + static_cast<size_t>(got) > MaxRecordingSize) {
                what = "is too large to be a recording";
                break;
            }
            bytes.insert(bytes.end(), block, block + got);
        }
    }
    ::close(descriptor);
    if (what.empty() && DecodeRecording(std::move(bytes), recording, &what)) return true;
    *fault = path + ": " + what;
    return false;
}

void ReplayGame(Recording recording, bool tellOutcome) {
    ResetRecordedGames();
    S.tellOutcome = tellOutcome;
    S.mode = Mode::Replaying;
    S.replay = std::move(recording);
    KeyPollFilter = ReplayTap;
}

bool ReplayActive() { return S.mode == Mode::Replaying; }

void StartReplay() { StartGame(); }

bool ReplayAtEnd() { return S.mode == Mode::Replaying && S.atEnd; }

void LeaveReplay() {
    if (S.mode != Mode::Replaying) return;
    S.leaving = true;
    // A replay paused by the player goes on to be left.
    if (S.paused) ToggleReplayPause();
}

void ToggleReplayPause() {
    if (S.mode != Mode::Replaying || !S.counting) return;
    S.paused = !S.paused;
    if (StateProc != GameFrame || LevelComplete) return;
    if (S.paused)
        ShowPausePicture();
    else
        PutBackGameScreen();
}

bool ReplayPaused() { return S.paused; }
