// The trazo program: the data folder chosen, then the platform runs the game's entry point.
#include "app/main_loop.h"
#include "archive/data_files.h"
#include "platform/files.h"
#include "platform/win_api.h"

int main() {
    ChooseDataFolder(ProgramFolder());
    return RunWinMain(WinMain);
}
