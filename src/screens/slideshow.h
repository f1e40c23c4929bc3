// The slideshow on leaving: the exit music and six pictures, one a key press, then the end.
#pragma once

#include <cstdint>

#include "display/surface.h"

extern Surface* SlideSurface;  // made by the first picture, reused by every later one
extern int32_t SlideNumber;    // 2, 4, 6, 8, 10: FELD2.JPG to FELD10.JPG; 12: WERBUNG.JPG

constexpr int32_t LastSlide = 12;

void StartExitSlideshow();
void SlideshowProc();
