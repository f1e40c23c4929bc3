#include "screens/recorded_game.h"

#ifdef _WIN32
#include <io.h>  // _commit, Windows' fsync
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "display/random.h"
#include "display/surface.h"
#include "game/monsters.h"
#include "game/playfield.h"
#include "game/score.h"
#include "platform/key_state.h"
#include "platform/win_api.h"
#include "screens/game_flow.h"
#include "screens/screen.h"

namespace {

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
    // Recording.
    std::string firstPath;
    std::string lastWritten;
    int games = 0;
    Recording header;
    std::vector<uint8_t> answers;
    uint64_t run = 0;  // polls since the last item
    uint8_t fastGraphics = 0;
    // Replay.
    Recording replay;
    size_t item = 0;
    uint64_t left = 0;  // polls before the item's change
    bool atEnd = false;
    bool leaving = false;
    bool escapeDown = false;
    bool paused = false;
    uint8_t englishBefore = 1;
    bool outcomeReady = false;
    RecordingFigures outcome;
    bool overShowing = false;
    DWORD endedAt = 0;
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
        const RecordedItem& item = S.replay.items[S.item];
        if (item.change == RecordedChange::End) {
            S.atEnd = true;
            break;
        }
        if (item.change == RecordedChange::KeyFlips)
            S.keys[item.value] = static_cast<uint8_t>(S.keys[item.value] ^ 1);
        else
            FastGraphics = item.value;
        S.item += 1;
        S.left = S.replay.items[S.item].polls;
    }
}

int ReplayTap(int virtualKey, int) {
    if (!S.counting) return 0;
    S.polls += 1;
    if (S.atEnd || S.leaving) {
        // Past its end (or left by the player) the game is left as a player leaves it: Esc, let
        // go, Esc again, so that every wait for Esc's release ends too.
        if (virtualKey != VK_ESCAPE) return 0;
        S.escapeDown = !S.escapeDown;
        return S.escapeDown ? 1 : 0;
    }
    const int answer = S.keys[static_cast<uint8_t>(virtualKey)];
    S.left -= 1;
    ApplyDueChanges();
    return answer;
}

bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    // A temporary name first: a crash or a full disk never leaves half a file under the real one.
    const std::string temporary = path + ".part";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    bool written = file != nullptr;
    if (file != nullptr) {
        written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() &&
#ifdef _WIN32
                  std::fflush(file) == 0 && ::_commit(::_fileno(file)) == 0;
#else
                  std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
#endif
        written = std::fclose(file) == 0 && written;
    }
    if (written && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
    std::fprintf(stderr, "trazo: cannot write the recording %s: %s\n", path.c_str(),
                 std::strerror(errno));
    std::remove(temporary.c_str());
    return false;
}

void FinishRecording(bool cutShort) {
    Emit(RecordedChange::End, 0);
    S.header.figures = CurrentFigures();
    S.header.figures.cutShort = cutShort ? 1 : 0;
    const std::string path = RecordingPath(S.firstPath, S.games);
    S.lastWritten = WriteWholeFile(path, EncodeRecording(S.header, S.answers)) ? path : "";
    S.inGame = false;
    S.counting = false;
    S.answers.clear();
}

void EndReplay() {
    S.outcome = CurrentFigures();
    S.outcomeReady = true;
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
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        *fault = path + ": " + std::strerror(errno);
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t block[65536];
    size_t got = 0;
    // Read as it comes, never by a size the file claims: a pipe or a growing file is read as it is.
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
        if (bytes.size() + got > MaxRecordingSize) break;
        bytes.insert(bytes.end(), block, block + got);
    }
    const bool failed = std::ferror(file) != 0;
    const bool tooLarge = got > 0;
    std::fclose(file);
    std::string what;
    if (failed)
        what = "cannot be read";
    else if (tooLarge)
        what = "is too large to be a recording";
    else if (DecodeRecording(bytes.data(), bytes.size(), recording, &what))
        return true;
    *fault = path + ": " + what;
    return false;
}

void ReplayGame(const Recording& recording) {
    ResetRecordedGames();
    S.mode = Mode::Replaying;
    S.replay = recording;
    if (S.replay.items.empty() || S.replay.items.back().change != RecordedChange::End)
        S.replay.items.push_back(RecordedItem{});
    KeyPollFilter = ReplayTap;
}

bool ReplayActive() { return S.mode == Mode::Replaying; }

void StartReplay() { StartGame(); }

bool ReplayAtEnd() { return S.mode == Mode::Replaying && S.atEnd; }

void LeaveReplay() {
    if (S.mode == Mode::Replaying) S.leaving = true;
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

RecordingFigures CurrentFigures() {
    RecordingFigures f;
    f.polls = S.polls;
    f.frames = S.frames;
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
    S.counting = false;
    S.inGame = true;
    if (S.mode == Mode::Recording) {
        S.games += 1;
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
    S.frames += 1;
    if (S.counting) return;
    S.counting = true;
    if (S.mode == Mode::Recording) {
        S.header.firstLevelIndex = LevelIndex;
        S.header.firstLevelComplete = LevelComplete ? 1 : 0;
        return;
    }
    LevelIndex = S.replay.firstLevelIndex;
    LevelComplete = S.replay.firstLevelComplete != 0;
    S.item = 0;
    S.left = S.replay.items[0].polls;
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
