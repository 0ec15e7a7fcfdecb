// The vocabulary information documents.
#include "pctools/wwiinfo.h"

#include <cstdio>
#include <cstring>

#include "pctools/prefs.h"
#include "pctools/private/docwrite.h"
#include "pctools/wwisounds.h"
#include "runtime/GlobalSettings.h"
#include "runtime/Settings.h"
#include "screen/keygrid.h"
#include "screen/keytable.h"
#include "screen/overlay.h"
#include "vocab/dbase.h"

namespace {

constexpr int CORE_KEY_DOCUMENT = 32722;
constexpr char RATIONALE_FIRST_KIND = '4';
constexpr char RATIONALE_REST_KIND = '5';

const char* const CORE_KEY_INSTRUCTIONS[] = {
    " ",
    "*\tHold the mouse over a key to view key details.\r\n ",
    "*\tDouble-click on a key to edit rationale information.\r\n ",
    "*\tScroll down(using the scroll bar) to view details text.\r\n ",
    "*\tGo to File->Save and Open to save this information for editing or printing.\r\n\r\n ",
    "(Read Only)\r\n\r\n ",
};

std::string RecordMessage(int area, const std::string& key) {
    SDbRecordCopy record;
    return FetchDbRecordCopy(area, key.data(), int(key.size()), &record) ? record.message : std::string();
}

// The core key of a location: its icon and colour from the key table, its label from the icon's record
// (the key table's when the record has none, as for keys that only begin longer sequences).
KeyDef CoreKeyAt(int location) {
    KeyDef key;
    key.kind = KEY_WITH_CONTENTS;
    key.prediction = PREDICT_NORMAL;
    key.bNoCache = 1;
    key.row = location >> 4;
    key.column = location & 0x0F;
    key.type = status.Locations;
    const KeyRecord& entry = key_table[location];
    key.colour = uint32_t(int(entry.Color));
    std::snprintf(key.iconName, sizeof key.iconName, "%s", static_cast<const char*>(entry.IconName));
    const char icon = char(int(entry.Icon));
    SDbRecordCopy record;
    const bool record_label =
        !entry.bHasText() && FetchDbRecordCopy(ORV_AREA, &icon, 1, &record) && record.label[0];
    std::snprintf(key.label, sizeof key.label, "%s",
                  record_label ? record.label : static_cast<const char*>(entry.Label));
    return key;
}

int FirstCoreRow() {
    const int layout = status.Locations;
    return layout == 1 || layout == 5 || layout == 7 ? 1 : 0;
}

std::string AreaName() {
    char name[26] = "";
    GetAreaName(global_settings.Area, name);
    return name;
}

}  // namespace

std::string ReadIconRationale(int icon) {
    return RecordMessage(SPELL_AREA, {RATIONALE_FIRST_KIND, char(icon)}) +
           RecordMessage(SPELL_AREA, {RATIONALE_REST_KIND, char(icon)});
}

std::string DescribeCoreKey(int location) {
    const KeyRecord& entry = key_table[location];
    const std::string name = static_cast<const char*>(entry.IconName);
    const std::string rationale = entry.bHasText() ? std::string() : ReadIconRationale(entry.Icon);
    const bool has_icon_file = !name.empty() && name != "NULL";
    std::string text = "\r\n Icon Name:" + name + "\n Icon or Tool?:" + (entry.bHasText() ? "TOOL" : "ICON");
    if (!rationale.empty()) text += "\n Rationale:" + rationale;
    char where[32];
    std::snprintf(where, sizeof where, "\n Location:(R%dC%d)", (location >> 4) + 1, (location & 0x0F) + 1);
    text += where;
    text += has_icon_file ? "\n Icon File: " + name + ".HOC" : std::string("\n Icon File: none");
    const std::string recording =
        entry.bHasText() ? std::string() : AddKeySound(std::string(1, char(int(entry.Icon))), 'M', name);
    if (!recording.empty()) text += "\nWAV File: " + recording;
    return text + "\n\n ";
}

void ShowCoreKeyAssignments() {
    if (!BeginInformationDocument(CORE_KEY_DOCUMENT)) return;
    if (GetPreference(PREF_SHOW_INSTRUCTIONS))
        for (const char* line : CORE_KEY_INSTRUCTIONS)
            InsertDocumentText(line);
    InsertDocumentText(AreaName() + " - Core Key Assignment Information\r\n\r\n ");
    int rows = 0, columns = 0;
    GetKeyGrid(status.Locations, &rows, &columns);
    std::string details = "\r\n ";
    for (int row = FirstCoreRow(); row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const int location = row << 4 | column;
            InsertDocumentKey(CoreKeyAt(location));
            details += DescribeCoreKey(location);
        }
        InsertDocumentText("\r\n ");
    }
    InsertDocumentText(details);
    FinishInformationDocument();
}
