// Stand-in until pages of keys land.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

constexpr int N_QWRTY_KEYS = 56;

// 1 while the QWERTY spelling keyboard is shown as page 1.
extern int qwerty_shown;
// 1 while a page of keys is shown (0 while a device menu or another screen covers it).
extern int on_page;
// The interface mode (page and mode) saved before a modal screen and re-entered after it.
void SaveUiMode();
void RestoreUiMode();
// The current QWERTY key table: 6-byte entries, byte 4 the character or FUNC_MARK, byte 5 the function.
extern uint8_t qwerty_table[N_QWRTY_KEYS][6];

// The stand-in's page: key texts by location (set by tests); ReadPageKey answers from it.
extern std::map<int, std::string> page_key_texts;

int GetKeyPage(int key);
int bIsKeyHidden(int page, int key);
// The message of a page key into *message (a scratch buffer); its length or a negative database code.
int ReadPageKey(int page, int location, char** message, char* iconName, char* label, int* hasRecording,
                int* colour, char* fontDef, int* masked);
void GoToPage(int page, int flags);
void ClearPageReturn();
void UpdatePageReturn();
void LoadPageNames();
// Forgets every page of the current user area (names and current page; the caller clears the page area).
void DeleteAllPages();
// Back to the page shown before the toolbox (or icon-sequence mode).
void ReturnToPreviousPage();
// The page editor for one key of a page, and the hide/show mode of a page's keys.
void ModifyPage(int page, int key);
void EditHiddenKeys(int page);
// The page editor calls received, oldest first as {page, key} (key -1: the hide/show mode; read by tests).
extern std::vector<std::pair<int, int>> page_edit_calls;
// The QWERTY key under a point, -1 none.
int FindTouchTarget(int x, int y);
// Pages by name (stand-in data, set by tests): FindPageByName answers from it, -1 when absent.
extern std::map<std::string, int> page_numbers;
int FindPageByName(const char* name);
// The page's grid layout (status.Locations values: 1 = 5 x 9, 2 = 2 x 4 ...); the stand-in's pages all use
// page_layout.
extern int page_layout;
int GetPageLocations(int page);
