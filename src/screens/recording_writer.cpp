// Recording: the key polls of a game taken down as it is played, and written when it ends.
#include "screens/recorded_game.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "best/best_games.h"
#include "game/monsters.h"
#include "platform/files.h"
#include "platform/key_state.h"
#include "screens/recording_session.h"

using namespace recording_session;

namespace {

// The item carries the polls since the last change as its run: three unchanged polls and then a
// key going down give {3, KeyFlips, key}.
void Emit(RecordedChange change, uint8_t value) {
    AppendRecordedItem(S.answers, RecordedItem{S.run, change, value});
    S.run = 0;
}

// The real answer is always passed through; before the first frame nothing is taken down.
int RecordingTap(int virtualKey, int down) {
    if (!S.counting) return down;
    // Changes are emitted before this poll is counted, so the replay, which applies due changes
    // when its count reaches zero, applies them before it answers the same poll.
    if (FastGraphics != S.fastGraphics) {
        Emit(RecordedChange::FastGraphics, FastGraphics);
        S.fastGraphics = FastGraphics;
    }
    const uint8_t key = static_cast<uint8_t>(virtualKey);
    // Only flips are kept; a key held down across many polls costs no items.
    if (S.keys[key] != down) {
        Emit(RecordedChange::KeyFlips, key);
        S.keys[key] = static_cast<uint8_t>(down);
    }
    S.run += 1;
    S.polls += 1;
    return down;
}

}  // namespace

// The End item holds the polls after the last change, so the replay knows when the last answer is
// given. Clearing inGame and counting lets later polls pass through untaken.
void recording_session::FinishRecording(bool cutShort) {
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
    // Offered to the best games whether or not a file is written; with no first path that is all.
    OfferBestGame(bytes, S.header.figures);
    if (S.firstPath.empty()) return;
    // A new game never replaces an earlier recording, also not one another program wrote at the
    // same moment: the first free name of game.trz, game-2.trz, ... is taken.
    int tried = 0;
    // Try i asks for the name numbered nextNumber plus i; past 100000 tries it gives an empty
    // name. tried keeps the last try asked for.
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
        // After a failure the next game tries the following number.
        S.nextNumber += 1;
        return;
    }
    // If the name of the last try is the one taken, numbering goes on past it: from 1, with
    // game.trz and game-2.trz present, game-3.trz is written and the next game begins at 4.
    S.nextNumber += tried + 1;
    std::printf("trazo: the game is recorded in %s\n", S.lastWritten.c_str());
    std::fflush(stdout);
}

void recording_session::RecordForBestGames() {
    S.mode = Mode::Recording;
    KeyPollFilter = RecordingTap;
}

void RecordGamesTo(const std::string& path) {
    // A replay set up earlier is dropped too.
    ResetRecordedGames();
    if (path.empty()) return;
    S.mode = Mode::Recording;
    S.firstPath = path;
    KeyPollFilter = RecordingTap;
}

std::string RecordingPlaceFault(const std::string& path) {
    // The name is checked before its folder, so a bad name is reported even where the folder is
    // also unusable.
    const std::string nameFault = NewFileNameFault(path);
    if (!nameFault.empty()) return path + ": " + nameFault;
    const int error = CheckNewFilePlace(path);
    if (error == 0) return {};
    if (error == EISDIR) return path + ": is a folder";
    if (error == EEXIST) return path + ": exists and is not a regular file";
    return path + ": " + std::strerror(error);
}

bool RecordingWriteFailed() { return S.writeFailed; }

std::string RecordingPath(const std::string& first, int game, PathRules rules) {
    if (game <= 1) return first;
    const size_t nameAt = FileNameStart(first, rules);
    size_t dot = first.find_last_of('.');
    // A dot in a folder's name or one that opens the file name is no extension: "my.dir/game" with
    // 3 gives "my.dir/game-3", and ".trz" with 2 gives ".trz-2".
    if (dot == std::string::npos || dot <= nameAt) dot = first.size();
    return first.substr(0, dot) + "-" + std::to_string(game) + first.substr(dot);
}

const std::string& LastRecordingWritten() { return S.lastWritten; }
