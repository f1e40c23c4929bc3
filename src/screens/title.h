// The title screen and the three-entry menu (start a game, credits, leave), each a whole-screen
// picture; the welcome box on F1.
#pragma once

#include <string>

#include "image/picture.h"

extern Picture* TitlePicture;
extern Picture* MenuPicture1;  // the first entry marked: start a game
extern Picture* MenuPicture2;  // the second: credits
extern Picture* MenuPicture3;  // the third: leave

constexpr const char* WelcomeCaption = "Fennel's Voyage";

void ShowTitle();
void TitleProc();
void MenuStartProc();
void MenuCreditsProc();
void MenuQuitProc();
void ReleaseMenuPictures();
// Draws a whole-screen picture on the back buffer and presents it; black where it has nothing.
void ShowPicture(Picture* picture);
// The welcome box's text in the language chosen, in code page 1252.
std::string WelcomeText(bool english);
