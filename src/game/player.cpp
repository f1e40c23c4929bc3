#include "game/player.h"

#include "audio/effects.h"
#include "display/display.h"
#include "game/capture.h"
#include "game/playfield.h"
#include "game/score.h"
#include "platform/key_state.h"
#include "platform/win_api.h"

int32_t PlayerX = 0;
int32_t PlayerY = 0;
bool Drawing = false;
int32_t TrailStartX = 0;
int32_t TrailStartY = 0;
bool GameOver = false;

namespace {

void RedrawWholeScreen() {
    ShowPlayfield();
    MarkDirty(DirtyRects, RECT{0, 0, ScreenWidth, ScreenHeight});
}

}  // namespace

void ResetPlayer() {
    Drawing = false;
    PlayerX = ScreenWidth / 2;
    PlayerY = 1;  // on the top border, where claimed ground is safe
}

void PlayerStep() {
    // The pixel the player leaves becomes trail only now, one step late: a monster can still
    // run onto the newest position in the step the player reached it. Then it has caught the
    // player; painting trail over it would leave a gap in the trail once it moves on.
    if (Drawing) {
        const uint16_t underfoot = ReadPixel(PlayfieldSurface, PlayerX, PlayerY);
        if (underfoot == BouncerCode || underfoot == SnakeCode) {
            LoseLife();
            return;
        }
        SetStatePixel(PlayerX, PlayerY, TrailCode);
    }

    bool moved = true;
    if (IsKeyDown(VK_RIGHT)) {
        if (PlayerX < ScreenWidth - 2) PlayerX += 1;
    } else if (IsKeyDown(VK_DOWN)) {
        if (PlayerY < ScreenHeight - 2) PlayerY += 1;
    } else if (IsKeyDown(VK_LEFT)) {
        if (PlayerX > 1) PlayerX -= 1;
    } else if (IsKeyDown(VK_UP)) {
        if (PlayerY > 1) PlayerY -= 1;
    } else {
        moved = false;
    }

    const uint16_t value = ReadPixel(PlayfieldSurface, PlayerX, PlayerY);
    if (value == OpenCode) {
        if (!Drawing) {
            TrailStartX = PlayerX;
            TrailStartY = PlayerY;
        }
        Drawing = true;
        return;
    }
    if (!moved || !Drawing) return;
    if (value == TrailCode || value == BouncerCode || value == SnakeCode) {
        LoseLife();
        return;
    }
    // Back on claimed ground: the trail becomes line and cuts off what it encloses.
    PlayFilled();
    CloseTrail(PlayerX, PlayerY);
    CaptureRegions(PlayerX, PlayerY, TrailStartX, TrailStartY);
    RedrawWholeScreen();
    Drawing = false;
}

void LoseLife() {
    PlayDeath();
    Lives -= 1;
    // The last life: everything stays as it is and the frame ends the game.
    if (Lives < 0) {
        GameOver = true;
        return;
    }
    ClearTrail(PlayerX, PlayerY);
    Drawing = false;
    PlayerX = ScreenWidth / 2;
    PlayerY = 1;
    RedrawWholeScreen();
}

void ErasePlayer() { RestoreRect(PlayerX - 7, PlayerY - 7, PlayerX + 7, PlayerY + 7); }

void DrawPlayer() {
    const int32_t a = (FrameCount % 16) / 5;  // a pulsing square, 0 to 3 pixels from the centre
    FillSurfaceRect(BackBuffer, PlayerX - a, PlayerY - a, PlayerX + a, PlayerY + a, 0xFFFF);
    FillSurfaceRect(BackBuffer, PlayerX, PlayerY, PlayerX + 1, PlayerY + 1, 0x0000);
    MarkDirty(DirtyRects, RECT{PlayerX - a, PlayerY - a, PlayerX + a + 1, PlayerY + a + 1});
}
