// Storing, editing and erasing icon sequences, mid-sequence categories and the display form of stored
// messages.
#include "screen/store.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/buffer.h"
#include "base/fncodes.h"
#include "base/function_table.h"
#include "base/io.h"
#include "base/msgtext.h"
#include "base/txt.h"
#include "runtime/globals.h"
#include "runtime/typedchar.h"
#include "runtime/uimode.h"
#include "screen/Editor.h"
#include "screen/activity.h"
#include "screen/activityeditor.h"
#include "screen/activityrow.h"
#include "screen/colorpicker.h"
#include "screen/display.h"
#include "screen/editcmds.h"
#include "screen/fonts.h"
#include "screen/icon.h"
#include "screen/iconchooser.h"
#include "screen/keydraw.h"
#include "screen/keytable.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/msgbox.h"
#include "screen/page.h"
#include "screen/prompt.h"
#include "screen/seqentry.h"
#include "speech/Digspch.h"
#include "speech/speech.h"
#include "vocab/dbase.h"
#include "vocab/fnrefs.h"
#include "vocab/iconpred.h"
#include "vocab/orvndl.h"
#include "vocab/tutor.h"

namespace {

// Cuts text to maxLen characters and terminates it, so into must hold maxLen + 1 bytes. strnlen
// stops at maxLen, which lets text be a full field without a terminator. With maxLen 5, "ABCDEFG"
// becomes "ABCDE" and fills six bytes.
void CopyCut(char* into, int maxLen, const char* text) {
    const size_t length = strnlen(text, size_t(maxLen));
    std::memcpy(into, text, length);
    into[length] = '\0';
}

// After a store screen: the screen of the mode it returned to (the core keys with a fresh sequence, or the
// page it was started from), every key drawn anew.
void RedrawScreenAfterStore() {
    // The grid and the activity row are marked undrawn before RedrawLiveScreen runs, since the
    // store menus have painted over both. StoreCore, EraseCore and EraseSequences call
    // RestoreUiMode first, because bIsCommMode below must see the mode returned to, not that of
    // the menu.
    ClearKeyGrid();
    act_row_drawn = 0;
    if (bIsCommMode()) ResetSequence(1, 0, 0);
    RedrawLiveScreen();
}

// The colour of the key that carries the icon; DB_NO_COLOR when no key does.
int KeyColourOfIcon(int icon) {
    // Callers pass a char from a sequence, which may arrive negative: where char is signed, code
    // 200 comes in as -56 and the uint8_t cast makes it 200 again. The remainder keeps the index
    // inside key_index_map.
    const uint8_t location = key_index_map[uint8_t(icon) % NUM_ICON_CODES];
    // Only the low 24 bits of the key's colour are kept, the same form AskColour gives a picked
    // colour, so that the two can be compared in SavePartialSequence.
    return location == NO_ICON_LOCATION ? DB_NO_COLOR : int(key_table[location].Color) & 0xFFFFFF;
}

// ---- The rows that set a key's look (label holds DB_LABEL_LEN + 1 bytes, icon DB_ICON_NAME_LEN + 1) ----

void AskLabel(char* label) {
    // The prompt works on a copy, so a cancelled prompt leaves the caller's label untouched.
    char text[DB_LABEL_LEN + 1];
    CopyCut(text, DB_LABEL_LEN, label);
    int length = 0;
    if (PromptForText(DB_LABEL_LEN, text, &length, FN_PROMPT_OK, TXT[TXT_SPELL_TEXT_FOR_LABEL]))
        CopyCut(label, DB_LABEL_LEN, text);
    // Needed after a cancel too: the prompt has covered the menu either way.
    RefreshMenuScreen();
}

// Lets the user pick an icon and writes its name over icon; a cancelled choice leaves the old
// name. The precision in the format bounds the read to the name field, which therefore needs no
// terminator, and snprintf cuts the result to DB_ICON_NAME_LEN.
void AskIcon(char* icon) {
    IconIndexRecord chosen{};
    if (ChooseIcon(-1, &chosen, nullptr, 0, TXT[TXT_CHOOSE_A_PARTIALLY_CHANGED],
                   TXT[TXT_SELECT_CATEGORIES_TO_TOTALLY]))
        std::snprintf(icon, DB_ICON_NAME_LEN + 1, "%.*s", int(sizeof(chosen.name)), chosen.name);
    RefreshMenuScreen();
}

// The current icon and label go to the picker along with the colour. *colour changes only when a
// colour was picked, so DB_NO_COLOR survives a cancel.
void AskColour(const char* icon, const char* label, int* colour) {
    int picked = *colour;
    if (PickKeyColor(icon, label, &picked)) *colour = picked & 0xFFFFFF;
    RefreshMenuScreen();
}

// ---- The store state ----

// What one sequence record holds.
struct SRecordCopy {
    std::string message;
    char icon[DB_ICON_NAME_LEN + 1] = "";
    char label[DB_LABEL_LEN + 1] = "";
    int colour = DB_NO_COLOR;
    int masked = 0;
    int has_recording = 0;
};

// Fills *record from the database and returns false when the fetch reports a negative length. The
// message comes back in a buffer this function has to free, whether or not the read succeeded. It
// is copied by length, not up to a terminator.
bool ReadRecord(const char* seq, int len, SRecordCopy* record) {
    char* message = nullptr;
    const int length =
        FetchDbRecord(ORV_AREA, seq, len, &message, record->icon, record->label, &record->has_recording,
                      &record->colour, nullptr, nullptr, &record->masked);
    const bool read = ZEPH_ASSERT(length >= 0);
    if (read && message) record->message.assign(message, size_t(length));
    if (message) FreeBuffer(&message);
    return read;
}

// Writes every field ReadRecord reads, so a record read and written back keeps its masked flag and
// recording flag. A message longer than DB_MAX_MESSAGE is cut here rather than refused.
int WriteRecord(const char* seq, int len, const SRecordCopy& record) {
    const int length = std::min(int(record.message.size()), DB_MAX_MESSAGE);
    return StoreDbRecord(ORV_AREA, seq, len, record.message.data(), length, record.icon, record.label,
                         record.has_recording, record.colour, nullptr, nullptr, record.masked);
}

// Working copy of the sequence being stored. Menu handlers receive only an action and a key, so
// they share it through store_state. Edits of message, label, icon and colour stay here until
// CommitStore writes them, which is why Cancel only has to close the menu.
struct SStoreState {
    char seq[DB_MAX_ICONS] = {};
    int len = 0;
    bool existed = false;
    SRecordCopy record;
    int bEdit = 0;
    bool recorded = false;       // the sequence speaks a recording; its message is the text to display
    bool new_recording = false;  // a recording was made or imported for the sequence
};
SStoreState store_state;

// Reads the target's record, or the defaults of a new target: the colour of the key of its last icon.
void LoadTarget() {
    // The order matters: defaults first, then the key's colour, then the stored record over both.
    // The message type follows from whether the record has a recording, so a new target starts as
    // computer speech.
    store_state.record = SRecordCopy{};
    store_state.record.colour = KeyColourOfIcon(store_state.seq[store_state.len - 1]);
    if (store_state.existed) ReadRecord(store_state.seq, store_state.len, &store_state.record);
    store_state.recorded = store_state.record.has_recording != 0;
    store_state.new_recording = false;
}

// Whether a proper prefix of the sequence is stored.
bool bHasStoredPrefix(const char* seq, int len) {
    // The loop stops before len, so the sequence itself does not count. For a three-icon sequence
    // it looks up the first icon, then the first two; bit 2 of the result means that exactly this
    // string is stored.
    for (int prefix = 1; prefix < len; ++prefix)
        if (FindDbSequence(ORV_AREA, seq, prefix) & 2) return true;
    return false;
}

// Takes the sequence (or asks for one) and loads it; false when the store ends here.
bool SelectStoreTarget(const char* seq, int len) {
    // icon_seq is the shared entry buffer; its contents are copied into store_state.seq below,
    // before any further entry can change it.
    if (!seq) {
        const char* prompt =
            TXT[store_state.bEdit ? TXT_SELECT_ICON_SEQUENCE_TO : TXT_SELECT_ICON_SEQUENCE_THEN];
        if (EnterIconSequence(prompt, FN_PROMPT_OK, 1, 1) == 0) return false;
        seq = reinterpret_cast<const char*>(icon_seq);
        len = icon_seq_len;
    }
    // Guards both the memcpy into seq, which holds DB_MAX_ICONS codes, and LoadTarget, which reads
    // the code at len - 1.
    if (len <= 0 || len > DB_MAX_ICONS) {
        ErrorBeep(0);
        return false;
    }
    // From here on store_state describes the new target even if a later check refuses it, with the
    // record of the previous one still in place. After false the caller must therefore leave the
    // store and not commit.
    std::memcpy(store_state.seq, seq, size_t(len));
    store_state.len = len;
    const int flags = FindDbSequence(ORV_AREA, store_state.seq, len);
    store_state.existed = (flags & 2) != 0;
    // EDIT-CORE works only on a stored sequence; STORE-CORE takes a new one or replaces the old.
    if (store_state.bEdit && !store_state.existed) {
        ErrorBeep(0);
        return false;
    }
    // Keeps stored sequences free of prefixes of one another. With A B stored, A is refused
    // because bit 1 says a longer sequence starts with it, and A B C is refused because its prefix
    // A B is stored.
    if ((flags & 1) || bHasStoredPrefix(store_state.seq, len)) {
        ErrorBeep(0);
        DeviceMessageBoxById(MSGBOX_OK, TXT_THE_SEQUENCE_YOU_SELECTED);
        return false;
    }
    LoadTarget();
    return true;
}

// Kind 'M' must match the kind used where the recording is moved into place and spoken; another
// kind would miss it.
void DeleteTargetRecording() {
    DeleteRecording(store_state.seq, store_state.len, 'M');
}

// Stores the record in place of the old one; a recording the sequence no longer speaks is deleted with it.
// No room: the old record is put back and the user told. 1 when stored (or erased).
int CommitStore() {
    // Silences a recording that may still be playing before its file is moved or deleted.
    StopSpeech();
    if (!bEditAllowed()) return 0;
    // The type row only flips the recorded flag, so that the user can switch back and forth
    // without losing a recording. The choice takes effect here: computer speech drops the
    // recording from the record.
    if (!store_state.recorded) {
        store_state.record.has_recording = 0;
        store_state.new_recording = false;
    }
    // The old record is read before it is deleted, as it is the only copy to put back when the new
    // one does not fit.
    SRecordCopy old;
    const bool had_old = store_state.existed && ReadRecord(store_state.seq, store_state.len, &old);
    const bool old_recording = had_old && old.has_recording;
    // The delete itself is the argument of ZEPH_ASSERT, so the macro has to evaluate it in every
    // build.
    if (store_state.existed) ZEPH_ASSERT(DeleteDbRecord(ORV_AREA, store_state.seq, store_state.len) == DB_OK);
    // Nothing to say and nothing to play means erase: the old record is already gone, so only its
    // recording and the notice remain. For a sequence that was never stored this does nothing and
    // still returns 1.
    if (store_state.record.message.empty() && !store_state.record.has_recording) {
        if (old_recording) DeleteTargetRecording();
        if (store_state.existed) {
            const std::string shown = SequenceNames(store_state.seq, store_state.len, MAX_SHOWN_NAMES) +
                                      TXT[TXT_HAS_BEEN_ERASED_619];
            DeviceMessageBox(MSGBOX_OK, shown.c_str());  // "... has been erased!"
        }
        store_state.existed = false;
        return 1;
    }
    if (WriteRecord(store_state.seq, store_state.len, store_state.record) == DB_OK) {
        store_state.existed = true;
        // Recordings are touched only after the record is written. When the write fails, the old
        // recording is still there for the old record. A new recording has so far been kept under
        // the code of the last icon and now moves to the name of the whole sequence.
        if (store_state.new_recording)
            MoveKeyRecording(uint8_t(store_state.seq[store_state.len - 1]), store_state.seq, store_state.len,
                             'M');
        else if (old_recording && !store_state.record.has_recording)
            DeleteTargetRecording();
        store_state.new_recording = false;
        return 1;
    }
    if (had_old) WriteRecord(store_state.seq, store_state.len, old);
    ErrorBeep(0);
    DeviceMessageBoxById(MSGBOX_OK, TXT_NOT_ENOUGH_MEMORY_TO_STORE_THIS);
    return 0;
}

// Shows the sequence on the first line and its message on the second. The 80 passed on leaves one
// byte of shown for the terminator. Handlers call this after each edit so that the prompt follows
// the working copy.
void ShowStorePrompt() {
    char shown[81];
    RenderMessageText(store_state.record.message.c_str(), 80, shown, 2);
    const std::string first =
        TXT[TXT_SEQUENCE] + SequenceNames(store_state.seq, store_state.len, MAX_SHOWN_NAMES);  // "SEQUENCE: "
    ShowPrompt(first.c_str(), shown);
}

// The message prompt; false when cancelled. A message changed so that it says a word is no longer the
// masked entry it replaced.
bool EditStoredMessage() {
    // One byte more than the prompt may fill, zeroed, so the text is terminated even when the old
    // message takes the full length. A stored message longer than STORE_MESSAGE_LEN is cut on the
    // way in.
    std::vector<char> text(STORE_MESSAGE_LEN + 1, 0);
    const int length = std::min(int(store_state.record.message.size()), STORE_MESSAGE_LEN);
    std::memcpy(text.data(), store_state.record.message.data(), size_t(length));
    int new_length = 0;
    if (!PromptForText(STORE_MESSAGE_LEN, text.data(), &new_length, FN_PROMPT_OK,
                       TXT[TXT_SPELL_MESSAGE_THEN_SELECT], 1, 0))
        return false;
    const std::string edited(text.data(), size_t(new_length));
    // Accepting the text unchanged must leave the masked flag alone, so the comparison comes
    // before the tutor-word test. True here still means accepted, and StoreTypedMessage goes on to
    // store.
    if (edited == store_state.record.message) return true;
    store_state.record.message = edited;
    if (bSaysTutorWord(edited.c_str())) store_state.record.masked = 0;
    return true;
}

// A handler is also called with MENU_DRAW while its row is being drawn; without the test, drawing
// the menu would open the prompt. Whether the edit was cancelled does not matter here, since the
// working copy is then unchanged.
void OnEditMessage(int action, int) {
    if (action == MENU_DRAW) return;
    EditStoredMessage();
    RefreshMenuScreen();
    ShowStorePrompt();
}

void OnEditLabel(int action, int) {
    if (action == MENU_DRAW) return;
    AskLabel(store_state.record.label);
    ShowStorePrompt();
}

void OnChooseIcon(int action, int) {
    if (action == MENU_DRAW) return;
    AskIcon(store_state.record.icon);
    ShowStorePrompt();
}

void OnColour(int action, int) {
    if (action == MENU_DRAW) return;
    AskColour(store_state.record.icon, store_state.record.label, &store_state.record.colour);
    ShowStorePrompt();
}

// The code a fresh recording is kept under until CommitStore moves it: that of the last icon of
// the sequence. It must stay the same code CommitStore passes to MoveKeyRecording.
int NewRecordingCode() {
    return uint8_t(store_state.seq[store_state.len - 1]);
}

// Whether a row of one message type acts: the rows of the other type are dimmed and beep.
bool bInMessageType(int action, MenuHandler handler) {
    // The handler is passed along with the wanted type, 1 for recorded speech, and the current
    // type. The recording rows go on only when this returns true.
    return bMessageModeRow(action, handler, 1, store_state.recorded ? 1 : 0);
}

// make records or imports under the temporary code and returns 0 when nothing came of it; the
// flags then stay as they were, so an earlier recording of the sequence remains in use.
void TakeNewRecording(int (*make)(int code)) {
    if (!make || !make(NewRecordingCode())) return;
    store_state.new_recording = true;
    store_state.record.has_recording = 1;
}

void OnRecordStoredMessage(int action, int) {
    if (!bInMessageType(action, OnRecordStoredMessage)) return;
    TakeNewRecording(RecordNewKeyRecording);
    RefreshMenuScreen();
    ShowStorePrompt();
}

void OnImportStoredSound(int action, int) {
    if (!bInMessageType(action, OnImportStoredSound)) return;
    TakeNewRecording(ImportKeyRecording);
    RefreshMenuScreen();
    ShowStorePrompt();
}

void OnListenToStoredRecording(int action, int) {
    if (!bInMessageType(action, OnListenToStoredRecording)) return;
    // The new recording has to be tried first: it still lies under its temporary code, while
    // SpeakCodes looks under the sequence's name and would play the one it is about to replace.
    if (store_state.new_recording)
        SpeakKeyRecording(NewRecordingCode());
    else if (store_state.record.has_recording)
        SpeakCodes(store_state.seq, store_state.len, 'M');
    else
        ErrorBeep(0);
}

// The sequence keeps no recording; its file goes when the sequence is stored.
void OnDeleteRecording(int action, int) {
    if (!bInMessageType(action, OnDeleteRecording)) return;
    if (!store_state.record.has_recording) {
        ErrorBeep(0);
        return;
    }
    StopSpeech();
    // Only the flags change. CommitStore compares them with the old record and deletes the file
    // then, so Cancel after Delete keeps the recording.
    store_state.record.has_recording = 0;
    store_state.new_recording = false;
}

// Computer speech (left button) or a recording (right button).
void OnStoredMessageType(int action, int key) {
    // The whole menu is drawn again because the type decides which recording rows are dimmed.
    if (action == MENU_SELECT_LEFT || action == MENU_SELECT) {
        store_state.recorded = action == MENU_SELECT;
        RedrawMenu(1);
        return;
    }
    const std::string mode = TXT[store_state.recorded ? TXT_RECORDED_SPEECH : TXT_COMPUTER_SPEECH];
    // "Computer Speech" is shown as "Computer". A text without a blank is shown whole, since find
    // then returns npos.
    DrawKeyValue(key, mode.substr(0, mode.find(' ')).c_str());  // the first word fits the value box
}

// The menu closes whether or not the commit succeeded; on a lack of room CommitStore has already
// told the user and restored the old record.
void OnStore(int action, int) {
    if (action == MENU_DRAW) return;
    CommitStore();
    in_menu = 0;
}

// Stores the current sequence, then asks for the next one within the same menu. A failed commit, a
// cancelled entry or a refused sequence closes the menu, and what was already stored stays stored.
void OnStoreAndChooseNew(int action, int) {
    if (action == MENU_DRAW) return;
    if (!CommitStore() || !SelectStoreTarget(nullptr, 0)) {
        in_menu = 0;
        return;
    }
    RefreshMenuScreen();
    ShowStorePrompt();
}

void OnCancelStore(int action, int) {
    if (action != MENU_DRAW) in_menu = 0;
}

const MenuItem store_rows[] = {
    {OnEditMessage, -1, 1, 0x10, 9, TXT_SPELL_MESSAGE_OR_DEFINE, 0, 0, 0, 0,
     0},  // "Spell Message, or\nDefine Key Function"
    {OnEditLabel, -1, 1, 0x11, 9, TXT_CHANGE_LABEL, 0, 0, 0, 0, 0},   // "Change\nLabel"
    {OnChooseIcon, -1, 1, 0x12, 9, TXT_CHANGE_ICON, 0, 0, 0, 0, 0},   // "Change\nIcon"
    {OnColour, -1, 1, 0x13, 9, TXT_CHANGE_KEY_COLOR, 0, 0, 0, 0, 0},  // "Change\nKey\nColor"
    {OnStoreAndChooseNew, -1, 1, 0x36, 9, TXT_CHOOSE_NEXT_ICON_TO, 0, 0, 0, 0,
     0},  // "Choose next icon\nto define"
    {OnStore, -1, 1, 0x48, 9, TXT_OK, 0, 0, 0, 0, 0},
    {OnCancelStore, -1, 1, 0x47, 9, TXT_CANCEL, 0, 0, 0, 0, 0},
    {OnRecordStoredMessage, -1, 1, 0x20, 9, TXT_RECORD_MESSAGE, 0, 0, 0, 0, 0},  // "Record Message"
    {OnListenToStoredRecording, -1, 1, 0x21, 9, TXT_LISTEN_TO_RECORDING, 0, 0, 0, 0,
     0},                                                                          // "Listen to\nRecording"
    {OnImportStoredSound, -1, 1, 0x22, 9, TXT_IMPORT_SOUND_FILE, 0, 0, 0, 0, 0},  // "Import\nSound\nFile"
    {OnDeleteRecording, -1, 1, 0x23, 9, TXT_DELETE_1569, 0, 0, 0, 0, 0},          // "Delete" (the recording)
    {OnStoredMessageType, TXT_TYPE_OF_MESSAGE, 2, 0x02, SM_MENU_KEY, TXT_COMPUTER_SPEECH, TXT_RECORDED_SPEECH,
     0, 0, 0, 0},  // "Type of Message"
};
// Checks only the number of rows. Their order must follow EStoreMenuItem by hand, because a menu
// key is the index of its row.
static_assert(std::size(store_rows) == STORE_MENU_ITEMS);
const MenuHeader store_menu{MENU_ID_STORE, store_rows};

// ---- The typed-message layout: the store menu's steps one small menu at a time ----

int typed_step_end = STORE_STEP_CANCEL;

// A row holds a plain function pointer without data of its own, so each way to end a step gets its
// own instance, which leaves its End value in typed_step_end for bTypedStepOk.
template <int End>
void EndTypedStep(int action, int) {
    if (action == MENU_DRAW) return;
    typed_step_end = End;
    in_menu = 0;
}

const MenuItem typed_type_rows[] = {
    {EndTypedStep<STORE_STEP_OK>, -1, 1, 0x48, 9, TXT_OK, 0, 0, 0, 0, 0},
    {EndTypedStep<STORE_STEP_CANCEL>, -1, 1, 0x47, 9, TXT_CANCEL, 0, 0, 0, 0, 0},
    {OnStoredMessageType, TXT_TYPE_OF_MESSAGE, 2, 0x12, SM_MENU_KEY, TXT_COMPUTER_SPEECH, TXT_RECORDED_SPEECH,
     0, 0, 0, 0},  // "Type of Message"
};
// OK and Cancel are copied from the first step, so they keep indexes 0 and 1 in both menus.
// typed_type_rows has to stay defined above this table.
const MenuItem typed_record_rows[] = {
    typed_type_rows[STORE_STEP_OK],
    typed_type_rows[STORE_STEP_CANCEL],
    {OnRecordStoredMessage, -1, 1, 0x11, 9, TXT_RECORD_MESSAGE, 0, 0, 0, 0, 0},  // "Record Message"
    {OnListenToStoredRecording, -1, 1, 0x13, 9, TXT_LISTEN_TO_RECORDING, 0, 0, 0, 0,
     0},  // "Listen to\nRecording"
};
static_assert(std::size(typed_record_rows) == STORE_STEP_ITEMS);

// Runs one step and tells whether it ended with OK. N comes from the table, so the row count
// passed to RunMenu cannot drift from it.
template <size_t N>
bool bTypedStepOk(const MenuItem (&rows)[N], int promptId) {
    const MenuHeader header{MENU_ID_STORE_STEPS, rows};
    // Set before each run, so a menu left in any way other than its OK row counts as cancelled,
    // and the OK of the previous step is not taken for this one.
    typed_step_end = STORE_STEP_CANCEL;
    RunMenu(&header, int(N), TXT[promptId], 0, 1, 0);
    return typed_step_end == STORE_STEP_OK;
}

// The store of one sequence as steps: the type of message, the recording for recorded speech, then the
// message (or the text to display); the sequence is stored when the message prompt is accepted.
void StoreTypedMessage() {
    // Each return leaves the database unwritten, because CommitStore is reached only after every
    // step was accepted.
    if (!bTypedStepOk(typed_type_rows, TXT_CHOOSE_TYPE_OF_MESSAGE_THEN)) return;
    if (store_state.recorded && !bTypedStepOk(typed_record_rows, TXT_RECORD_MESSAGE_THEN_LISTEN)) return;
    if (EditStoredMessage()) CommitStore();
}

// ---- Mid-sequence categories ----

struct SPartialState {
    // The database key of a category: MID_SEQUENCE_KIND in key[0], then the icon codes. len counts
    // the kind byte too, so three icons give len 4 and the icons are key + 1 with length len - 1.
    char key[DB_MAX_ICONS + 1] = {};
    int len = 0;
    char icon[DB_ICON_NAME_LEN + 1] = "";
    char label[DB_LABEL_LEN + 1] = "";
    int colour = DB_NO_COLOR;
    int key_colour = DB_NO_COLOR;
};
SPartialState partial;

// Puts the look back to what the key has by itself. SavePartialSequence takes exactly this state
// as nothing to store, so Clear followed by OK removes the category.
void ResetPartialSequence() {
    partial.icon[0] = partial.label[0] = '\0';
    partial.colour = partial.key_colour;
}

void LoadPartialSequence() {
    // key_colour must be set first, since the reset copies it into colour. The stored fields are
    // then read over these defaults.
    partial.key_colour = KeyColourOfIcon(partial.key[partial.len - 1]);
    ResetPartialSequence();
    char* message = nullptr;
    int colour = DB_NO_COLOR;
    const int length = FetchDbRecord(ORV_AREA, partial.key, partial.len, &message, partial.icon,
                                     partial.label, nullptr, &colour, nullptr, nullptr, nullptr);
    // A category uses only icon, label and colour; a message buffer is still handed over and has
    // to be freed.
    if (message) FreeBuffer(&message);
    // The colour is read into a local first, so that without a stored record the key's own colour
    // stays in place.
    if (length >= 0) partial.colour = colour;
}

void SavePartialSequence() {
    // The old category goes first in every case. If icon and label are empty and the colour equals
    // the key's own, nothing is written back, so no record exists that would change nothing.
    DeleteDbRecord(ORV_AREA, partial.key, partial.len);
    if (!partial.icon[0] && !partial.label[0] && partial.colour == partial.key_colour) return;
    if (StoreDbRecord(ORV_AREA, partial.key, partial.len, "", 0, partial.icon, partial.label, 0,
                      partial.colour, nullptr, nullptr, 0) == DB_OK)
        return;
    ErrorBeep(0);
    DeviceMessageBoxById(MSGBOX_OK, TXT_NOT_ENOUGH_MEMORY_TO_STORE_THIS);
}

void OnPartialIcon(int action, int) {
    if (action != MENU_DRAW) AskIcon(partial.icon);
}
void OnPartialLabel(int action, int) {
    if (action != MENU_DRAW) AskLabel(partial.label);
}
void OnPartialColour(int action, int) {
    if (action != MENU_DRAW) AskColour(partial.icon, partial.label, &partial.colour);
}
void OnPartialReset(int action, int) {
    if (action != MENU_DRAW) ResetPartialSequence();
}
void OnPartialShow(int action, int) {
    if (action == MENU_DRAW) return;
    // key + 1 skips the kind byte, which is not an icon and would otherwise appear as the first
    // name.
    ShowPrompt(
        (TXT[TXT_SEQUENCE] + SequenceNames(partial.key + 1, partial.len - 1, MAX_SHOWN_NAMES)).c_str());
}
void OnPartialSave(int action, int) {
    if (action == MENU_DRAW) return;
    SavePartialSequence();
    in_menu = 0;
}

const MenuItem partial_rows[] = {
    {OnPartialIcon, -1, 1, 0x10, 9, TXT_CHANGE_ICON, 0, 0, 0, 0, 0},          // "Change\nIcon"
    {OnPartialLabel, -1, 1, 0x11, 9, TXT_CHANGE_LABEL, 0, 0, 0, 0, 0},        // "Change\nLabel"
    {OnPartialColour, -1, 1, 0x12, 9, TXT_CHANGE_KEY_COLOR, 0, 0, 0, 0, 0},   // "Change\nKey\nColor"
    {OnPartialReset, -1, 1, 0x13, 9, TXT_CLEAR_KEY_CONTENTS, 0, 0, 0, 0, 0},  // "Clear Key\nContents"
    {OnPartialShow, -1, 1, 0x14, 9, TXT_SEQUENCE, 0, 0, 0, 0, 0},             // "SEQUENCE: "
    {OnPartialSave, -1, 1, 0x48, 9, TXT_OK, 0, 0, 0, 0, 0},
    {OnCancelStore, -1, 1, 0x47, 9, TXT_CANCEL, 0, 0, 0, 0, 0},
};
static_assert(std::size(partial_rows) == PARTIAL_MENU_ITEMS);
const MenuHeader partial_menu{MENU_ID_STORE_PARTIAL, partial_rows};

// ---- Function parameters ----

// The codes whose parameter is asked by the chooser of another component.
bool bNeedsChooser(int code) {
    // A code listed here needs a registered chooser, or InsertFunctionCall beeps and inserts
    // nothing. A code that is missing here is inserted bare even if a chooser was registered for
    // it.
    static const int codes[] = {6,   8,   26,  27,  29,  65,  76,  88,  92,  125, 127,
                                139, 140, 141, 170, 171, 172, 179, 180, 189, 212};
    return std::find(std::begin(codes), std::end(codes), code) != std::end(codes);
}

std::array<ParameterChooser, 256> parameter_choosers{};

// The text argument of a code asked through the prompt; false when cancelled.
bool AskTextArgument(int maxLen, const char* prompt, std::string* argument) {
    char text[256] = "";
    int length = 0;
    if (!PromptForText(maxLen, text, &length, FN_PROMPT_OK, prompt)) return false;
    argument->assign(text, size_t(length));
    return true;
}

}  // namespace

