// The program's icon for the desktop's menus: a corner of the stained-glass level claimed over the
// night, its blue border, a trail and the player's spark, drawn anew for each size so that the
// small ones stay crisp. Written as PNG files in the hicolor theme's layout.
#pragma once

#include <string>

#include "raster.h"

// The sizes of the icon theme's folders that desktops look in.
constexpr int IconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// The sizes a web app's manifest offers, for the browser's install prompt and home screens.
constexpr int WebIconSizes[] = {192, 512};

// The icon at size x size pixels, with its coverage (the rounded square) as the alpha channel.
Image MakeIcon(int size, Mask* coverage);
// The icon for launchers that cut their own shape (a web app's "maskable" icon): opaque, the
// rounded square small enough in the middle that any circle, squircle or square mask keeps it.
Image MakeMaskableIcon(int size);
// FOLDER/NxN/apps/trazo.png for every size; false with the reason on a failed write.
bool WriteIcons(const std::string& folder, std::string* problem);
// FOLDER/icon-N.png and FOLDER/icon-maskable-N.png for every web size; false with the reason on a failed write.
bool WriteWebIcons(const std::string& folder, std::string* problem);
