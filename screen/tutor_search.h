// The ICON-TUTOR function: asks for a word and shows, one path a line, the icon paths of the tutor (or of
// the search database the PC's word search left in the area) that say it, or "No matches found!".
//
//     RegisterTutorFunctions();   // at start-up: ICON-TUTOR runs RunIconTutor
//     RunIconTutor();             // also from the vocabulary review menu
//
// Main thread only.
#pragma once

int RunIconTutor();
// 1 while the ICON-TUTOR function runs (its word prompt is no store prompt).
extern int tutor_running;
// Registers the handler of ICON-TUTOR.
void RegisterTutorFunctions();
