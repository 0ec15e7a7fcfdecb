// Word completion in a Ruzod uver Ivero document: a written word whose sequence ends on a link to a page
// or an activity row (SET-PAGE, SET-ACTIVITY, or core icons linked to an activity) is completed from a key
// of that page or row, which the user picks in the "Choices" dialog ("Page Key Choices", "Activity Row
// Choices").
//
//     SCompletionTarget target = FindCompletionTarget(description, options);
//     std::vector<SCompletionChoice> keys = CollectCompletionChoices(target);
//     std::string word = CompleteWord("walk ", keys[i].message);     // "walk " + "ing" ... as the device
//
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "pctools/wwisearch.h"

// The most keys a page offers.
constexpr int COMPLETION_PAGE_KEYS = 84;
// The most frames of an activity row offered.
constexpr int COMPLETION_ACTIVITY_FRAMES = 16;

// Where the completion keys lie.
struct SCompletionTarget {
    bool found = false;
    bool page = false;    // a page; else an activity row
    int number = 0;       // page or activity number
    int first_frame = 0;  // activity: the frame the MORE-ITEMS codes of the word's text reach
};

// One key offered.
struct SCompletionChoice {
    SSequenceItem item;  // PAGE_KEY or ACTIVITY_KEY
    std::string text;    // what the list shows: the key's label, or its spelled text when the label is blank
    std::string message;
};

// The target of a sequence just written, from where it ends: on core icons, in writing-with-icons mode
// without "Core Only" two or more core icons linked to an activity, else the page or activity link of
// their record's message; on a page or activity key (outside "Core Only"), the link of that key's message.
// A sequence that already went on into the page or row it links to is complete. An activity that is not in
// the activity list is no target.
SCompletionTarget FindCompletionTarget(const SSequenceDescription& description,
                                       const SLookupOptions& options);
// The link a message holds (SET-ACTIVITY, SET-PAGE, SET-PAGE-TEMPORARY, SET-PAGELET,
// SET-PAGELET-TEMPORARY), the MORE-ITEMS codes counted as the first frame.
SCompletionTarget FindMessageLink(const std::string& message);
// The keys of the target: a page's that say something, row by row over its whole grid (at most
// COMPLETION_PAGE_KEYS); every key of an activity row from the first frame on, going on to the next frame
// while a key of the frame turns to more items.
std::vector<SCompletionChoice> CollectCompletionChoices(const SCompletionTarget& target);
// The written word completed by a key's message: DELETE-CHARACTER removes one character, DELETE-WORD the
// word, PLURAL applies the plural rule, text is added.
std::string CompleteWord(const std::string& word, const std::string& message);

// Picks a key (index) or none (-1). Installed by the document window; tests install their own.
using CompletionChooser = std::function<int(const SCompletionTarget&, const std::vector<SCompletionChoice>&)>;
void SetCompletionChooser(CompletionChooser chooser);
int ChooseCompletionKey(const SCompletionTarget& target, const std::vector<SCompletionChoice>& choices);
