// The definition documents of one activity (command 32728) or one page (32729): the keys as pictures in
// their rows, each key's details, and everything in the vocabulary that links to the activity or page
// (activity-linked core sequences, and the core sequences, activity keys and page keys whose messages hold
// SET-ACTIVITY, SET-PAGE, SET-PAGE-TEMPORARY, SET-PAGELET or SET-PAGELET-TEMPORARY with its name).
//
//     ShowActivityDefinition(ChooseActivity());
//     ShowPageDefinition(ChooseNamedPage());
//
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

// An activity or page a dialog offers.
struct SNamedChoice {
    int number = 0;
    std::string name;
};
// The activities with at least one frame, by name (case-insensitively, leading characters that are not
// letters or digits passed over); the pages with a name, by number.
std::vector<SNamedChoice> ListActivities();
std::vector<SNamedChoice> ListNamedPages();
// The "Activities" and "Pages" dialogs: the chosen number, -1 for Cancel. Tests install their own answer
// (bPages tells which dialog it is).
using NamedChoiceHook = std::function<int(bool bPages, const std::vector<SNamedChoice>&)>;
void SetNamedChoiceHook(NamedChoiceHook hook);
int ChooseActivity();
int ChooseNamedPage();

// The read-only documents; false when the activity or page cannot be shown.
bool ShowActivityDefinition(int activity);
bool ShowPageDefinition(int page);

// The details of an activity key or a page key as the documents write them ("Activity Name: ...").
std::string DescribeActivityKey(int activity, int frame, int key);
std::string DescribePageKey(int page, int location);
