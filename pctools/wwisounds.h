// The sound list of a document: the recordings (recorded speech) of the sequences and keys a document
// shows, at most SOUND_LIST_MAX of them, and the "Play WAV File" dialog that plays one or saves a copy.
//
//     ClearSoundList();                                   // a new document
//     AddSequenceSound(description, "want");              // kept only when the recording exists
//     ShowPlayWavDialog();                                // command 32706
//
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "pctools/wwisearch.h"

// The most recordings one document lists; further ones are not added.
constexpr int SOUND_LIST_MAX = 100;
constexpr int SOUND_LABEL_MAX = 32;

// One recording: the codes that name it, its kind ('M' core icons, 'P' page key: page low six bits, high
// bits, location; 'A' activity key: activity low six bits, high bits, frame, key) and a label.
struct SSoundEntry {
    std::string codes;
    int kind = 'M';
    std::string label;  // at most SOUND_LABEL_MAX characters
};

void ClearSoundList();
const std::vector<SSoundEntry>& GetSoundList();
// The recording a sequence description ends on (its core icons alone, or its last page or activity key),
// added when it exists and the list is not full. The entry's data-folder path, or "" when not added.
std::string AddSequenceSound(const SSequenceDescription& description, const std::string& label);
// The same for the codes of a key.
std::string AddKeySound(const std::string& codes, int kind, const std::string& label);
// The recording's data-folder path when it exists, else "" (the list is not changed).
std::string ExistingRecording(const std::string& codes, int kind);
// "%s  %s": the recording's file name and the label, as the dialog lists them.
std::string SoundEntryText(const SSoundEntry& entry);

// "Play WAV File": the entries whose recording is gone leave the list first; with none left the menu item is
// greyed and nothing is shown.
void ShowPlayWavDialog();
// Copies the recording of an entry to a file the user names ("Save WAV File"); the user is told where it
// went. false when cancelled or failed (the recording stays where it was).
bool SaveSoundFile(int index);