// Each code gives the icon name of its key, the icon's file name when that is empty, or its number
// when no key carries it: code 200 without a key shows as "200". maxChars must be at least 1.
std::string SequenceNames(const char* seq, int len, int maxChars) {
    std::string names;
    for (int i = 0; i < len; ++i) {
        const uint8_t location = key_index_map[uint8_t(seq[i]) % NUM_ICON_CODES];
        std::string name = location == NO_ICON_LOCATION ? std::to_string(uint8_t(seq[i]))
                                                        : std::string(key_table[location].IconName);
        if (name.empty()) name = key_table[location].IconFile;
        if (!names.empty()) names += ' ';
        names += name;
    }
    // The mark counts towards the limit: 70 characters with maxChars 64 become the first 63 and
    // "?".
    if (int(names.size()) > maxChars) names = names.substr(0, size_t(maxChars - 1)) + "?";
    return names;
}

int RenderFunctionCall(char* buf, int len, int style) {
    if (len <= 0) return 0;
    const char* open = style == 1 ? " " : style == 2 ? "<" : "\xAB";
    const char* close = style == 1 ? " " : style == 2 ? ">" : "\xBB";
    const int code = fn_code;
    const std::string parameter = FunctionParameterText(code);
    const int written =
        std::snprintf(buf, size_t(len), "%s%s%s%s", open, GetFunctionName(code), parameter.c_str(), close);
    // snprintf returns the length the whole text would need. For len 10 and a text of 15
    // characters the buffer holds 9, and 9 is returned; an error gives 0. Callers can thus append
    // the result by this length.
    return std::clamp(written, 0, len - 1);
}

