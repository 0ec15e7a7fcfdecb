// Stand-in until the PC vocabulary tools land.
//
// The menu commands the stand-in received are logged for the scripted tests.
#pragma once

#include <cstdint>
#include <vector>

void OnMenuCommand(int id);
// The Ruzod uver Ivero window: toggled, and whether it exists and is shown.
void ToggleWwIWindow(int bTogglePin);
int bWwIShown();
void SetWwIMenuState(int bWwIShown);
void ShowVocabularyManagement();
void ShowTipsDialog();
void InitMainWindowTools();
void FreeMaskLists();
// The tutor rebuild offers every core sequence and its message to the search database's marked-sequence
// list.
void RememberMarkedSequence(const char* sequence, int length, const char* text);
void UnloadMapi();
void FreeWwIResources();
int OnFindReplaceMessage(unsigned message, uintptr_t wParam, intptr_t lParam);

const std::vector<int>& GetMenuCommandLog();
void ClearMenuCommandLog();
