// The program's entry point, its start-up and shut-down order, and the message loop that runs the
// current screen's per-frame procedure.
#pragma once

#include <cstdint>

#include "platform/win_types.h"
#include "screens/screen.h"

extern DWORD AppActive;
extern uint8_t WasDeactivated;
extern HINSTANCE AppInstance;

// The exit codes of a program that could not start: it has told the player why in a box. Every
// other way out ends with 0.
constexpr int ExitWithoutDisplay = 1;
constexpr int ExitWithoutData = 1;
constexpr int ExitRecordingNotWritten = 1;

int WinMain(HINSTANCE instance, HINSTANCE previous, char* commandLine, int showCommand);
// Handles messages and runs the screens until the quit message; returns its exit code.
int RunMessageLoop();
// German of any country (the primary language of the id is German).
int IsGermanLanguage(LANGID language);
// Without data or a display it reports why and queues the quit message with its exit code.
void StartUp(HINSTANCE instance, int showCommand);
void ShutDown();