// Messages that would be invisible are named whole; others are walked byte by byte, with lead
// bytes handed to GetNextItem. The returned length counts the terminator, so an empty message
// gives 8 for "<EMPTY>" when maxChars allows it.
int RenderMessageText(const char* msg, int maxChars, char* out, int style) {
    const char* whole = std::strcmp(msg, "") == 0     ? "<EMPTY>"
                        : std::strcmp(msg, "\r") == 0 ? "<RETURN>"
                        : std::strcmp(msg, " ") == 0  ? "<SPACE>"
                                                      : nullptr;
    if (whole) {
        CopyCut(out, maxChars, whole);
        return int(std::strlen(out)) + 1;
    }
    // GetNextItem leaves what it read in shared state, fn_code among it, so that state is guarded
    // for as long as the loop runs.
    CItemStateSaver saver;
    std::string text;
    // The limit is tested before an item is added, so the last one may overshoot: at 78 of 80
    // characters, a name of 12 makes 90. CopyCut below trims that to 80.
    for (char* p = const_cast<char*>(msg); *p && int(text.size()) < maxChars;) {
        if (!bIsLeadByte(uint8_t(*p))) {
            const bool null_mark = uint8_t(*p) == 0xFA && style != 0;
            text += null_mark ? (style == 2 ? "<NULL>" : " NULL ") : std::string(1, *p);
            ++p;
            continue;
        }
        p = GetNextItem(p);
        // An item that is not a function leaves fn_code at 0 and adds nothing to the display.
        if (fn_code == 0) continue;
        char rendered[MAX_FN_STR + 64];
        text.append(rendered, size_t(RenderFunctionCall(rendered, sizeof rendered, style)));
    }
    CopyCut(out, maxChars, text.c_str());
    return int(std::strlen(out)) + 1;
}

