// Stand-in until the PC tools' icon import lands.
//
// The import run and the category step are answered by a hook (tests); without one nothing is imported.
// The icons handed over for deletion are recorded.
#pragma once

#include <functional>
#include <string>
#include <vector>

// The whole import of one or more picture files; the hook plays the user's part.
void ImportIconsDialog();
// The category question after icons arrived.
void AssignImportedIconCategories();
// Deletes the picture file of an imported icon.
void DeleteImportedIconFile(const char* name);

void SetIconImportHook(std::function<void()> import);
const std::vector<std::string>& GetDeletedIconFiles();
void ClearDeletedIconFiles();
