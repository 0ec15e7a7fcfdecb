// SETUP-KEY: the one command that edits whatever key the user picks. In icon-sequence mode a core key
// opens the key menu (ASSIGN-CORE-KEYS), the store menu of the sequence it would complete, or the
// mid-sequence category of a partial one; a key of the activity row opens the activity editors; on a page
// the page editor opens for the key. While the key is asked for, four status keys offer hide/show, cut,
// copy and paste instead. Main thread only.
#pragma once

// key: a key location, or -1 to ask for one. Returns 1 when an editor ran, 0 when refused (the system lock,
// the toolbox page, the QWERTY keyboard or a key that cannot be set up: the user was told or heard the
// error beep) or when the wait ended without a key.
int SetupKey(int key);

// Registers the handler of SETUP-KEY (asks for the key).
void RegisterSetupKeyFunctions();
