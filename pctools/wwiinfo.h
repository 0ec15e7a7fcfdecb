// The vocabulary information documents of the document window: the core key assignments of the current
// user area (every core key as a picture, then each key's details: icon name, icon or tool, rationale,
// location and icon file).
//
//     ShowCoreKeyAssignments();      // menu command 32722, a read-only document
//
// Main thread only.
#pragma once

#include <string>

// Builds and shows the core key document.
void ShowCoreKeyAssignments();
// The rationale of an icon: the area-2 records '4' + icon (its first 127 characters) and '5' + icon (the
// rest); "" when it has none.
std::string ReadIconRationale(int icon);
// The details of a core key at a location as the document writes them.
std::string DescribeCoreKey(int location);
