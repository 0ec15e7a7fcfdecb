// The editing function codes on the focused editor: caret moves by character, word, sentence, line and
// window, block marking, deleting, the clipboard, find and replace, and the abbreviation list that the
// sentence rule and speech share.
//
//     RunEditorFunction(53);          // caret right by the step chosen with EDIT-MODE
//     SetSearchTexts("cat", "dog");
//     ReplaceAll(*crntedit);          // "%d occurrences replaced."
//
// A locked notebook refuses every command that changes text (they return 0); moves, copy and find still
// work. Main thread only.
#pragma once

#include <string>

class CEditor;

// The caret steps of the arrow functions (edit_step, runtime/typedchar.h).
constexpr int CHARACTER_MODE = 0;
constexpr int WORD_MODE = 1;
constexpr int SENTENCE_MODE = 2;

// Search options.
constexpr int SEARCH_MATCH_CASE = 1;
constexpr int SEARCH_BACKWARD = 2;
constexpr int SEARCH_CONFIRM = 4;
constexpr int SEARCH_REPLACE_ALL = 8;
// The longest search or replacement text.
constexpr int MAX_SEARCH_TEXT = 254;

// Runs an editing function code on crntedit; -1 when the code is not one of them.
int RunEditorFunction(int code);
// The PC's Delete key: the selection, or the character after the caret (the prediction bar follows).
int DeleteCharacterAfterCaret();

// EDIT-MODE: the next caret step, named on the system message line.
int CycleEditMode();
// BLOCK-MARK: toggles block marking (nothing on an empty text).
int ToggleBlockMark();

// Caret targets in the editor's text.
int NextWordStart(const CEditor& editor, int offset);
int PreviousWordStart(const CEditor& editor, int offset);
int NextSentenceStart(const CEditor& editor, int offset);
int PreviousSentenceStart(const CEditor& editor, int offset);
// The caret after a move of lines display lines (negative: up), keeping the preferred pixel column.
int VerticalMoveTarget(CEditor& editor, int lines);
// 1 when the character at offset of a zero-terminated text ends a sentence.
int bIsSentenceEnd(const char* text, int offset);

// 1 when word[0..length-1), without a leading no-break space, is in the abbreviation list (word[length-1]
// is its period). With bReplace a spaced form ("a. m.") is written in its closed form ("a.m. ").
int MatchAbbreviation(char* word, int length, int bReplace);

// Converts, in place, every function reference typed between the guillemets 171 and 187 into its stored
// form (a text of at most `size` bytes with its terminator). Names are the function names, a blank in a
// name matching a typed "-". ROLL-DICE, SWITCH-USER-AREA and ACTIVATE-KEY take argument bytes; references
// whose arguments name songs, infrared devices, mouse moves or icons are left as typed. Returns the length.
int EncodeFunctionReferences(char* text, int size);

// Find and replace. The texts (at most MAX_SEARCH_TEXT characters) and options stay between uses.
void SetSearchTexts(const std::string& search, const std::string& replacement);
void SetSearchOptions(int options);
int GetSearchOptions();
// Selects the next match from the caret (backward with SEARCH_BACKWARD); 0 with an error beep and
// "Text not found." when there is none.
int FindText(CEditor& editor);
// Finds, asks when SEARCH_CONFIRM is set, and replaces the match.
int ReplaceText(CEditor& editor);
// Replaces every match from the start of the text; the count replaced (the caret and top line are put
// back when there was none). -1 when refused.
int ReplaceAll(CEditor& editor);

// Registers RunEditorFunction as the handler of its codes.
void RegisterEditorFunctions();
