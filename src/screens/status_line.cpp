#include "screens/status_line.h"

#include <cstdio>

#include "display/display.h"
#include "game/playfield.h"
#include "game/score.h"
#include "image/image_loader.h"
#include "screens/screen.h"

Picture* StatusPicture = nullptr;
BitmapFont* StatusFont = nullptr;

namespace {

// The strip is drawn at the top of the screen and marked this high in both languages.
constexpr int32_t StatusHeight = 22;
constexpr int32_t NumberRow = 5;

}  // namespace

void LoadStatus() {
    ReleaseStatus();  // a game that never ended leaves nothing behind
    // INFO.PIX holds both strips: the German one at the top, the English one further down.
    Surface* info = nullptr;
    LoadImageFile("INFO.PIX", &info, nullptr);
    // Without the file the picture has no surface and the game goes on without the labels.
    StatusPicture = IsEnglish ? new Picture(info, 0, 58, ScreenWidth, 78)
                              : new Picture(info, 0, 0, ScreenWidth, StatusHeight);
    if (info != nullptr) info->Release();
    StatusFont = new BitmapFont("FNTS.PIX", 0, 32, 11, 14);
    Lives = 3;
    Score = 0;
}

void DrawStatus() {
    if (StatusPicture != nullptr) StatusPicture->DrawKeyed(BackBuffer, 0, 0);
    if (StatusFont != nullptr) {
        char text[16];
        std::snprintf(text, sizeof text, "%3.3d", ClaimedPercent());
        StatusFont->DrawString(BackBuffer, 120, NumberRow, text);
        std::snprintf(text, sizeof text, "%3.3d", LevelIndex + 1);
        StatusFont->DrawString(BackBuffer, 254, NumberRow, text);
        std::snprintf(text, sizeof text, "%6.6d", Score);
        StatusFont->DrawString(BackBuffer, 382, NumberRow, text);
        std::snprintf(text, sizeof text, "%3.3d", Lives);
        StatusFont->DrawString(BackBuffer, 537, NumberRow, text);
    }
    MarkDirty(DirtyRects, RECT{0, 0, ScreenWidth, StatusHeight});
}

void ReleaseStatus() {
    delete StatusPicture;
    StatusPicture = nullptr;
    delete StatusFont;
    StatusFont = nullptr;
}
