#include "app/main_loop.h"

#include <string>
#include <vector>

#include "archive/data_files.h"
#include "audio/effects.h"
#include "audio/music.h"
#include "display/display.h"
#include "game/monsters.h"
#include "platform/win_api.h"
#include "screens/recorded_game.h"
#include "screens/title.h"

DWORD AppActive = 0;
uint8_t WasDeactivated = 0;
HINSTANCE AppInstance = nullptr;

int IsGermanLanguage(LANGID language) { return (language & 0x3FF) == LANG_GERMAN; }

int WinMain(HINSTANCE instance, HINSTANCE, char*, int showCommand) {
    AppInstance = instance;
    WasDeactivated = 0;
    IsEnglish = IsGermanLanguage(GetUserDefaultLangID()) ? 0 : 1;

    StartUp(instance, showCommand);
    if (ReplayActive())
        StartReplay();
    else
        ShowTitle();
    const int exitCode = RunMessageLoop();
    ShutDown();
    return exitCode;
}

int RunMessageLoop() {
    MSG msg{};
    for (;;) {
        // Messages come first: the screen runs only when the queue is empty.
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!GetMessageA(&msg, nullptr, 0, 0)) break;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            continue;
        }
        // A null procedure ends the program even while it is inactive.
        if (StateProc == nullptr)
            PostQuitMessage(0);
        else if (AppActive && !ReplayPaused())
            StateProc();
        else
            WaitMessage();
    }
    return static_cast<int>(msg.wParam);
}

namespace {

// Without data there is no game to show: one box says where it was looked for, rather than a box
// for every file the screens would miss.
void ReportMissingData() {
    std::string text = IsEnglish ? "The game's data was not found. Looked in:\n"
                                 : "Die Daten des Spiels wurden nicht gefunden. Gesucht in:\n";
    for (const std::string& folder : FoldersLookedIn) text += "\n" + folder;
    ShowError(text.c_str(), "Trazo");
}

// A damaged archive plays as pictures and sounds gone missing without a word: said instead, as
// missing data is, before the game starts.
bool ReportDamagedData() {
    const std::vector<std::string> damaged = DamagedArchives();
    if (damaged.empty()) return false;
    std::string text = IsEnglish ? "The game's data is damaged. In "
                                 : "Die Daten des Spiels sind besch\xE4" "digt. In ";
    text += DataFolderShown() + ":\n";
    for (const std::string& line : damaged) text += "\n" + line;
    ShowError(text.c_str(), "Trazo");
    return true;
}

}  // namespace

void StartUp(HINSTANCE instance, int showCommand) {
    if (DataFolderMissing) {
        ReportMissingData();
        PostQuitMessage(ExitWithoutData);
        return;
    }
    if (ReportDamagedData()) {
        PostQuitMessage(ExitWithoutData);
        return;
    }
    if (!InitDisplay(instance, "Trazo", 16, 640, 480, showCommand))
        PostQuitMessage(ExitWithoutDisplay);
    InitMusic();
    LoadEffects();
    PlayTitleMusic();
    FastGraphics = 0;
}

void ShutDown() {
    // A game still running when the program ends is recorded as far as it went.
    RecordProgramEnd();
    ShutdownMusic();
    ReleaseEffects();
    ShutDownDisplay();
}
