// The core and activity-linked sequences by icon.
#include "pctools/wwibyicon.h"

#include <cstdio>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/txt.h"
#include "pctools/keypicture.h"
#include "pctools/localize.h"
#include "pctools/prefs.h"
#include "pctools/private/docwrite.h"
#include "pctools/wwiinfo.h"
#include "pctools/wwisearch.h"
#include "pctools/wwisounds.h"
#include "platform/msgbox.h"
#include "screen/activity.h"
#include "screen/keygrid.h"
#include "screen/keytable.h"
#include "screen/overlay.h"
#include "vocab/dbase.h"

namespace {

// Scans the vocabulary database by key prefix, keeps the keys that have the wanted icon in the
// wanted place, and writes an entry for each match into the shared information document.
// ShowSequencesByIcon opens that document and hands it to one of two writers: core sequences come
// from ORV_AREA, activity links from SPELL_AREA. Both put off the heading until their first match,
// so a count of zero means that nothing was written and the document can be closed again. The icon
// list serves the dialog as well as the icon names in the titles.
constexpr int MAX_LINKED_ICONS = 5;

CoreIconDialogHook core_icon_dialog_hook;

enum class EIconPlace { STARTS, ENDS, CONTAINS };

// The commands run in two groups of three with the same order of places, so the remainder gives
// the place for both groups: 32734 - 32730 = 4, and 4 % 3 = 1 is ENDS.
EIconPlace PlaceOf(int command) {
    const int step = (command - IDM_CORE_STARTS_WITH) % 3;
    return step == 0 ? EIconPlace::STARTS : step == 1 ? EIconPlace::ENDS : EIconPlace::CONTAINS;
}

bool bIsDynamic(int command) {
    return command >= IDM_DYNAMIC_STARTS_WITH;
}

// The bytes are compared unsigned, since a plain char may be negative and would then not equal its
// icon code. The empty test must come first because front() and back() need a character.
bool bHasIconAt(const std::string& icons, int icon, EIconPlace place) {
    if (icons.empty()) return false;
    if (place == EIconPlace::STARTS) return uint8_t(icons.front()) == icon;
    if (place == EIconPlace::ENDS) return uint8_t(icons.back()) == icon;
    return icons.find(char(icon)) != std::string::npos;
}

std::string Title(int command, const std::string& icon_name) {
    // Indexed by the command's distance from the first one, so the order here must follow the
    // command numbers. The index is not checked: a command outside 32730 to 32735 must not get
    // here.
    static const char* const formats[] = {
        "Core Vocabulary Sequences Starting With %s", "Core Vocabulary Sequences Ending With %s",
        "Core Vocabulary Sequences Containing %s",    "Dynamic Activities Starting With %s",
        "Dynamic Activities Ending With %s",          "Dynamic Activities Containing %s",
    };
    char title[128];
    std::snprintf(title, sizeof title, formats[command - IDM_CORE_STARTS_WITH], icon_name.c_str());
    return title;
}

// Builds the core key list anew on each call and takes the first key with this code. An icon
// without such a key, say 37, is named "Icon 37".
std::string IconName(int icon) {
    for (const SCoreIconChoice& choice : ListCoreIcons())
        if (choice.icon == icon) return choice.name;
    return "Icon " + std::to_string(icon);
}

// The core keys of a sequence, each as the key of the icons so far, with its place after it (with
// "Vocabulary Output Labels").
void WriteCoreKeys(const std::string& icons) {
    const bool labels = GetPreference(PREF_SHOW_LABELS) != 0;
    for (size_t n = 1; n <= icons.size(); ++n) {
        SSequenceItem item;
        // Grows by one icon per round: a sequence of three icons is drawn as the key of the first,
        // of the first two, then of all three.
        item.core_codes = icons.substr(0, n);
        InsertDocumentKey(FillItemKeyDef(item));
        const uint8_t location = key_index_map[uint8_t(icons[n - 1])];
        if (labels && location != NO_ICON_LOCATION) {
            char place[24];
            // The location holds the row in the high four bits and the column in the low four,
            // both from zero: 0x25 is written as (R3C6).
            std::snprintf(place, sizeof place, " (R%dC%d)  ", (location >> 4) + 1, (location & 0x0F) + 1);
            InsertDocumentText(place);
        }
    }
}

void WriteHeading(int command, int icon) {
    if (GetPreference(PREF_SHOW_INSTRUCTIONS)) InsertDocumentText(TXT[TXT_GO_TO_FILE_SAVE]);
    InsertDocumentText(CurrentAreaName() + " - " + Title(command, IconName(icon)) + "\r\n\r\n ");
}

int WriteCoreSequences(int command, int icon) {
    int found = 0;
    // All first icons are scanned for the STARTS commands too; bHasIconAt does the choosing. The
    // entries therefore come grouped by their first icon.
    for (int first = 0; first < MAX_CORE_ICONS; ++first) {
        for (const std::string& key : FindDbKeysWithPrefix(ORV_AREA, std::string(1, char(first)))) {
            if (!bHasIconAt(key, icon, PlaceOf(command))) continue;
            SDbRecordCopy record;
            if (!FetchDbRecordCopy(ORV_AREA, key.data(), int(key.size()), &record)) continue;
            // Reached after the record was fetched, so a key without a readable record neither
            // brings up the heading nor counts as found.
            if (found++ == 0) WriteHeading(command, icon);
            WriteCoreSequenceEntry(key);
        }
    }
    return found;
}

int WriteDynamicActivities(int command, int icon) {
    int found = 0;
    for (const std::string& key : FindDbKeysWithPrefix(SPELL_AREA, std::string(1, ACTIVITY_LINK_KIND))) {
        // The key is the link kind byte followed by the icons; without dropping that byte, STARTS
        // would compare the kind with the icon.
        const std::string icons = key.substr(1);
        if (icons.empty() || int(icons.size()) > MAX_LINKED_ICONS ||
            !bHasIconAt(icons, icon, PlaceOf(command)))
            continue;
        SDbRecordCopy record;
        if (!FetchDbRecordCopy(SPELL_AREA, key.data(), int(key.size()), &record)) continue;
        const int activity = LinkedActivityOf(record.message);
        // A link whose value is malformed, or whose activity has no position in the activity list,
        // is left out.
        if (activity < 0 || GetActivityPosition(activity) < 0) continue;
        if (found++ == 0) WriteHeading(command, icon);
        WriteActivityLinkedEntry(icons, activity);
    }
    return found;
}

int ShowCoreIconDialog(const std::vector<SCoreIconChoice>& icons) {
    std::vector<std::string> names;
    std::vector<KeyDef> pictures;
    for (const SCoreIconChoice& choice : icons) {
        names.push_back(choice.name);
        // Codes from 144 on are not looked up in the map. They and icons without a location are
        // pictured by the key at location 0, so pictures stays in step with names.
        const uint8_t location = choice.icon < 144 ? key_index_map[choice.icon] : NO_ICON_LOCATION;
        pictures.push_back(FillCoreLocationKeyDef(location == NO_ICON_LOCATION ? 0 : location));
    }
    const int index = AskListChoice(LocalizeCoreIconsDialog(), names, pictures);
    // The dialog answers with a place in the list, which is turned into the icon code here;
    // callers never see the index.
    return index < 0 ? -1 : icons[size_t(index)].icon;
}

}  // namespace