// text[1] is the code, so text must hold at least the mark and one byte. The item is built up in
// full first, and every cancelled question returns before the editor is touched.
void InsertFunctionCall(const char* text) {
    const int code = uint8_t(text[1]);
    if (code == 0 || code == FN_MP3_PLAY_FILE || code == FN_MP3_PLAY_PLAYLIST || code == FN_MP3_PLAY_DRIVE)
        return;  // the MP3 choosers insert nothing
    std::string item{char(FUNC_MARK), char(code)};
    if (code == FN_INTELLI_TOOLS_BUTTON || code == FN_PHONE_DIAL_NUMBER) {
        std::string argument;
        const bool phone = code == FN_PHONE_DIAL_NUMBER;
        if (!AskTextArgument(phone ? 41 : 255, phone ? "Enter Phone Number" : "", &argument)) return;
        item += "(" + argument + ")";
    } else if (code == 197 || code == 198) {
        if (!SelectThemeIcons(code == 197 ? 1 : 2)) return;
        // SelectThemeIcons leaves the chosen icons in fn_par. Code 197 takes one, giving mark
        // FUNC_MARK_ARG1, code and one byte; code 198 takes two, giving the next mark value, code
        // and two bytes.
        item = {char(FUNC_MARK_ARG1 + (code - 197)), char(code), fn_par[0]};
        if (code == 198) item += fn_par[1];
    } else if (bNeedsChooser(code)) {
        const ParameterChooser chooser = parameter_choosers[size_t(code)];
        if (!chooser) {
            ErrorBeep(0);
            return;
        }
        // The chooser receives the bare item and replaces it with the finished one, arguments
        // included.
        if (!chooser(code, &item)) return;
    }
    crntedit->InsertText(item.c_str());
}

