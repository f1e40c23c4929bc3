// Who made the game: four roles with the project's team and the free software it stands on. The
// welcome box lists them, and the picture generator letters them into the credits pictures.
#pragma once

struct MakerRole {
    const char* english;
    const char* german;
    int count;
    const char* names[3];
};

constexpr int MakerRoles = 4;
constexpr MakerRole Makers[MakerRoles] = {
    {"Coding", "Programmierung", 1, {"The Trazo team"}},
    {"Graphics", "Grafik", 3, {"The Trazo team", "FreeType", "libjpeg-turbo"}},
    {"Level", "Level", 2, {"The Trazo team", "DejaVu fonts"}},
    {"Music", "Musik", 3, {"The Trazo team", "libxmp", "SDL"}},
};