void WriteCoreSequenceEntry(const std::string& icons) {
    SDbRecordCopy record;
    // Fetches the record itself, so a caller needs to pass only the icons; when the fetch fails,
    // nothing is written.
    if (!FetchDbRecordCopy(ORV_AREA, icons.data(), int(icons.size()), &record)) return;
    WriteCoreKeys(icons);
    // A last key drawn with its category prompt's own icon: the plain key it embellishes.
    const uint8_t last = key_index_map[uint8_t(icons.back())];
    if (status.ShowEmbellished && last != NO_ICON_LOCATION && !PrefixRecordIcon(icons).empty()) {
        InsertDocumentText(TXT[TXT_EMBELLISHES]);
        InsertDocumentKey(FillCoreLocationKeyDef(last));
    }
    std::string said = SpelledText(record.message);
    for (char& c : said)
        if (c == '\r' || c == '\n') c = '|';
    InsertDocumentText("\r\n " + said);
    // A label of nothing but blanks counts as missing, and the spoken text names the recording
    // instead.
    const std::string label = std::string(record.label).find_first_not_of(' ') != std::string::npos
                                  ? std::string(record.label)
                                  : said;
    const std::string recording = AddKeySound(icons, 'M', label);
    // AddKeySound's answer is written into the entry; when it is empty, the entry ends with a
    // single line break.
    InsertDocumentText(recording.empty() ? "\r\n " : recording + "\r\n\r\n ");
}