void RegisterParameterChooser(int code, ParameterChooser chooser) {
    // Code 0 and codes outside the table are ignored without a message. A second registration for
    // a code replaces the first.
    if (code > 0 && code < int(parameter_choosers.size())) parameter_choosers[size_t(code)] = chooser;
}

std::string TextArgumentItem(int code, const char* text) {
    return std::string{char(FUNC_MARK), char(code)} + "(" + text + ")";
}

std::string ByteArgumentItem(int code, int value) {
    return std::string{char(FUNC_MARK_ARG1), char(code), char(value)};
}

void StoreCore(int bEdit, const char* seq, int len) {
    // A CTRL given before STORE-CORE (or ERASE-CORE) is taken by it (word-form rules are not offered): the
    // next character typed stays an ordinary one.
    opt_pending = 0;
    // Both checks come before SaveUiMode, so this early return has no mode to restore. After
    // SaveUiMode every path runs down to RestoreUiMode.
    if (!bEditAllowed() || !CheckFreeMemory()) return;
    // A fresh state keeps the message, flags or recording marks of an earlier store from reaching
    // this sequence. bEdit has to be set before SelectStoreTarget, which picks its prompt and its
    // checks by it.
    store_state = SStoreState{};
    store_state.bEdit = bEdit;
    SaveUiMode();
    if (SelectStoreTarget(seq, len)) {
        ShowStorePrompt();
        if (global_settings.SimpleMode)
            StoreTypedMessage();
        else
            RunMenu(&store_menu, int(std::size(store_rows)), nullptr, 0, 1, 0);
    }
    RestoreUiMode();
    RedrawScreenAfterStore();
}

