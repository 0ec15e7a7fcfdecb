// The ICON-TUTOR function: asks for a word and shows, one path a line, the icon paths of the tutor (or of
// the search database the PC's word search left in the area) that say it, or "No matches found!".
//
//     RegisterTutorFunctions();   // at start-up: ICON-TUTOR runs RunIconTutor
//     RunIconTutor();             // also from the vocabulary review menu
//
// Main thread only.
#pragma once

int RunIconTutor();
// Registers the handler of ICON-TUTOR.
void RegisterTutorFunctions();