void WriteActivityLinkedEntry(const std::string& icons, int activity) {
    char name[DB_LABEL_LEN + 1] = "";
    ReadActivityHeader(activity, nullptr, nullptr, nullptr, nullptr, name, nullptr, nullptr);
    WriteCoreKeys(icons);
    InsertDocumentText(std::string(" Activity ") + name + " ");
    InsertDocumentKey(FillActivityHeaderKeyDef(activity));
    InsertDocumentText("\r\n ");
}

int LinkedActivityOf(const std::string& value) {
    if (value.size() == 1) return uint8_t(value[0]);
    // Two bytes carry six bits each, low part first, both stored one higher: the bytes 6 and 3
    // give 5 | 2 << 6 = 133. A single byte is the number itself, without the offset.
    if (value.size() == 2) return (uint8_t(value[0]) - 1) | (uint8_t(value[1]) - 1) << 6;
    return -1;
}

std::vector<SCoreIconChoice> ListCoreIcons() {
    std::vector<SCoreIconChoice> icons;
    int rows = 0, columns = 0;
    GetKeyGrid(status.Locations, &rows, &columns);
    for (int row = FirstCoreKeyRow(); row < rows; ++row) {
        // The limit is tested per column, so after 128 icons the remaining rows add nothing.
        for (int column = 0; column < columns && int(icons.size()) < MAX_CORE_ICONS; ++column) {
            const KeyRecord& entry = key_table[row << 4 | column];
            if (entry.bHasText()) continue;
            SCoreIconChoice choice;
            choice.icon = int(entry.Icon);
            choice.name = static_cast<const char*>(entry.IconName);
            if (choice.name.empty()) choice.name = static_cast<const char*>(entry.Label);
            if (choice.name.empty()) choice.name = "Icon " + std::to_string(choice.icon);
            icons.push_back(choice);
        }
    }
    return icons;
}

void SetCoreIconDialogHook(CoreIconDialogHook hook) {
    core_icon_dialog_hook = std::move(hook);
}

int ChooseCoreIcon() {
    const std::vector<SCoreIconChoice> icons = ListCoreIcons();
    // Hook and dialog get the same list and must both answer with an icon code, not with a list
    // index.
    return core_icon_dialog_hook ? core_icon_dialog_hook(icons) : ShowCoreIconDialog(icons);
}

// Looks at keys alone, without fetching records or testing whether a linked activity is in the
// activity list.
bool bHasSequencesOfKind(int bDynamic) {
    if (bDynamic) return !FindDbKeysWithPrefix(SPELL_AREA, std::string(1, ACTIVITY_LINK_KIND)).empty();
    for (int first = 0; first < MAX_CORE_ICONS; ++first)
        if (!FindDbKeysWithPrefix(ORV_AREA, std::string(1, char(first))).empty()) return true;
    return false;
}

bool ShowSequencesByIcon(int command, int icon) {
    // When the document cannot be begun, the result is false without the "No ..." message.
    if (!BeginInformationDocument(command)) return false;
    const int found =
        bIsDynamic(command) ? WriteDynamicActivities(command, icon) : WriteCoreSequences(command, icon);
    if (found == 0) {
        // Title yields at most 127 characters, so with "No ", " for Area " and the area number the
        // message fits into 160.
        char message[160];
        std::snprintf(message, sizeof message, "No %s for Area %d", Title(command, IconName(icon)).c_str(),
                      int(global_settings.Area));
        plat::ShowMessageBox(message, "", plat::MB_OK | plat::MB_ICONINFORMATION);
        CloseInformationDocument();
        return false;
    }
    FinishInformationDocument(false);
    return true;
}
