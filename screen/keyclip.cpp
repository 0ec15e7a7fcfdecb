// The key clipboard: key copy, cut and paste.
#include "screen/keyclip.h"

#include <cstdio>
#include <string>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/fncodes.h"
#include "base/io.h"
#include "base/msgtext.h"
#include "base/txt.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "runtime/devio.h"
#include "runtime/globals.h"
#include "runtime/uimode.h"
#include "screen/Editor.h"
#include "screen/activity.h"
#include "screen/activityrow.h"
#include "screen/display.h"
#include "screen/keypopup.h"
#include "screen/keytable.h"
#include "screen/msgbox.h"
#include "screen/overlay.h"
#include "screen/page.h"
#include "speech/Digspch.h"
#include "speech/speech.h"
#include "vocab/dbase.h"
#include "vocab/iconpred.h"
#include "vocab/orvndl.h"

namespace {

constexpr int KEY_WAIT_FLAGS = 126;
constexpr char CLIPBOARD_RECORDING_CODE = 0;  // the clipboard's recording: RSP\C00.WAV
constexpr int CLIPBOARD_RECORDING_KIND = 'C';

// Where a key of the screen keeps its definition.
enum class EKeyPlace {
    NONE,           // a key that holds none of its own (an activity choice key)
    TABLE,          // a core key with contents: the key table
    SEQUENCE,       // a core icon key: the icon sequence it completes (area 1)
    PAGE,           // a page key (area 6)
    ACTIVITY,       // a key of the activity's frame shown (area 7)
    ACTIVITY_TOOL,  // a tool key of the activity row (area 7)
};

struct SKeyPlace {
    EKeyPlace kind = EKeyPlace::NONE;
    int area = 0;            // the database area of its record
    std::string db_key;      // the record's key, and the codes of its recording's name
    int recording_kind = 0;  // 'M', 'P' or 'A'; 0: the key has no recording of its own
    int page = 0;
};

// What the key clipboard holds of one key.
struct SKeyClipboard {
    bool full = false;
    SDbRecordCopy record;  // has_recording: the clipboard's recording file holds it
    int transparent = 0;
    int dependent = 0;
    int hidden = -1;  // a page key's hidden state; -1 for other keys
    int area = 0;     // the user area it came from
};
SKeyClipboard cp_data;

// (Copies: BuildRecordingPath answers in one buffer.)
std::string ClipboardRecordingPath() {
    return BuildRecordingPath(&CLIPBOARD_RECORDING_CODE, 1, CLIPBOARD_RECORDING_KIND, 0);
}

std::string RecordingPathOf(const SKeyPlace& place) {
    return BuildRecordingPath(place.db_key.data(), int(place.db_key.size()), place.recording_kind, 0);
}

// The sequence an icon key completes now: the current icons and the key's icon, or the key's icon alone
// after a message (the next icon begins a new sequence).
std::string KeySequence(int key) {
    std::string sequence;
    if (seq_state != SEQ_COMPLETE && seq_state != SEQ_NO_MATCH)
        sequence.assign(reinterpret_cast<const char*>(icon_seq), size_t(icon_seq_len));
    sequence += char(int(key_table[key].Icon));
    return sequence;
}

bool bOnActivityRow(int key) {
    return key < 16 && bHasActivityRow(status.Locations) && bIsActivityKey(key);
}

SKeyPlace ActivityRowPlace(int key) {
    const int column = key & 15;
    if (bIsActTool(column))
        return {EKeyPlace::ACTIVITY_TOOL, ACT_AREA, {char(ACT_TOOL_KIND), char(column)}, 0, 0};
    if (status.GetActivity == 1 && temp_activity < 0) return {};  // the row offers activities
    const int activity = temp_activity >= 0 ? temp_activity : int(status.CrntActivity);
    const int frame = temp_activity >= 0 ? act_frame : int(status.CrntActRow);
    char bytes[4];
    ActivityKeyBytes(activity, frame, column, bytes);
    return {EKeyPlace::ACTIVITY, ACT_AREA, std::string(bytes, 4), 'A', 0};
}

SKeyPlace PlaceOf(int key) {
    if (!bIsCommMode()) {
        const int page = GetKeyPage(key);
        return {EKeyPlace::PAGE, PAGE_AREA, {char(page & 0x3F), char(page >> 6), char(key)}, 'P', page};
    }
    if (bOnActivityRow(key)) return ActivityRowPlace(key);
    if (key_table[key].bHasText()) return {EKeyPlace::TABLE, 0, "", 0, 0};
    const std::string sequence = KeySequence(key);
    if (int(sequence.size()) > DB_MAX_ICONS) return {};
    return {EKeyPlace::SEQUENCE, ORV_AREA, sequence, 'M', 0};
}

bool bRefusedForMasking() {
    if (!status.VocabMasking) return false;
    DeviceMessageBoxById(MSGBOX_OK, TXT_YOU_MUST_TURN_VOCABULARY);
    return true;
}

bool bRefusedForLock() {
    if (!global_settings.SystemLock) return false;
    ShowSystemLockMessage();
    return true;
}

// Not on the toolbox page: back to the page before it, and refused when that is still the toolbox page.
bool bRefusedOnToolbox() {
    if (bIsCommMode() || status.CrntPage != TOOLBOX_PAGE) return false;
    ReturnToPreviousPage();
    if (bIsCommMode() || status.CrntPage != TOOLBOX_PAGE) return false;
    ErrorBeep(0);
    return true;
}

bool bUsableKey(int key) {
    const bool grid_key = key >= 0 && key < KEY_TABLE_SIZE && key <= LAST_GRID_KEY;
    if (grid_key && !qwerty_shown) return true;
    ErrorBeep(0);
    return false;
}

// The key asked for when none was given; -1 when cancelled.
int KeyOrAsk(int key, int promptId) {
    if (key >= 0) return key;
    return AskForKeyToChange(TXT[promptId], KEY_WAIT_FLAGS);
}

// ---- Copy ----

void CopyTableKey(int key) {
    const KeyRecord& record = key_table[key];
    cp_data.record.message.assign(reinterpret_cast<const char*>(static_cast<const uint8_t*>(record.Contents)),
                                  size_t(record.Contents.Length()));
    std::snprintf(cp_data.record.label, sizeof cp_data.record.label, "%s",
                  static_cast<const char*>(record.Label));
    std::snprintf(cp_data.record.icon, sizeof cp_data.record.icon, "%s",
                  static_cast<const char*>(record.IconFile));
    cp_data.record.colour = record.Color;
    cp_data.transparent = record.Transparent;
    cp_data.dependent = record.IsDependent;
}

// The key's recording into the clipboard's own; a recording that cannot be copied (its file is gone)
// is not carried.
void CopyRecordingOf(const SKeyPlace& place) {
    if (!cp_data.record.has_recording) return;
    cp_data.record.has_recording = plat::CopyFile(RecordingPathOf(place), ClipboardRecordingPath(), false);
}

// Reads the key's definition into the clipboard; false when the key holds nothing to copy.
bool CopyDefinition(int key, const SKeyPlace& place) {
    ClearKeyClipboard();
    cp_data.area = global_settings.Area;
    if (place.kind == EKeyPlace::TABLE) {
        CopyTableKey(key);
    } else if (place.kind == EKeyPlace::NONE ||
               !FetchDbRecordCopy(place.area, place.db_key.data(), int(place.db_key.size()),
                                  &cp_data.record)) {
        cp_data = SKeyClipboard{};
        return false;
    }
    StopSpeech();
    CopyRecordingOf(place);
    if (place.kind == EKeyPlace::PAGE) cp_data.hidden = bIsKeyHidden(place.page, key);
    cp_data.full = true;
    return true;
}

// ---- Cut ----

// Erases the key's own definition: its record and recording, or a table key's contents.
void EraseDefinition(int key, const SKeyPlace& place) {
    if (place.kind == EKeyPlace::TABLE) {
        const int icon = key_table[key].Icon;
        ResetKeyProperties(key_table[key]);
        key_table[key].Icon.SetClamped(icon);
        RebuildKeyIndexMap();
        keys_dirty = 1;
        return;
    }
    DeleteDbRecord(place.area, place.db_key.data(), int(place.db_key.size()));
    if (place.recording_kind) plat::DeleteFile(RecordingPathOf(place));
}

// The keys as they are now, after one of them changed.
void RedrawChangedKey(const SKeyPlace& place) {
    if (place.kind == EKeyPlace::ACTIVITY || place.kind == EKeyPlace::ACTIVITY_TOOL) {
        act_row_drawn = 0;
        DrawActivityRow();
    } else if (place.kind == EKeyPlace::PAGE) {
        RedrawLiveScreen();
    } else {
        ResetIconPrediction(0);
    }
}

// ---- Paste ----

void PasteOntoTableKey(int key) {
    KeyRecord& record = key_table[key];
    std::string contents = cp_data.record.message.substr(0, KEY_CONTENTS_LEN);
    record.Contents.SetBytes(reinterpret_cast<const uint8_t*>(contents.c_str()));
    record.IconFile.SetText(cp_data.record.icon);
    record.Label.SetText(cp_data.record.label);
    record.Color.SetClamped(cp_data.record.colour & 0xFFFFFF);
    record.Transparent.SetClamped(cp_data.transparent);
    record.IsDependent.SetClamped(cp_data.dependent);
    RebuildKeyIndexMap();
    keys_dirty = 1;
}

// The clipboard's record as the place keeps it: the prediction field only between activity keys, no
// recording on a tool key (the row plays its text).
SDbRecordCopy RecordFor(const SKeyPlace& place) {
    SDbRecordCopy record = cp_data.record;
    if (place.kind != EKeyPlace::ACTIVITY) record.has_pred = 0;
    if (place.kind == EKeyPlace::ACTIVITY_TOOL) record.has_recording = 0;
    if (record.has_recording && !plat::FileExists(ClipboardRecordingPath())) record.has_recording = 0;
    return record;
}

// Stores the clipboard under the place's key in place of what was there, with its recording. When the
// new record does not fit the old one is put back and the user told.
bool StoreClipboardAt(const SKeyPlace& place) {
    const SDbRecordCopy record = RecordFor(place);
    const char* key = place.db_key.data();
    const int length = int(place.db_key.size());
    SDbRecordCopy old;
    const bool had_old = FetchDbRecordCopy(place.area, key, length, &old);
    DeleteDbRecord(place.area, key, length);
    if (record.message.empty() && !record.has_recording) {
        if (place.recording_kind) plat::DeleteFile(RecordingPathOf(place));
        return true;
    }
    if (StoreDbRecordCopy(place.area, key, length, record) != DB_OK) {
        if (had_old) StoreDbRecordCopy(place.area, key, length, old);
        ErrorBeep(0);
        DeviceMessageBoxById(MSGBOX_OK, TXT_NOT_ENOUGH_MEMORY_TO_STORE_THIS);
        return false;
    }
    StopSpeech();
    if (place.recording_kind) plat::DeleteFile(RecordingPathOf(place));
    if (record.has_recording) plat::CopyFile(ClipboardRecordingPath(), RecordingPathOf(place), false);
    return true;
}

int PasteOnto(int key, const SKeyPlace& place) {
    switch (place.kind) {
        case EKeyPlace::NONE:
            return ErrorBeep(0);
        case EKeyPlace::TABLE:
            PasteOntoTableKey(key);
            ResetIconPrediction(0);
            return 1;
        case EKeyPlace::PAGE:
            if (status.CrntPage == TOOLBOX_PAGE) return ErrorBeep(0);
            break;
        default:
            break;
    }
    if (!StoreClipboardAt(place)) return 0;
    if (place.kind == EKeyPlace::PAGE && cp_data.hidden >= 0 &&
        cp_data.hidden != bIsKeyHidden(place.page, key))
        SetKeyHidden(place.page, key, cp_data.hidden);
    if (place.kind == EKeyPlace::SEQUENCE) {
        ResetSequence(1, 1, 0);
    } else {
        RedrawChangedKey(place);
    }
    return 1;
}

// The page or activity that the clipboard's text links to, with whether it is an activity; "" for none.
std::string LinkedName(bool* activity) {
    CItemStateSaver saver;
    std::string text = cp_data.record.message;
    for (char* p = text.data(); *p;) {
        p = GetNextItem(p);
        const bool page = fn_code == FN_SET_PAGE || fn_code == FN_SET_PAGE_TEMPORARY ||
                          fn_code == FN_SET_PAGELET || fn_code == FN_SET_PAGELET_TEMPORARY;
        *activity = fn_code == FN_SET_ACTIVITY;
        if (page || *activity) return fn_str;
    }
    return "";
}

// A key from another user area that links to a page or an activity: the link names one of that area.
void TellAboutForeignLink() {
    if (cp_data.area == global_settings.Area) return;
    bool activity = false;
    const std::string name = LinkedName(&activity);
    if (name.empty()) return;
    char area_name[26];
    GetAreaName(cp_data.area, area_name);
    char text[MAX_MSGBOX_LEN + 1];
    // "This key has a link to the %s page (activity) in the %s user area."
    std::snprintf(text, sizeof text, TXT[activity ? TXT_THIS_KEY_HAS_A_LINK : TXT_THIS_KEY_HAS_A],
                  name.c_str(), area_name);
    DeviceMessageBox(MSGBOX_OK, text);
}

// After a key was asked for: the keys as they are now, and the editor back (its hide count as before).
void EndKeyChoice() {
    RedrawLiveScreen();
    crntedit->Show();
}

}  // namespace