void EraseCore(int) {
    opt_pending = 0;
    SaveUiMode();
    if (EnterIconSequence(TXT[TXT_CHOOSE_ICON_SEQUENCE_TO], FN_PROMPT_OK, 1, 1) !=
        0) {  // "Choose Icon sequence to erase, then OK"
        const char* seq = reinterpret_cast<const char*>(icon_seq);
        const int len = icon_seq_len;
        // Only a sequence stored itself can be erased here. One that is merely the beginning of
        // longer ones lacks bit 2 and gets the beep; EraseSequences handles those.
        if (!(FindDbSequence(ORV_AREA, seq, len) & 2)) {
            ErrorBeep(0);
        } else {
            char question[MAX_MSGBOX_LEN + 1];
            std::snprintf(question, sizeof question, TXT[TXT_DO_YOU_REALLY_WANT_TO],
                          SequenceNames(seq, len, MAX_SHOWN_NAMES).c_str());
            if (DeviceMessageBox(MSGBOX_YES_NO, question) == MSGBOX_YES) {
                // The record and its recording are kept apart, so each needs its own delete.
                DeleteDbRecord(ORV_AREA, seq, len);
                DeleteRecording(seq, len, 'M');
            }
        }
    }
    RestoreUiMode();
    RedrawScreenAfterStore();
}

