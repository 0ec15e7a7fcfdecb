// Erasing the vocabulary of one user area or of all of them: the database areas (vocab/dbfiles) with what
// the screen keeps beside them (key table, pages, notebooks, scenes, imported icons) and the recordings.
//
//     EraseVocabulary(0);   // the current user area starts empty
//
// Main thread only.
#pragma once

// Erases vocabulary. 0: the current user area's sequences, spell area, pages, activities, key table, search
// index, notebooks and recordings go (the shared dictionary and IR areas stay) and the areas are marked
// modified. 1: every user area is emptied and saved at once, named "Area n" with default settings, and
// user area 1 becomes current; the image is laid out afresh and the toolbox reloaded, except during a memory
// transfer (doing_mti), which keeps the image and only clears the areas. Imported icons and scenes go too,
// once every user area was saved. Returns 1; 0 when a user area could not be saved (the user was told; the
// imported icons and scenes are kept).
int EraseVocabulary(int bAllUserAreas);