int bKeyClipboardFull() {
    return cp_data.full ? 1 : 0;
}

void ClearKeyClipboard() {
    if (cp_data.record.has_recording) plat::DeleteFile(ClipboardRecordingPath());
    cp_data = SKeyClipboard{};
}

int CopyKey(int key) {
    if (bRefusedForMasking()) return 0;
    ClearKeyClipboard();
    if (bRefusedForLock() || bRefusedOnToolbox()) return 0;
    if (key < 0) crntedit->Hide();
    const int chosen = KeyOrAsk(key, TXT_SELECT_THE_KEY_YOU_WISH_TO_COPY);
    int copied = 0;
    if (chosen >= 0 && bUsableKey(chosen)) copied = CopyDefinition(chosen, PlaceOf(chosen)) ? 1 : 0;
    if (key < 0) EndKeyChoice();
    return copied;
}

int CutKey(int key) {
    if (bRefusedForMasking()) return 0;
    if (bRefusedForLock() || bRefusedOnToolbox()) return 0;
    if (key < 0) crntedit->Hide();
    const int chosen = KeyOrAsk(key, TXT_SELECT_THE_KEY_YOU_WISH_TO_COPY);
    int cut = 0;
    if (chosen >= 0 && bUsableKey(chosen)) {
        const SKeyPlace place = PlaceOf(chosen);
        if (CopyDefinition(chosen, place)) {
            EraseDefinition(chosen, place);
            RedrawChangedKey(place);
            cut = 1;
        }
    }
    if (key < 0) EndKeyChoice();
    return cut;
}

int PasteKey(int key) {
    if (bRefusedForMasking() || bRefusedForLock()) return 0;
    if (!cp_data.full) return ErrorBeep(0);
    if (key < 0) crntedit->Hide();
    const int chosen = KeyOrAsk(key, TXT_SELECT_THE_KEY_YOU_WISH_TO_PASTE);
    int pasted = 0;
    if (chosen >= 0 && bUsableKey(chosen)) pasted = PasteOnto(chosen, PlaceOf(chosen));
    if (pasted) TellAboutForeignLink();
    if (key < 0) EndKeyChoice();
    return pasted;
}