// Returns 0 when editing is not allowed, when the entry was cancelled or when the user said no.
int EraseSequences() {
    if (!bEditAllowed()) return 0;
    SaveUiMode();
    int erased = 0;
    if (EnterIconSequence(TXT[TXT_SELECT_ICON_SEQUENCE_THEN], FN_PROMPT_OK, 1, 1) !=
        0) {  // "Select Icon sequence, then select OK"
        const std::string prefix(reinterpret_cast<const char*>(icon_seq), size_t(icon_seq_len));
        char question[MAX_MSGBOX_LEN + 1];
        std::snprintf(question, sizeof question,
                      TXT[TXT_DO_YOU_REALLY_WANT],  // "...erase all sequences beginning with\n%s"
                      (SequenceNames(prefix.data(), int(prefix.size()), MAX_SHOWN_NAMES) + "?").c_str());
        if (DeviceMessageBox(MSGBOX_YES_NO, question) == MSGBOX_YES) {
            for (const std::string& key : FindDbKeysWithPrefix(ORV_AREA, prefix)) {
                // The comparison adds 1 for each record really deleted. The entries removed from
                // SPELL_AREA below, whose keys carry a "0" before the prefix, are not counted.
                erased += DeleteDbRecord(ORV_AREA, key.data(), int(key.size())) > 0;
                DeleteRecording(key.data(), int(key.size()), 'M');
            }
            for (const std::string& key : FindDbKeysWithPrefix(SPELL_AREA, "0" + prefix))
                DeleteDbRecord(SPELL_AREA, key.data(), int(key.size()));
        }
    }
    RestoreUiMode();
    RedrawScreenAfterStore();
    return erased;
}

