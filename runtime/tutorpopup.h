// Stand-in until the icon-tutor popup lands.
#pragma once

// Shows how to say a chosen prediction word with icons; 1 when a popup was opened.
int ShowTutorPopup(const char* word);
void CloseTutorPopup();
