// The vocabulary information documents by icon: the core sequences (commands 32730 to 32732) or the
// activity-linked sequences (32733 to 32735) of the current user area that start with, end with or
// contain an icon the user chose in the "Core Icons" dialog.
//
//     ShowSequencesByIcon(32730, icon);    // "Core Vocabulary Sequences Starting With <icon>"
//
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

constexpr int IDM_CORE_ENDS_WITH = 32731;
constexpr int IDM_CORE_CONTAINS = 32732;
constexpr int IDM_DYNAMIC_STARTS_WITH = 32733;
constexpr int IDM_DYNAMIC_ENDS_WITH = 32734;

// The core's icon codes run below this.
constexpr int MAX_CORE_ICONS = 128;

// A core icon the "Core Icons" dialog offers: its code and its name (the key's icon name, else its
// label, else "Icon <code>").
struct SCoreIconChoice {
    int icon = 0;
    std::string name;
};
// The icons of the core keys that are not tools (at most 128), in key order, from the first row the core key
// document shows.
std::vector<SCoreIconChoice> ListCoreIcons();
// The "Core Icons" dialog: the chosen icon, -1 for Cancel. Tests install their own answer.
using CoreIconDialogHook = std::function<int(const std::vector<SCoreIconChoice>&)>;
void SetCoreIconDialogHook(CoreIconDialogHook hook);
int ChooseCoreIcon();

// Writes the document of a command (32730 to 32735) for an icon. false when nothing was found (the user is
// told "No <title> for Area <n>").
bool ShowSequencesByIcon(int command, int icon);
// One core sequence as the documents write it: its keys, the message it says and its recording.
void WriteCoreSequenceEntry(const std::string& icons);
// One activity-linked sequence: its keys, " Activity <name> " and the activity's key.
void WriteActivityLinkedEntry(const std::string& icons, int activity);
// The activity an activity-link record's value names; -1 when malformed.
int LinkedActivityOf(const std::string& value);
// Whether the current user area has core sequences (bDynamic 0) or activity-linked sequences (1).
bool bHasSequencesOfKind(int bDynamic);
