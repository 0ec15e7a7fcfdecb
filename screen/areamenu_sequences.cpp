// Changes to many sequences at once: copying all sequences with a prefix to another prefix, and giving
// every key and record with one picture another.
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "base/Settings.h"
#include "base/io.h"
#include "base/txt.h"
#include "runtime/uimode.h"
#include "screen/areamenu.h"
#include "screen/icon.h"
#include "screen/iconchooser.h"
#include "screen/keygrid.h"
#include "screen/keytable.h"
#include "screen/menu.h"
#include "screen/msgbox.h"
#include "screen/prompt.h"
#include "screen/seqentry.h"
#include "screen/store.h"
#include "speech/Digspch.h"
#include "vocab/dbase.h"
#include "vocab/orvndl.h"

namespace {

constexpr char PROMPT_RECORD_KIND = '0';  // area 2: the category prompt shown after a sequence

// ---- Copying sequences ----

// An icon sequence entered on the sequence screen; false when cancelled.
bool EnterPrefix(int promptId, std::string* prefix) {
    if (EnterIconSequence(TXT[promptId], FN_PROMPT_OK, 1, 1) == 0) return false;
    prefix->assign(reinterpret_cast<const char*>(icon_seq), size_t(icon_seq_len));
    return true;
}

void ShowMessage(const char* text) {
    DeviceMessageBox(MSGBOX_OK, text);
}

// A sequence stored here would be hidden: a shorter part of it is stored, or longer sequences begin
// with it.
bool bWouldBeHidden(const std::string& seq) {
    for (int length = 1; length < int(seq.size()); ++length)
        if (FindDbSequence(ORV_AREA, seq.data(), length) & 2) return true;
    return (FindDbSequence(ORV_AREA, seq.data(), int(seq.size())) & 1) != 0;
}

bool bIsStored(int area, const std::string& key) {
    return (FindDbSequence(area, key.data(), int(key.size())) & 2) != 0;
}

struct SSequenceCopy {
    std::string from;
    std::string to;
    int overwrite = -1;  // -1 not asked yet, else the answer to "overwrite existing sequences?"
    int copied = 0;
    int hidden = 0;
    bool full = false;
};

// "Do you want to overwrite existing sequences?", asked once.
bool bMayOverwrite(SSequenceCopy& copy) {
    if (copy.overwrite < 0)
        copy.overwrite = DeviceMessageBoxById(MSGBOX_YES_NO, TXT_DO_YOU_WANT_TO_OVERWRITE) == MSGBOX_YES;
    return copy.overwrite == 1;
}

// Stores a copied record; a full database stops the copy after telling the user.
bool bStoreCopy(SSequenceCopy& copy, int area, const std::string& target, const SDbRecordCopy& record) {
    if (StoreDbRecordCopy(area, target.data(), int(target.size()), record) == DB_OK) return true;
    ErrorBeep(0);
    DeviceMessageBoxById(MSGBOX_OK, TXT_NOT_ENOUGH_MEMORY_TO_STORE_THIS);
    copy.full = true;
    return false;
}

void CopyOneSequence(SSequenceCopy& copy, const std::string& key) {
    const std::string target = copy.to + key.substr(copy.from.size());
    if (int(target.size()) > DB_MAX_ICONS) {
        ErrorBeep(0);
        char text[MAX_MSGBOX_LEN + 1];  // "Cannot copy to\n%s\nToo many icons."
        std::snprintf(text, sizeof text, TXT[TXT_CANNOT_COPY_TO_TOO],
                      SequenceNames(target.data(), int(target.size()), MAX_SHOWN_NAMES).c_str());
        ShowMessage(text);
        return;
    }
    if (bWouldBeHidden(target)) {
        ++copy.hidden;
        return;
    }
    if (bIsStored(ORV_AREA, target)) {
        if (!bMayOverwrite(copy)) return;
        DeleteDbRecord(ORV_AREA, target.data(), int(target.size()));
        DeleteRecording(target.data(), int(target.size()), 'M');
        const std::string prompt = PROMPT_RECORD_KIND + target;
        DeleteDbRecord(SPELL_AREA, prompt.data(), int(prompt.size()));
    }
    SDbRecordCopy record;
    if (!FetchDbRecordCopy(ORV_AREA, key.data(), int(key.size()), &record)) return;
    record.has_pred = 0;
    record.masked = 0;
    if (!bStoreCopy(copy, ORV_AREA, target, record)) return;
    ++copy.copied;
    // A sequence that speaks a recording takes a copy of it (none is made when it has none).
    CopyRecording(key.data(), int(key.size()), target.data(), int(target.size()), 'M');
}

// The category prompts under "0" + FROM + rest go to "0" + TO + rest.
void CopyCategoryPrompts(SSequenceCopy& copy) {
    const std::string from = PROMPT_RECORD_KIND + copy.from;
    for (const std::string& key : FindDbKeysWithPrefix(SPELL_AREA, from)) {
        const std::string target = PROMPT_RECORD_KIND + copy.to + key.substr(from.size());
        if (int(target.size()) - 1 > DB_MAX_ICONS) continue;
        if (bIsStored(SPELL_AREA, target) && !bMayOverwrite(copy)) continue;
        SDbRecordCopy record;
        if (!FetchDbRecordCopy(SPELL_AREA, key.data(), int(key.size()), &record)) continue;
        record.colour = DB_NO_COLOR;
        if (!bStoreCopy(copy, SPELL_AREA, target, record)) return;
    }
}

int CopyWithPrefixes(const std::string& from, const std::string& to) {
    if (from == to) {
        ShowMessage(
            TXT[TXT_ICONS_TO_COPY_FROM]);  // "Icons to copy from must be different from icons to copy to."
        return -1;
    }
    if (bIsStored(ORV_AREA, to)) {
        ShowMessage(TXT[TXT_THE_SEQUENCE_YOU_SELECTED_WOULD]);  // "The sequence you selected would hide an
                                                                // existing sequence."
        return -1;
    }
    SSequenceCopy copy{from, to};
    const std::vector<std::string> keys = FindDbKeysWithPrefix(ORV_AREA, from);
    for (const std::string& key : keys) {
        CopyOneSequence(copy, key);
        if (copy.full) return copy.copied;
    }
    if (copy.hidden > 0) {
        char text[MAX_MSGBOX_LEN + 1];  // "%d of %d sequences not copied because they would be hidden ..."
        std::snprintf(text, sizeof text, TXT[TXT_OF_SEQUENCES_NOT_COPIED], copy.hidden, int(keys.size()));
        ShowMessage(text);
    }
    CopyCategoryPrompts(copy);
    return copy.copied;
}

// ---- Changing a picture everywhere ----

// A picture chosen with the icon chooser, upper-cased; false when cancelled or empty.
bool ChoosePictureName(int promptId, std::string* name) {
    IconIndexRecord icon{};
    if (!ChooseIcon(-1, &icon, nullptr, 0, TXT[promptId], nullptr)) return false;
    name->clear();
    for (const char* p = icon.name; *p && p < icon.name + sizeof icon.name; ++p)
        name->push_back(char(std::toupper(uint8_t(*p))));
    return !name->empty();
}

bool bBeginsWithNoCase(const char* text, const std::string& prefix) {
    for (size_t i = 0; i < prefix.size(); ++i)
        if (text[i] == 0 || std::toupper(uint8_t(text[i])) != std::toupper(uint8_t(prefix[i]))) return false;
    return true;
}

int ChangeGridPictures(const std::string& from, const std::string& to) {
    int rows = 0;
    int columns = 0;
    GetKeyGrid(status.Locations, &rows, &columns);
    int changed = 0;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            KeyRecord& key = key_table[row << 4 | column];
            if (!bBeginsWithNoCase(key.IconFile, from)) continue;
            key.IconFile.SetText(to.c_str());
            ++changed;
        }
    }
    if (changed) keys_dirty = 1;
    return changed;
}

