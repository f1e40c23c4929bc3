// What the command line asks of the platform before the window opens.
#pragma once

// The window opens as a window with borders, as after Alt+Enter, instead of full screen.
extern bool StartInWindow;
