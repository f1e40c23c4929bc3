#include "screens/recorded_game.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "display/random.h"
#include "display/surface.h"
#include "game/monsters.h"
#include "game/playfield.h"
#include "game/score.h"
#include "platform/files.h"
#include "platform/key_state.h"
#include "platform/win_api.h"
#include "screens/game_flow.h"
#include "screens/screen.h"

namespace {

static_assert(RecordedFrameInterval == FrameInterval, "a recording counts the game's frames");

// A replayed game's game-over screen goes back to the title by itself after this long.
constexpr DWORD ReplayOverMilliseconds = 3000;
// Room for the answers of an hour's play or more before the list has to grow.
constexpr size_t ReservedAnswerBytes = 1 << 16;

enum class Mode { Off, Recording, Replaying };

struct Session {
    Mode mode = Mode::Off;
    bool inGame = false;    // from StartGame to the game's end
    bool counting = false;  // from the game's first frame: the polls that are recorded
    uint8_t keys[256] = {};
    uint64_t polls = 0;
    uint32_t frames = 0;
    DWORD startedAt = 0;
    uint64_t pollsSinceFrame = 0;
    // Recording.
    std::string firstPath;
    std::string lastWritten;
    int nextNumber = 1;  // of the next name to try: game.trz, game-2.trz, ...
    bool writeFailed = false;
    Recording header;
    std::vector<uint8_t> answers;
    uint64_t run = 0;  // polls since the last item
    uint8_t fastGraphics = 0;
    // Replay.
    Recording replay;
    size_t at = 0;        // of the next item in the answers
    RecordedItem item;    // the item in hand
    uint64_t left = 0;    // polls before its change
    bool atEnd = false;
    bool leaving = false;
    bool escapeDown = false;
    bool pauseDown = false;
    bool paused = false;
    uint8_t englishBefore = 1;
    bool outcomeReady = false;
    RecordingFigures outcome;
    bool overShowing = false;
    DWORD endedAt = 0;
    bool tellOutcome = false;  // the replay's end is said on the standard output
    // A game cut short by the program's end is compared where its last answer was given.
    bool lastAnswerSeen = false;
    RecordingFigures atLastAnswer;
};

Session S;

void Emit(RecordedChange change, uint8_t value) {
    AppendRecordedItem(S.answers, RecordedItem{S.run, change, value});
    S.run = 0;
}

int RecordingTap(int virtualKey, int down) {
    if (!S.counting) return down;
    if (FastGraphics != S.fastGraphics) {
        Emit(RecordedChange::FastGraphics, FastGraphics);
        S.fastGraphics = FastGraphics;
    }
    const uint8_t key = static_cast<uint8_t>(virtualKey);
    if (S.keys[key] != down) {
        Emit(RecordedChange::KeyFlips, key);
        S.keys[key] = static_cast<uint8_t>(down);
    }
    S.run += 1;
    S.polls += 1;
    return down;
}

// Applies every change that is due before the next poll. A FastGraphics change lands as soon as
// the poll before it is answered: the hot key came between frames, before the next one drew.
void ApplyDueChanges() {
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
// answer: its figures are taken as the next turn begins.
void SeeLastAnswer() {
    if (!S.atEnd || S.lastAnswerSeen || S.leaving) return;
    S.atLastAnswer = CurrentFigures();
    S.lastAnswerSeen = true;
}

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

void FinishRecording(bool cutShort) {
    Emit(RecordedChange::End, 0);
    S.header.figures = CurrentFigures();
    S.header.figures.cutShort = cutShort ? 1 : 0;
    S.header.answers = std::move(S.answers);
    const std::vector<uint8_t> bytes = EncodeRecording(S.header);
    S.header.answers.clear();
    S.answers.clear();
    S.inGame = false;
    S.counting = false;
    S.lastWritten.clear();
    // Never a file that would be refused when read: a game beyond what a recording may claim is
    // said to be so.
    Recording check;
    std::string fault;
    if (!DecodeRecording(bytes.data(), bytes.size(), &check, &fault)) {
        std::fprintf(stderr, "trazo: the game is not recorded: its recording %s\n", fault.c_str());
        S.writeFailed = true;
        return;
    }
    // A new game never replaces an earlier recording, also not one another program wrote at the
    // same moment: the first free name of game.trz, game-2.trz, ... is taken.
    int tried = 0;
    auto name = [&tried](int i) {
        tried = i;
        return i > 100000 ? std::string() : RecordingPath(S.firstPath, S.nextNumber + i);
    };
    auto write = [&bytes](FILE* file) {
        return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    };
    const int error = WriteNewFile(name, write, &S.lastWritten);
    if (error != 0) {
        std::fprintf(stderr, "trazo: cannot write the recording %s: %s\n",
                     RecordingPath(S.firstPath, S.nextNumber).c_str(), std::strerror(error));
        S.writeFailed = true;
        S.nextNumber += 1;
        return;
    }
    S.nextNumber += tried + 1;
    std::printf("trazo: the game is recorded in %s\n", S.lastWritten.c_str());
    std::fflush(stdout);
}

std::string FiguresText(const RecordingFigures& f) {
    char text[160];
    std::snprintf(text, sizeof text, "level %d, score %d, %d spare lives, %d pixels claimed",
                  static_cast<int>(f.level), static_cast<int>(f.score), static_cast<int>(f.lives),
                  static_cast<int>(f.claimedPixels));
    return text;
}

// What a watched replay ended with, beside what its recording says: a player (or the page around
// the program) sees that the game ran as it was played.
void TellOutcome() {
    const RecordingFigures& want = S.replay.figures;
    // The recorded game stopped with the program; the replay ends it with Esc after that.
    const bool cutShort = want.cutShort != 0;
    const RecordingFigures& got = cutShort && S.lastAnswerSeen ? S.atLastAnswer : S.outcome;
    std::string line;
    if (cutShort && want.frames == 0 && want.polls == 0) {
        line = "the recorded game was closed before its first frame: nothing was played";
    } else if (S.leaving && !S.atEnd) {
        line = "the replay was left before its end, at " + FiguresText(got);
    } else if ((!cutShort || S.lastAnswerSeen) && got.level == want.level &&
               got.score == want.score && got.lives == want.lives &&
               got.claimedPixels == want.claimedPixels && got.fieldHash == want.fieldHash &&
               got.frames == want.frames && got.polls == want.polls) {
        line = "the replay ended as recorded: " + FiguresText(got);
    } else {
        char counts[160];
        std::snprintf(counts, sizeof counts, "; %u frames, %llu key polls (recorded %u, %llu)%s",
                      static_cast<unsigned>(got.frames), static_cast<unsigned long long>(got.polls),
                      static_cast<unsigned>(want.frames),
                      static_cast<unsigned long long>(want.polls),
                      got.fieldHash == want.fieldHash ? "" : ", another playfield");
        line = "the replay ended differently from its recording: " + FiguresText(got) +
               " (recorded: " + FiguresText(want) + ")" + counts;
    }
    std::printf("trazo: %s\n", line.c_str());
    std::fflush(stdout);
}

void EndReplay() {
    S.outcome = CurrentFigures();
    S.outcomeReady = true;
    if (S.tellOutcome) TellOutcome();
    S.mode = Mode::Off;
    S.inGame = false;
    S.counting = false;
    S.paused = false;
    KeyPollFilter = nullptr;
    IsEnglish = S.englishBefore;
}

}  // namespace

void RecordGamesTo(const std::string& path) {
    ResetRecordedGames();
    if (path.empty()) return;
    S.mode = Mode::Recording;
    S.firstPath = path;
    KeyPollFilter = RecordingTap;
}

std::string RecordingPlaceFault(const std::string& path) {
    const int error = CheckNewFilePlace(path);
    if (error == 0) return {};
    if (error == EISDIR) return path + ": is a folder";
    if (error == EEXIST) return path + ": exists and is not a regular file";
    return path + ": " + std::strerror(error);
}

bool RecordingWriteFailed() { return S.writeFailed; }

std::string RecordingPath(const std::string& first, int game) {
    if (game <= 1) return first;
    const size_t slash = first.find_last_of('/');
    const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = first.find_last_of('.');
    if (dot == std::string::npos || dot <= nameAt) dot = first.size();
    return first.substr(0, dot) + "-" + std::to_string(game) + first.substr(dot);
}

const std::string& LastRecordingWritten() { return S.lastWritten; }

bool ReadRecordingFile(const std::string& path, Recording* recording, std::string* fault) {
    // Opened without waiting for a FIFO's writer only to see what it is; read as it comes, never
    // by a size the file claims, and once: a pipe, /dev/stdin or a growing file is read as it is.
#ifdef _WIN32
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_BINARY);  // never text mode
#else
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
#endif
    if (descriptor < 0) {
        *fault = path + ": " + std::strerror(errno);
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

bool ReplayOverShown() {
    if (!S.overShowing || timeGetTime() - S.endedAt < ReplayOverMilliseconds) return false;
    S.overShowing = false;
    return true;
}

bool ReplayOutcome(RecordingFigures* figures) {
    if (!S.outcomeReady) return false;
    *figures = S.outcome;
    return true;
}

void ResetRecordedGames() {
    if (S.mode == Mode::Replaying) IsEnglish = S.englishBefore;
    KeyPollFilter = nullptr;
    S = Session{};
}

uint32_t ReplayedFrames() { return S.frames; }

RecordingFigures CurrentFigures() {
    RecordingFigures f;
    f.polls = S.polls;
    f.frames = S.frames;
    f.milliseconds = S.inGame || S.counting ? timeGetTime() - S.startedAt : 0;
    f.level = LevelIndex + 1;
    f.score = Score;
    f.lives = Lives;
    f.claimedPixels = ClaimedPixels;
    f.fieldHash = PlayfieldHash();
    return f;
}

void RecordGameStart() {
    S.overShowing = false;
    if (S.mode == Mode::Off) return;
    std::memset(S.keys, 0, sizeof S.keys);
    S.polls = 0;
    S.frames = 0;
    S.pollsSinceFrame = 0;
    S.startedAt = timeGetTime();
    S.counting = false;
    S.inGame = true;
    if (S.mode == Mode::Recording) {
        S.header = Recording{};
        S.header.programVersion = TRAZO_VERSION;
        S.header.randomState = RandomState;
        S.header.english = IsEnglish != 0 ? 1 : 0;
        S.header.fastGraphics = FastGraphics;
        S.header.greenBits = static_cast<uint8_t>(GreenBits);
        S.fastGraphics = FastGraphics;
        S.answers.clear();
        S.answers.reserve(ReservedAnswerBytes);
        S.run = 0;
        return;
    }
    S.englishBefore = IsEnglish;
    SeedRandom(S.replay.randomState);
    IsEnglish = S.replay.english;
    FastGraphics = S.replay.fastGraphics;
}

void RecordGameFrame() {
    if (!S.inGame) return;
    if (S.mode == Mode::Replaying) SeeLastAnswer();  // before the frame moves anything
    S.frames += 1;
    S.pollsSinceFrame = 0;
    if (S.counting) return;
    S.counting = true;
    if (S.mode == Mode::Recording) {
        S.header.firstLevelIndex = LevelIndex;
        S.header.firstLevelComplete = LevelComplete ? 1 : 0;
        return;
    }
    LevelIndex = S.replay.firstLevelIndex;
    LevelComplete = S.replay.firstLevelComplete != 0;
    S.at = 0;
    if (!NextRecordedItem(S.replay.answers, &S.at, &S.item)) S.item = RecordedItem{};
    S.left = S.item.polls;
    ApplyDueChanges();
}

void RecordGameEnd() {
    if (!S.inGame) return;
    if (S.mode == Mode::Recording) {
        FinishRecording(false);
        return;
    }
    EndReplay();
    S.overShowing = true;
    S.endedAt = timeGetTime();
}

void RecordProgramEnd() {
    if (S.inGame && S.mode == Mode::Recording) FinishRecording(true);
}
