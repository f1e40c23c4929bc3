// Monsters: bouncers, snakes and drifters roaming the open ground. For the rules each is one
// pixel of the playfield holding a monster code; for the eye a pulsing sprite drawn over it.
#pragma once

#include <cstdint>

// Nonzero: monsters are drawn with the cheaper, smaller sprites (0 or 0xFF).
extern uint8_t FastGraphics;

constexpr int32_t MaxMonsters = 100;  // of each kind
constexpr int32_t MaxSnakeBody = 200;
constexpr int32_t SpriteSize = 100;  // a tile is SpriteSize × SpriteSize pixels
constexpr int32_t SpriteTiles = 3;
enum SpriteTileIndex { SnakeTile = 0, BouncerTile = 1, DrifterTile = 2 };

// Moves one pixel diagonally, bouncing off anything that is not open ground.
struct Bouncer {
    int32_t x, y;
    int32_t dx, dy;  // each -1 or +1
};

// Moves one pixel across or down, turning at random, dragging a body of bounded length.
struct Snake {
    int32_t x, y;    // the head
    int32_t dx, dy;  // each -1, 0 or +1, never both nonzero
    int32_t BodyLength;
    int32_t MaxBodyLength;        // 0: every pixel the head leaves stays snake for the level
    int32_t BodyX[MaxSnakeBody];  // the positions the head has left, newest first
    int32_t BodyY[MaxSnakeBody];
};

// Moves in eighths of a pixel and bounces like a bouncer.
struct Drifter {
    int32_t x, y;    // eighths: the pixel is (x / 8, y / 8)
    int32_t dx, dy;  // eighths per step, -8..-1 or 1..8
};

extern Bouncer Bouncers[MaxMonsters];
extern int32_t BouncerCount;
extern Snake Snakes[MaxMonsters];
extern int32_t SnakeCount;
extern Drifter Drifters[MaxMonsters];
extern int32_t DrifterCount;
// Row by row, in the display's pixel layout; 0 is transparent.
extern uint16_t SpriteTile[SpriteTiles][SpriteSize * SpriteSize];

void LoadSprites();
// n is the level number counted from 1.
void CreateMonsters(int32_t n);
void MoveMonsters();
void EraseMonsters();
void DrawMonsters();
// Adds the tile, scaled to size × size and centred on (cx, cy), to the back buffer.
void DrawSprite(int32_t tile, int32_t cx, int32_t cy, int32_t size);
