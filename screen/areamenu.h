// The user-area menu: switching, renaming, replacing and copying whole user areas.
//
//     ShowUserAreaMenu();                 // USER-AREA-MENU; returns when the user leaves the menu
//     CopyUserAreaOnto(2, 5);             // area 5 becomes a copy of area 2, named "Copy of <name>"
//
// Main thread only.
#pragma once

int ShowUserAreaMenu();
// Copies a user area's vocabulary, settings, notebooks and recordings onto another. The target's files
// are replaced as one save set: when the save fails the target keeps its old vocabulary (the user was
// told) and 0 is returned. The area that was current is current again afterwards.
int CopyUserAreaOnto(int source, int target);

// Registers USER-AREA-MENU.
void RegisterUserAreaMenuFunctions();
