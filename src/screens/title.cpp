#include "screens/title.h"

#include "audio/effects.h"
#include "best/best_games.h"
#include "audio/music.h"
#include "display/display.h"
#include "platform/win_api.h"
#include "screens/credits.h"
#include "screens/game_flow.h"
#include "screens/makers.h"
#include "screens/screen.h"
#include "screens/slideshow.h"

Picture* TitlePicture = nullptr;
Picture* MenuPicture1 = nullptr;
Picture* MenuPicture2 = nullptr;
Picture* MenuPicture3 = nullptr;

namespace {

Picture* ScreenPicture(const char* name) {
    return new Picture(name, 0, 0, ScreenWidth, ScreenHeight);
}

void DeletePictures() {
    for (Picture** picture : {&TitlePicture, &MenuPicture1, &MenuPicture2, &MenuPicture3}) {
        delete *picture;
        *picture = nullptr;
    }
}

// The menu's cursor moves one entry: a click, the key let go, the other picture.
void MoveMark(int key, Picture* picture, StateProcedure next) {
    PlayClick();
    WaitForKeysUp({key});
    ShowPicture(picture);
    StateProc = next;
}

void ShowWelcomeBox() {
    if (DisplayObject) DisplayObject->FlipToGDISurface();
    MessageBoxA(AppWindow, WelcomeText(IsEnglish != 0).c_str(), WelcomeCaption, MB_ICONQUESTION);
}

}  // namespace

std::string WelcomeText(bool english) {
    std::string text = english ? "Welcome to Trazo!\n\nAnother VELVET Thunder\n"
                                 "... Shareware-game ...\n\n"
                               : "Willkommen bei Trazo!\n\nEin neues VELVET Thunder\n"
                                 "... Shareware-Spiel ...\n\n";
    for (const MakerRole& role : Makers)
        for (int i = 0; i < role.count; ++i) {
            if (i == 0) text += std::string(english ? role.english : role.german) + ":";
            text += std::string("\t") + role.names[i] + "\n";
        }
    text += english ? "\nF1 is your help-key ...\n" : "\nF1 f\xFCr Hilfe im Spiel ...\n";
    return text;
}

void ShowPicture(Picture* picture) {
    if (picture == nullptr || picture->surface == nullptr)
        ClearBackBuffer(0);
    else
        picture->DrawOpaque(BackBuffer, 0, 0);
    Present();
}

void ShowTitle() {
    // After a failed display set-up there is nothing to draw on; the quit message is queued.
    if (FrontBuffer == nullptr) return;
    ClearBackBuffer(0);
    Present();
    // Music switched off with F8 is on again for the next game.
    MusicOff = 0;
    DeletePictures();
    TitlePicture = ScreenPicture("TITEL.JPG");
    MenuPicture1 = ScreenPicture(IsEnglish ? "EMENU1.JPG" : "MENU1.JPG");
    MenuPicture2 = ScreenPicture(IsEnglish ? "EMENU2.JPG" : "MENU2.JPG");
    MenuPicture3 = ScreenPicture(IsEnglish ? "EMENU3.JPG" : "MENU3.JPG");
    ShowPicture(TitlePicture);
    // On the title and the menu Esc leaves; a pad's B does nothing there (its Back is Esc).
    SetPadBIsEscape(false);
    StateProc = TitleProc;
}

void TitleProc() {
    // A game that entered the table of best games (or could not be kept) is told once, over the
    // title that came back after it.
    if (BestGamesNoticePending()) {
        ShowBestGamesNotice(IsEnglish != 0);
        return;
    }
    if (AnyKeyDown({VK_RETURN, VK_SPACE, VK_ESCAPE})) {
        ShowPicture(MenuPicture1);
        StateProc = MenuStartProc;
        WaitForKeysUp({VK_RETURN, VK_SPACE, VK_ESCAPE});
    } else if (IsKeyDown(VK_F1)) {
        WaitForKeysUp({VK_F1});
        ShowWelcomeBox();
    }
}

void MenuStartProc() {
    if (IsKeyDown(VK_ESCAPE)) {
        PlayClick();
        ReleaseMenuPictures();
        StartExitSlideshow();
        WaitForKeysUp({VK_ESCAPE});
    } else if (AnyKeyDown({VK_RETURN, VK_SPACE})) {
        PlayClick();
        ReleaseMenuPictures();
        StartGame();
        WaitForKeysUp({VK_RETURN, VK_SPACE});
    } else if (IsKeyDown(VK_DOWN)) {
        MoveMark(VK_DOWN, MenuPicture2, MenuCreditsProc);
    }
}

void MenuCreditsProc() {
    if (IsKeyDown(VK_ESCAPE)) {
        // The one way out that skips the slideshow: StateProc stays null and the program ends.
        PlayClick();
        ReleaseMenuPictures();
        WaitForKeysUp({VK_ESCAPE});
    } else if (AnyKeyDown({VK_RETURN, VK_SPACE})) {
        WaitForKeysUp({VK_ESCAPE, VK_RETURN, VK_SPACE});
        PlayClick();
        ShowCredits();
    } else if (IsKeyDown(VK_UP)) {
        MoveMark(VK_UP, MenuPicture1, MenuStartProc);
    } else if (IsKeyDown(VK_DOWN)) {
        MoveMark(VK_DOWN, MenuPicture3, MenuQuitProc);
    }
}

void MenuQuitProc() {
    if (AnyKeyDown({VK_ESCAPE, VK_RETURN, VK_SPACE})) {
        PlayClick();
        ReleaseMenuPictures();
        StartExitSlideshow();
        WaitForKeysUp({VK_ESCAPE, VK_RETURN, VK_SPACE});
    } else if (IsKeyDown(VK_UP)) {
        MoveMark(VK_UP, MenuPicture2, MenuCreditsProc);
    }
}

void ReleaseMenuPictures() {
    DeletePictures();
    StateProc = nullptr;
    // Leaving the menu: in the game and after it B is Esc again.
    SetPadBIsEscape(true);
}