int StorePartialSequence(const char* seq, int len) {
    if (!seq) {
        if (EnterIconSequence(TXT[TXT_ENTER_A_PARTIAL_SEQUENCE], FN_PROMPT_OK, 1, 1) == 0)
            return 0;  // "Enter a partial sequence"
        seq = reinterpret_cast<const char*>(icon_seq);
        len = icon_seq_len;
    }
    // One icon fewer than a full sequence, because the kind byte takes the first place in the key.
    // The product with 0 beeps and returns 0 in one statement.
    if (len <= 0 || len > DB_MAX_ICONS - 1) return ErrorBeep(0) * 0;
    // Exactly 1 means that longer sequences start with these icons and that they are not stored as
    // a sequence themselves. Every other result asks the user first.
    if (FindDbSequence(ORV_AREA, seq, len) != 1 &&
        DeviceMessageBoxById(MSGBOX_YES_NO, TXT_THIS_IS_NOT_THE) != MSGBOX_YES)
        return 0;  // "This is not the beginning of an existing sequence! Do you want to continue?"
    partial = SPartialState{};
    // The key must be complete, kind byte and length included, before LoadPartialSequence, which
    // looks up both the record and the colour of the last icon with it.
    partial.key[0] = char(MID_SEQUENCE_KIND);
    std::memcpy(partial.key + 1, seq, size_t(len));
    partial.len = len + 1;
    LoadPartialSequence();
    RunMenu(&partial_menu, int(std::size(partial_rows)),
            "Mid-Sequence Category\nModify key as needed, then select OK", 0, 1, 0);
    RedrawScreenAfterStore();
    return 0;
}

namespace {

int RunStoreFunction(int code, int bExecute) {
    // Without bExecute the handler only answers 1 and opens nothing.
    if (!bExecute) return 1;
    switch (code) {
        case FN_STORE_CORE:
        case FN_EDIT_CORE:
            StoreCore(code == FN_EDIT_CORE ? 1 : 0, nullptr, 0);
            return 1;
        case FN_ERASE_CORE:
            EraseCore(0);
            return 1;
        // Of the four codes registered below, only FN_MID_SEQ_CATEGORY gets here. A further code
        // registered with this handler needs its own case, or it would open the category menu.
        default:
            StorePartialSequence(nullptr, 0);
            return 1;
    }
}

}  // namespace

// A three-way exchange: a goes to the spare name, b to a, the spare to b. The spare name has the
// same length as the two, all codes 0xFF, and is deleted at the end so that no stray recording
// stays behind.
void SwapStoredRecordings(const char* a, const char* b, int len, int kind) {
    const std::string spare(size_t(len), char(0xFF));
    CopyRecording(a, len, spare.data(), len, kind);
    CopyRecording(b, len, a, len, kind);
    CopyRecording(spare.data(), len, b, len, kind);
    DeleteRecording(spare.data(), len, kind);
}

void RegisterStoreFunctions() {
    RegisterStoreParameterChoosers();
    for (const int code : {FN_STORE_CORE, FN_EDIT_CORE, FN_ERASE_CORE, FN_MID_SEQ_CATEGORY})
        RegisterFunctionHandler(code, RunStoreFunction);
}
