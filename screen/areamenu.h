// The user-area menu: switching, renaming, replacing, copying and expanding whole user areas, and the
// changes to many sequences at once (copying or erasing all sequences with a prefix, changing a picture
// everywhere).
//
//     ShowUserAreaMenu();                 // USER-AREA-MENU; returns when the user leaves the menu
//     CopyUserAreaOnto(2, 5);             // area 5 becomes a copy of area 2, named "Copy of <name>"
//     ExpandKeyGrid(5);                   // the current area's keys laid out on 84 keys
//
// Main thread only.
#pragma once

int ShowUserAreaMenu();
// Copies a user area's vocabulary, settings, notebooks and recordings onto another. The target's files
// are replaced as one save set: when the save fails the target keeps its old vocabulary (the user was
// told) and 0 is returned. The area that was current is current again afterwards.
int CopyUserAreaOnto(int source, int target);

// "Copy All Sequences Beginning with selected Icon(s)": asks for the prefix to copy from and the prefix to
// copy to, then stores every sequence beginning with the first under the second (and the category prompts
// stored under it). The number of sequences copied; -1 when the user cancelled or the prefixes were refused.
int CopySequences();
// "Change all Occurrences of an Icon": asks for the picture to replace and the new one, then gives every
// key of the grid and every stored sequence, page key and activity key with the old picture the new one.
// The number of keys and records changed; -1 when the user cancelled.
int ChangeIconOccurrences();

// The "Overlay Size" menu: a size larger than the one of layout (a status.Locations code), up to 84 keys.
// The chosen size's status.Locations code; 0 when cancelled.
int ChooseOverlaySize(int layout, const char* prompt);
// Lays the current area's keys out on a larger grid: keys keep their row and column (all rows move down
// one when the new grid gains an activity row), new keys get default icons. Sets status.Locations.
void ExpandKeyGrid(int layout);
// Gives a user page (from page 4) with fewer keys than layout that grid; 1 when it was rewritten.
int ExpandPage(int page, int layout);
// "Expand User Area" and "Expand a Page" with their questions; 1 when something was expanded.
int ExpandUserArea();
int ExpandChosenPage();

// Registers USER-AREA-MENU.
void RegisterUserAreaMenuFunctions();
