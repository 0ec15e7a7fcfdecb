// The help viewer: help text shown page by page on the device screen, inside a device menu whose keys page,
// search, change the font, speak the page and switch to a table of contents.
//
// Three sources below the data folder: the on-line manual "HELP\CORVALE.MAN", the lesson plan
// "HELP\LESSON.TXT" and the context help "HELP\CORVALE.HLP", with one topic per menu and per key function
// (format in menus/private/helpfile.h). The function codes reach it:
//
//     ShowHelp(FN_ONLINE_MANUAL, 0, 0);     // the manual (30); FN_LESSON_PLAN (90) the lesson plan
//     ShowHelp(FN_CLEAR_DISPLAY, 0, 0);     // the topic of a key function
//     ShowHelp(0, 0x446, 2);                // the File Organizer's topic at the help of its item 2
//     ShowHelpKeyPrompt(1);                 // HELP (22): the next function chosen shows its topic
//
// Menu items are numbered from 1 in the item markers; item 0 is the menu as a whole. The PC's help command
// (F1, the menu bar) calls ShowHelpForCurrentPlace. Main thread only.
#pragma once

// Allocates (first time) and clears the viewer's buffers; FreeHelpBuffers at shutdown, which also disarms
// context help.
void InitHelpBuffers(int bAllocate);
void FreeHelpBuffers();

// Opens a topic (see above). While context help is armed every call shows the topic of help_type (a
// function number) or of the menu, and disarms it.
void ShowHelp(int help_type, int menu_id, int item);
// The HELP function: inside the viewer it shows the viewer's own prompt; elsewhere bOn arms context help
// (the prompt line asks for the key), bOn 0 disarms it and puts the prompt line back.
void ShowHelpKeyPrompt(int bOn);
// 1 while context help waits for the key the user wants help for.
int bIsContextHelpArmed();
// Help for where the user is: the running menu's topic inside a device menu that has one, else the
// on-line manual.
void ShowHelpForCurrentPlace();

// Registers FN_HELP, FN_ONLINE_MANUAL and FN_LESSON_PLAN.
void RegisterHelpFunctions();
