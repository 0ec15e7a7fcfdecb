// The document window: a rich-text editor that lies over the device screen. In a Ruzod uver Ivero document
// the user types ordinary text, and after each word (or phrase) the window writes the word followed by the
// pictures of the keys of the icon sequence that says it on the device. F2 switches between the document
// and the device screen without losing either; documents are saved as rich text (with or without pictures),
// text or textized text and opened in the desktop's word processor.
//
//     RunDocumentCommand(IDM_WWI);          // F11: a new document (the set-up dialog first)
//     TypeDocumentText("I want to eat ");   // what the user types, key by key (also in tests)
//     SaveDocumentAs(path, DOC_FORMAT_RTF, &why);
//
// Pictures enter the document through its cursor; the user's clipboard is never touched. Every distinct key
// picture is one image resource of the document, however often it is shown. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "pctools/wwifind.h"
#include "pctools/wwisearch.h"
#include "pctools/wwitext.h"

// The document kinds are the commands that make them.
constexpr int DOC_KIND_WWI = 32727;
constexpr int DOC_KIND_LOOKUP = 32724;
constexpr int DOC_KIND_VOCABULARY = 32797;

// Save formats, in the order of the save dialog's filters.
enum EDocFormat {
    DOC_FORMAT_TEXT = 1,
    DOC_FORMAT_RTF = 2,
    DOC_FORMAT_RTF_NO_PICTURES = 3,
    DOC_FORMAT_TEXTIZED = 4
};

// The state of the window and its document.
struct DocWindowState {
    int kind = 0;   // the command that made the document; 0 none
    int shown = 0;  // the window is shown over the device screen
    int read_only = 0;
    int wwi_mode = 0;                     // writing with icons: "Core Only" and the fixed icon sizes apply
    int pin = 0;                          // ToggleWwIWindow(0) leaves the window as it is
    int plural_request = 0;               // F8: the next written word becomes its plural
    int vocabulary_document_request = 0;  // "Create Vocabulary document" of the Vocabulary Sort dialog
    int text_start = 0;                   // where the user's text begins (after the instructions)
    SPhraseMarks marks;
    CPhraseBuffer phrases;
    std::string current_word;
    std::string search_text;  // what Look up Vocabulary Location looks for; "" in the other documents
    std::string file_name;    // host path of the last save
    int save_format = DOC_FORMAT_RTF;
};
extern DocWindowState doc_state;

// ---- The commands of the menu bar (32700 to 32797) ----

void RunDocumentCommand(int command);
// Whether the menu item of a document command can be chosen now.
bool bIsDocumentCommandAvailable(int command);
// The commands the window was asked to run, in order (tests and diagnostics).
const std::vector<int>& GetDocumentCommandLog();
void ClearDocumentCommandLog();

// ---- The window ----

// Starts a Ruzod uver Ivero document (F11), or with bFromSort a Vocabulary document after the Vocabulary
// Sort dialog (command 32797).
void StartWriteWithIcons(int bFromSort);
// Shows or hides the window (F2); bTogglePin flips the pin first.
void ToggleWwIWindow(int bTogglePin);
int bWwIShown();
int bWwIWindowExists();
// Destroys the window and its document.
void CloseWwIWindow(int bFreeLists);
// Before another user area is loaded: a changed document is offered for saving, then the window is closed
// and a requested Vocabulary document forgotten.
void CloseWwIWindowForNewArea();
// The menu items of the document commands for the window's state.
void SetWwIMenuState(int bShown);
void FreeWwIResources();

// ---- Writing ----

// Types text into the document at the caret, character by character, as the keyboard would.
void TypeDocumentText(const std::string& cp1252);
// The document's text from the start of the user's text (pictures as "[picture]" when textized).
std::string GetDocumentText(bool bTextized);
// The selected range of the document [start, end); start == end for the caret alone. false without a window.
bool GetDocumentSelection(int* start, int* end);
// Pictures shown in the document, and the distinct picture resources behind them.
int CountDocumentPictures();
int CountPictureResources();
// Writes a word or phrase with the pictures of its sequence in place of [start, end) of the document.
// 1 written, 0 no sequence chosen.
int WriteWordWithIcons(const std::string& word, int start, int end, bool bPhrase);

// ---- Files and search ----

// The format a file name asks for: a ".rtf" name is rich text and a ".txt" name text, each in the chosen
// variant when the chosen format is of that kind (RTF without pictures, textized); any other name keeps the
// chosen format.
EDocFormat FormatForFileName(const std::string& host_path, EDocFormat chosen);

// Saves the document (from the start of the user's text) atomically; false with the reason (the old file
// is kept).
bool SaveDocumentAs(const std::string& host_path, EDocFormat format, std::string* message);
// "Look up Vocabulary Location": a document of every sequence of the word (and, without whole word, of every
// word that contains the text). 1 found.
int FindVocabularyText(const std::string& text, bool bWholeWord, bool bMatchCase);

// The set-up dialog before a new document: true for OK (tests install their own).
using SetupDialogHook = std::function<bool()>;
void SetSetupDialogHook(SetupDialogHook hook);
// Called as the document window goes, before it is destroyed (tests look at the busy pop-up shown then).
using DocumentClosingHook = std::function<void()>;
void SetDocumentClosingHook(DocumentClosingHook hook);
