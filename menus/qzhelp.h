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

// The rows of the viewer of the manual and the lessons, in table order (a menu key is the index of its row).
enum EHelpDocumentItem {
    HELP_DOCUMENT_SEARCH_SCOPE,
    HELP_DOCUMENT_FIND,
    HELP_DOCUMENT_FIND_NEXT,
    HELP_DOCUMENT_CONTENTS,
    HELP_DOCUMENT_PAGE_DOWN,
    HELP_DOCUMENT_VIEW_SELECTION,
    HELP_DOCUMENT_SPEAK_PAGE,
    HELP_DOCUMENT_FONT,
    HELP_DOCUMENT_LINE_UP,
    HELP_DOCUMENT_LINE_DOWN,
    HELP_DOCUMENT_PAGE_UP,
    HELP_DOCUMENT_GO_TO_PAGE,
    HELP_DOCUMENT_CANCEL,
    HELP_DOCUMENT_ITEMS
};
// The rows of the viewer of one topic.
enum EHelpTopicItem {
    HELP_TOPIC_GO_TO_MANUAL,
    HELP_TOPIC_FONT,
    HELP_TOPIC_FIND,
    HELP_TOPIC_FIND_NEXT,
    HELP_TOPIC_SPEAK_PAGE,
    HELP_TOPIC_PAGE_UP,
    HELP_TOPIC_PAGE_DOWN,
    HELP_TOPIC_CANCEL,
    HELP_TOPIC_ITEMS
};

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
// Help for where the user is: inside a device menu that has a topic (every menu with an id has one), that
// topic at the help of the item chosen last; else the on-line manual.
void ShowHelpForCurrentPlace();

// Registers FN_HELP, FN_ONLINE_MANUAL and FN_LESSON_PLAN.
void RegisterHelpFunctions();
