/*
 * Storage for the start-in-window flag, false by default so the window opens full screen.
 */
#include "platform/start_options.h"

bool StartInWindow = false;
