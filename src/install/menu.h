// The installer's main program: title screen, menu and contact address.
#pragma once

#include <cstdint>

extern bool QuitFlag;
extern char LastKey;  // the character most recently read from the keyboard

void DrawTitleScreen();
void DrawMenu();
// Puts the bar from entry `previous` (0: none) onto entry `selected`.
void MarkMenuEntry(int previous, int selected);
void RunMenu();
void ShowAuthorAddress();

// The program's random generator and its seed.
extern uint32_t RandSeed;
// QuitFlag, LastKey and RandSeed as loading the program leaves them.
void ResetMenuModule();
int Random(int range);  // 0 .. range - 1
void Randomize();       // seeds the generator from the clock
