// User areas and vocabulary overlays: the six user areas (each a whole vocabulary with its settings,
// notebooks and recordings), switching between them, their names, the overlay list read from "Maps.def",
// and replacing the vocabulary of a user area by a listed overlay or a blank layout.
//
//     InitVocabularyMaps();                     // at start-up: reads "Maps.def"
//     if (LoadUserArea(2, 1, 1)) ...            // area 2 is current; 0: the area being left could not be
//                                               // saved (the user was told) and stays current
//     target_area = 3;
//     LoadVocabulary("Travel", 1, 0, 1);        // asks, then replaces area 3's vocabulary by VOC\Travel
//
// Every change of the current area first saves the area being left as one save set, so the files of each
// area are always either all old or all new. Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// One loadable vocabulary of the overlay list.
struct SMapEntry {
    std::string reference;  // a vocabulary folder below VOC\, or a memory-image path (contains '\')
    std::string label;      // the menu text; "nobutton": no menu button
    int layout = 0;         // a status.Locations code
    int user_area = 0;      // the area LoadAllMapVocabularies loads it into; 0 none
    bool in_category = false;
};

struct SMapCategory {
    std::string name;
    int buttons = 0;      // entries with a button
    int first_entry = 0;  // index into entries
    int entry_count = 0;  // all entries (with or without a button)
};

struct SVocabularyMaps {
    std::vector<SMapEntry> entries;
    std::vector<SMapCategory> categories;
    int uncategorised_buttons = 0;
    int start_area = 1;
};

// The blank layouts of the last category: its labels and their layouts.
constexpr int BLANK_LAYOUT_COUNT = 6;
extern const int BLANK_LAYOUT_LABELS[BLANK_LAYOUT_COUNT];  // text ids
extern const int BLANK_LAYOUTS[BLANK_LAYOUT_COUNT];
extern const char* const BLANK_CATEGORY_NAME;

extern SVocabularyMaps vocabulary_maps;
// The area a load replaces; 0: none chosen (a confirmed load then takes the current area).
extern int target_area;

// Parses the text of "Maps.def" (CR LF or LF lines). The blank-layout category is appended.
SVocabularyMaps ParseMapsDef(std::string_view text);
// Reads "Maps.def" of the working folder into vocabulary_maps; a missing file leaves the list empty.
void ReadMapsDef();
void InitVocabularyMaps();
void FreeVocabularyMaps();
// The status.Locations code of a key count of "Maps.def"; 0 for an unknown count.
int LayoutForKeyCount(int keys);

// Area names. GetAreaName: "Area n" for an empty name; buf holds 26 bytes. SetAreaName: nullptr gives
// "Area n". 1 when written; 0 when the name file could not be saved (the user was told).
void GetAreaName(int area, char* buf);
int SetAreaName(int area, const char* name);
// GetAreaName of the current area.
std::string CurrentAreaName();

// The rows of the area chooser: Cancel, then one cell per area (area n at AREA_CHOICE_FIRST_AREA + n - 1).
enum EAreaChoiceItem { AREA_CHOICE_CANCEL, AREA_CHOICE_FIRST_AREA };
// The six areas (name, "(Current Area)" under the current one, the number small in the corner) and Cancel;
// the chosen area, 0 when cancelled.
int ChooseUserArea(const char* prompt);

// Makes an area current: saves the area being left, loads the area's files (a never-used area starts with
// default settings and a fresh key table), reopens its notebook and refreshes the screen. 1 when switched;
// 0 when the area being left could not be saved (it stays current; the user was told).
int LoadUserArea(int area, int bReset, int bBusyBox);
// SWITCH-USER-AREA with a number, and with a name (no area of that name: an error beep).
int SwitchUserArea(int area);
int SwitchUserAreaByName(const char* name);
void RefreshAfterAreaChange(int bResetOutput);
void ResetOutMethod();

// The yes/no question, then (unless "DontConfirmLoad" exists or the random-keys test runs) the word
// "replace" typed. 1 when confirmed.
int ConfirmVocabularyLoad(const char* question);
// The overlay list menu; the chosen entry's reference in *reference and its layout in *layout. 1 chosen.
int ChooseVocabularyMap(std::string* reference, int* layout, int bWithBlankLayouts);
// Replaces the target area's vocabulary by a vocabulary folder ("" for a blank layout of this layout).
// 1 when loaded and saved; 0 when refused, cancelled or not saved (the area keeps its old vocabulary).
int LoadVocabulary(const char* reference, int layout, int bKeepSettings, int bConfirm);
// LOAD-MAP: the entry of this reference (case ignored) into the current area. 0 when loaded, 1 otherwise.
int LoadMapByName(const char* reference, int bConfirm);
// Tells the user that a vocabulary named in Maps.def could not be read or loaded (why) and that the user
// area was left as it was.
void TellMapNotLoaded(const char* reference, const std::string& why);
// Loads every entry that names a user area into it, then makes the start area current.
void LoadAllMapVocabularies();

// Registers SWITCH-USER-AREA (both forms) and LOAD-MAP, and the choosers of their parameters.
void RegisterOverlayFunctions();
