// The word processor that opens the saved documents: the program the user chose (stored for ".RTF"), else
// the desktop's default (the first of LibreOffice Writer, AbiWord and the desktop's opener xdg-open that is
// installed).
//
//     LaunchWordProcessor(false, "", "");                                  // New: the word processor empty
//     LaunchWordProcessor(true, "Open Vocabulary Display Document", "");   // Open: a file the user picks
//     LaunchWordProcessor(false, "", saved_path);                          // Save and Open
//
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/filedialog.h"

// The document dialogs' file kinds: text, rich text, rich text without pictures, textized; the open dialog
// (bOpen) offers rich text first.
std::vector<plat::SFileFilter> DocumentFileFilters(bool bOpen);

bool GetRtfAssociation(std::string* path);
bool SetRtfAssociation(const std::string& path);
// The default word processor; with bAsk the user may choose an own one instead ("... is the default Word
// Processor."); without, the default is stored. false when none is installed.
bool FindDefaultWordProcessor(std::string* path, bool bAsk);
// "Select a Word Processor": a program chosen that differs from the current one is stored. false when
// cancelled.
bool ChooseWordProcessor(std::string* path);
// Whether the word processor starts without a file (New): false when it is the desktop's opener, which
// only shows files. True while none is known (New then asks for one).
bool bWordProcessorStartsEmpty();
// Starts the word processor: on a file the user picks (bOpenDialog, the dialog titled title), on path (a
// document just saved), or empty. The user is told when no word processor is found, or it does not start
// or cannot show the file (it ends in failure): where a saved document is, or that a picked one was not
// opened.
void LaunchWordProcessor(bool bOpenDialog, const std::string& title, const std::string& path);