int ChangeRecordPictures(int area, const std::string& from, const std::string& to) {
    std::vector<std::string> keys;
    char key[DB_MAX_KEY];
    int position = -1;
    while (FindNextByIconName(area, key, &position, from.c_str()) == 1)
        keys.emplace_back(key, size_t(position));
    int changed = 0;
    for (const std::string& found : keys) {
        SDbRecordCopy record;
        if (!ZEPH_ASSERT(FetchDbRecordCopy(area, found.data(), int(found.size()), &record))) continue;
        std::snprintf(record.icon, sizeof record.icon, "%s", to.c_str());
        changed += StoreDbRecordCopy(area, found.data(), int(found.size()), record) == DB_OK;
    }
    return changed;
}

}  // namespace

int CopySequences() {
    SaveUiMode();
    const int display_mode = status.SpCom;
    status.SpCom.SetClamped(0);
    std::string from;
    std::string to;
    int copied = -1;
    // "... to copy FROM ...", "... to copy TO ..."
    if (EnterPrefix(TXT_SELECT_BEGINNING_ICON_S, &from) && EnterPrefix(TXT_SELECT_BEGINNING_ICON_S_TO, &to))
        copied = CopyWithPrefixes(from, to);
    RestoreUiMode();
    status.SpCom.SetClamped(display_mode);
    return copied;
}

int ChangeIconOccurrences() {
    std::string from;
    std::string to;  // "Select the icon you wish to change.", "Select the icon to change to."
    if (!ChoosePictureName(TXT_SELECT_THE_ICON_YOU, &from) ||
        !ChoosePictureName(TXT_SELECT_THE_ICON_TO_CHANGE, &to))
        return -1;
    char text[MAX_MSGBOX_LEN + 1];
    std::snprintf(text, sizeof text, TXT[TXT_CHANGE_ALL_OCCURRENCES_OF_TO], from.c_str(),
                  to.c_str());  // "Change all occurrences ..."
    if (DeviceMessageBox(MSGBOX_YES_NO, text) != MSGBOX_YES) return -1;
    int changed = ChangeGridPictures(from, to);
    for (const int area : {ORV_AREA, ACT_AREA, PAGE_AREA})
        changed += ChangeRecordPictures(area, from, to);
    std::snprintf(text, sizeof text, TXT[TXT_OCCURRENCES_CHANGED], changed);  // "%d occurrences changed."
    ShowMessage(text);
    return changed;
}
