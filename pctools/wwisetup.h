// The set-up dialog of Ruzod uver Ivero (shown before a new document) and the Preferences dialog (the same
// choices plus the program's other ones), with the icon size a document's keys are drawn at.
//
//     if (!ShowSettingsDialog(false)) CloseWwIWindow(0);   // Cancel of the set-up dialog
//     ShowSettingsDialog(true);                             // Preferences
//     plat::CSurface key = DrawKeyPicture(def, GetWwIPictureStyle());
//
// "Icon on Key Background" and the choice between one size for all icons and their actual size are stored as
// soon as they are clicked; the other choices on OK. Main thread only.
#pragma once

#include "pctools/keypicture.h"

// The dialog: true for OK. Without a window system nothing is shown and the answer is false.
bool ShowSettingsDialog(bool bPreferences);

// How keys are drawn in a document written with icons: with one size for all icons the layout and scale of
// the chosen icon size, else the user area's layout at scale 1; the whole key face with "Icon on Key
// Background", else the icon alone.
SKeyPictureStyle GetWwIPictureStyle();

// The sample key of the dialogs' preview: the icon "VERB_M1" without label (the first core key's icon when
// the icon library has no such icon).
KeyDef PreviewKeyDef();
