// User areas and vocabulary overlays.
#include "screen/overlay.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/commport.h"
#include "base/fncodes.h"
#include "base/function_table.h"
#include "base/io.h"
#include "base/msgtext.h"
#include "base/txt.h"
#include "base/upcalls.h"
#include "platform/datafolder.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "runtime/globals.h"
#include "runtime/io_screen.h"
#include "screen/Editor.h"
#include "screen/activity.h"
#include "screen/display.h"
#include "screen/erasevocab.h"
#include "screen/keygrid.h"
#include "screen/keytable.h"
#include "screen/menu.h"
#include "screen/msgbox.h"
#include "screen/notebook.h"
#include "screen/overlaylist.h"
#include "screen/page.h"
#include "screen/progress.h"
#include "screen/prompt.h"
#include "screen/store.h"
#include "vocab/dbase.h"
#include "vocab/dbfiles.h"
#include "vocab/orvndl.h"
#include "vocab/tutor.h"
#include "vocab/wordpred.h"

// Reads Maps.def into a list of vocabulary maps, switches between numbered user areas, and
// replaces an area's vocabulary with a listed map or a blank layout. A menu choice yields a
// reference and a layout; LoadVocabulary then takes a reference with a backslash as a memory image
// and anything else as a folder, an empty one meaning a blank layout. The parsed maps, target_area
// and the current area number are shared by these steps, so the maps must be read before one is
// chosen or looked up by name. An area is saved before another is loaded over it, since the image
// in memory holds one area at a time.
const int BLANK_LAYOUT_LABELS[BLANK_LAYOUT_COUNT] = {TXT_LOAD_BLANK_84_LOC, TXT_LOAD_BLANK_60_LOC,
                                                     TXT_LOAD_BLANK_45_LOC, TXT_LOAD_BLANK_15_LOC,
                                                     TXT_LOAD_BLANK_8_LOC,  TXT_LOAD_BLANK_4_LOC};
// Runs parallel to BLANK_LAYOUT_LABELS: the same index gives a label and its layout number. The
// numbers must agree with LayoutForKeyCount; index 2 is the 45 label and layout 1, which is also
// what LayoutForKeyCount(45) returns.
const int BLANK_LAYOUTS[BLANK_LAYOUT_COUNT] = {5, 7, 1, 3, 2, 4};
const char* const BLANK_CATEGORY_NAME = "BLANK Overlays";

SVocabularyMaps vocabulary_maps;
// The area the next vocabulary load replaces; 0 stands for the current area. It serves one load:
// LoadVocabulary sets it back to 0 on success and failure alike, so a caller must set it again
// before each load.
int target_area = 0;

namespace {

constexpr size_t MAX_MAPS_LINE = 500;
// A line for each vocabulary map.
constexpr uint64_t MAX_MAPS_DEF_BYTES = 64 * 1024;
// A label with this exact text keeps an entry out of the menus and the button counts. The entry
// stays in the list, so LoadMapByName and LoadAllMapVocabularies still find it.
constexpr const char* NO_BUTTON = "nobutton";
constexpr int MAX_REPLACE_ANSWER = 50;

// The casts to unsigned char are needed because std::tolower is undefined for negative values,
// which a plain char above 127 can be.
bool bEqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The lines of "Maps.def" after the #IFPC / #IFDEVICE / #ENDIF filtering.
class CMapsLines {
public:
    // Keeps a view, not a copy, so the text passed in must outlive this object.
    explicit CMapsLines(std::string_view text) : m_text(text) {}

    // Lines between #IFPC and #ENDIF pass through and the two markers are dropped; lines from
    // #IFDEVICE to the next #ENDIF are swallowed. The state is a single flag, so blocks do not
    // nest: the first #ENDIF ends the skipping. Returns false at the end of the text.
    bool Next(std::string& line) {
        while (ReadRaw(line)) {
            if (m_skipping) {
                if (bEqualNoCase(line, "#ENDIF")) m_skipping = false;
                continue;
            }
            if (bEqualNoCase(line, "#IFPC") || bEqualNoCase(line, "#ENDIF")) continue;
            if (bEqualNoCase(line, "#IFDEVICE")) {
                m_skipping = true;
                continue;
            }
            return true;
        }
        return false;
    }

private:
    std::string_view m_text;
    size_t m_pos = 0;
    bool m_skipping = false;

    // Takes one line without its LF or CR LF. A last line with no line end is still delivered,
    // because the missing newline is replaced by the end of the text, and m_pos then lands past
    // the end and stops the next call.
    bool ReadRaw(std::string& line) {
        if (m_pos >= m_text.size()) return false;
        size_t end = m_text.find('\n', m_pos);
        if (end == std::string_view::npos) end = m_text.size();
        line.assign(m_text.substr(m_pos, end - m_pos));
        m_pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The excess of an overlong line is dropped, not carried into the next line, so the line
        // count that entries depend on stays right.
        if (line.size() > MAX_MAPS_LINE) line.resize(MAX_MAPS_LINE);
        return true;
    }
};

// Adds the category that offers the blank layouts. It owns no map entries; CategoryChoice
// recognises it by its name and builds its list from the BLANK_LAYOUTS tables instead.
void AppendBlankCategory(SVocabularyMaps& maps) {
    SMapCategory blank;
    blank.name = BLANK_CATEGORY_NAME;
    blank.buttons = BLANK_LAYOUT_COUNT;
    blank.first_entry = int(maps.entries.size());
    maps.categories.push_back(blank);
}

}  // namespace

int LayoutForKeyCount(int keys) {
    switch (keys) {
        case 4:
            return 4;
        case 8:
            return 2;
        case 15:
            return 3;
        case 45:
            return 1;
        case 60:
            return 7;
        case 84:
            return 5;
        default:  // a count no layout has (a damaged Maps.def): the default layout
            return 0;
    }
}

// An entry is four lines in a row: reference, label, key count, user area. Comments, blank lines
// and directives are recognised where an entry may start, not inside one, so a missing line shifts
// everything after it. For example "core", "Core", "45", "2" gives label Core, layout 1 and area
// 2.
SVocabularyMaps ParseMapsDef(std::string_view text) {
    SVocabularyMaps maps;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a UTF-8 byte-order mark
    CMapsLines lines(text);
    std::string line;
    // Points into maps.categories, whose push_back may move the elements. That is why it is set
    // anew right after each push_back; adding categories anywhere else in the loop would leave it
    // dangling.
    SMapCategory* open = nullptr;
    while (lines.Next(line)) {
        if (line.empty() || line[0] == ';') continue;
        if (line.rfind("StartInArea=", 0) == 0) {
            // 12 is the length of "StartInArea=". A number outside 1 to NUM_USER_AREAS, or text
            // that atoi turns into 0, leaves the default start area in force.
            const int area = std::atoi(line.c_str() + 12);
            if (area >= 1 && area <= NUM_USER_AREAS) maps.start_area = area;
            continue;
        }
        if (line.rfind("#CATEGORY ", 0) == 0) {
            // The category starts at the present end of the entry list. As one category is open at
            // a time and entries are appended in order, its entries form one unbroken run, which
            // CategoryChoice walks by first_entry and entry_count. A new #CATEGORY also ends the
            // one before it.
            maps.categories.push_back({line.substr(10), 0, int(maps.entries.size()), 0});
            open = &maps.categories.back();
            continue;
        }
        if (bEqualNoCase(line, "#ENDCAT")) {
            open = nullptr;
            continue;
        }
        SMapEntry entry;
        entry.reference = line;
        entry.in_category = open != nullptr;
        std::string field;
        // The fields are read through the same filter as the entry's first line, so an #IFPC or
        // #IFDEVICE block may vary a single field. When the text ends early, the remaining fields
        // keep the defaults of SMapEntry.
        if (lines.Next(field)) entry.label = field;
        if (lines.Next(field)) entry.layout = LayoutForKeyCount(std::atoi(field.c_str()));
        if (lines.Next(field)) entry.user_area = std::atoi(field.c_str());
        const bool button = entry.label != NO_BUTTON;
        if (open) {
            // Adds 1 for a visible entry and 0 for a "nobutton" one, whereas entry_count takes in
            // both because it has to span the whole run.
            open->buttons += button;
            ++open->entry_count;
        } else {
            maps.uncategorised_buttons += button;
        }
        maps.entries.push_back(std::move(entry));
    }
    AppendBlankCategory(maps);
    return maps;
}

void ReadMapsDef() {
    // Emptied before reading, so a failed read leaves an empty list and not the maps of an earlier
    // read.
    vocabulary_maps = SVocabularyMaps{};
    std::string text;
    if (!plat::ReadWholeFile("Maps.def", text, MAX_MAPS_DEF_BYTES)) {
        // The list of vocabulary maps came with the program: a fresh copy takes the place of one that cannot
        // be read, and the user hears of it once.
        std::string message;
        const bool restored = plat::RestoreBuiltInFile("Maps.def", plat::GetLastFileError(), &message);
        plat::ShowMessageBox(message, "Maps.def", plat::MB_OK | plat::MB_ICONEXCLAMATION);
        if (!restored || !plat::ReadWholeFile("Maps.def", text, MAX_MAPS_DEF_BYTES)) return;
    }
    vocabulary_maps = ParseMapsDef(text);
}

void InitVocabularyMaps() {
    ReadMapsDef();
}

void FreeVocabularyMaps() {
    vocabulary_maps = SVocabularyMaps{};
}

// ---- Area names ----

void GetAreaName(int area, char* buf) {
    // buf must have room for AREA_NAME_LEN + 1 characters. The current area's name comes from
    // memory, where it may be newer than the one on disk; other areas are read from their files,
    // and an empty result becomes the default text with the area's number.
    ZEPH_ASSERT(area > 0 && area <= NUM_USER_AREAS);
    if (area == global_settings.Area && area_name[0] != 0) {
        std::snprintf(buf, AREA_NAME_LEN + 1, "%s", area_name);
        return;
    }
    ReadAreaName(area, buf);
    if (buf[0] == 0) std::snprintf(buf, AREA_NAME_LEN + 1, TXT[TXT_AREA_452], area);
}

std::string CurrentAreaName() {
    char name[AREA_NAME_LEN + 1] = "";
    GetAreaName(global_settings.Area, name);
    return name;
}

// A null name gives the area its default name. For the current area the copy in memory changes
// first and stays changed even when writing fails; the user is then told the reason and 0 is
// returned.
int SetAreaName(int area, const char* name) {
    char text[AREA_NAME_LEN + 1];
    if (name == nullptr) {
        std::snprintf(text, sizeof text, TXT[TXT_AREA_452], area);
    } else {
        ZEPH_ASSERT(std::strlen(name) <= AREA_NAME_LEN);
        std::snprintf(text, sizeof text, "%s", name);
    }
    if (area == global_settings.Area) std::memcpy(area_name, text, sizeof text);
    std::string reason;
    if (WriteAreaName(area, text, &reason) == 1) return 1;
    DeviceMessageBox(MSGBOX_OK, ("The area name could not be saved.\n" + reason).c_str());
    return 0;
}

// The area chooser: a wide cell per area, three to a row, each with the area's number in its corner.
namespace {

constexpr int AREA_CELLS_PER_ROW = 3;
constexpr int AREA_CELL_COLUMNS = 3;
constexpr int AREA_NUMBER_INSET_PX = 12;
// Carries the answer out of the menu callbacks: ChooseUserArea sets it to 0, a cell stores its
// area number, and ChooseUserArea returns it once RunMenu is done.
int chosen_area = 0;

// Undoes the cell code made by AreaCell: the high four bits are the row, the low four the column,
// and a cell is three columns wide. Key 0x13 is row 1, column 3, so 1 * 3 + 3 / 3 + 1 gives area
// 5.
int AreaOfCell(int key) {
    return (key >> 4) * AREA_CELLS_PER_ROW + (key & 0x0F) / AREA_CELL_COLUMNS + 1;
}

// Serves both drawing and choosing. Any action other than MENU_DRAW counts as a choice and clears
// in_menu; drawing shows the name, marks the current area and puts the number near the right edge
// of the cell face.
void OnAreaCell(int action, int key) {
    const int area = AreaOfCell(key);
    if (action != MENU_DRAW) {
        chosen_area = area;
        in_menu = 0;
        return;
    }
    char name[AREA_NAME_LEN + 1];
    GetAreaName(area, name);
    std::string text = name;
    if (area == global_settings.Area) text += TXT[TXT_CURRENT_AREA];  // "\n(Current Area)"
    DrawKeyText(key, WIDE, text.c_str(), 1, MESSAGE_WINDOW_WHITE, 0);
    int x = 0, y = 0;
    GetCellPosition(key, WIDE, &x, &y);
    const SRect16& face = screen_layout[WIDE].face;
    DrawSmallTextAt(x + face.x + face.width - AREA_NUMBER_INSET_PX, y + face.y + 2, plat::BLACK,
                    MESSAGE_WINDOW_WHITE, std::to_string(area).c_str(), 0, 0);
}

void OnAreaCancel(int action, int) {
    if (action == MENU_DRAW) return;
    chosen_area = 0;
    in_menu = 0;
}

// Turns an area number into its menu cell. Area 5 has index 4: row 4 / 3 = 1 and column (4 % 3) *
// 3 = 3, packed as 0x13. AreaOfCell must be changed along with this formula.
constexpr MenuItem AreaCell(int area) {
    const int index = area - 1;
    return {OnAreaCell,
            -1,
            1,
            uint8_t((index / AREA_CELLS_PER_ROW) << 4 | (index % AREA_CELLS_PER_ROW) * AREA_CELL_COLUMNS),
            WIDE,
            0,
            0,
            0,
            0,
            0,
            0};
}

const MenuItem area_rows[] = {
    {OnAreaCancel, -1, 1, 0x48, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0},
    AreaCell(1),
    AreaCell(2),
    AreaCell(3),
    AreaCell(4),
    AreaCell(5),
    AreaCell(6),
};
// Stops the build when the number of areas changes and the rows above are not adapted to it.
static_assert(std::size(area_rows) == AREA_CHOICE_FIRST_AREA + NUM_USER_AREAS);
const MenuHeader area_menu{MENU_ID_AREA_CHOICE, area_rows};

}  // namespace

// Returns the chosen area's number, or 0 when the user cancels.
int ChooseUserArea(const char* prompt) {
    ZEPH_ASSERT(std::strlen(TXT[TXT_CURRENT_AREA]) < AREA_NAME_LEN);
    chosen_area = 0;
    RunMenu(&area_menu, int(std::size(area_rows)), prompt, 1, 1, 0);
    return chosen_area;
}

// ---- Switching ----

namespace {

void ClearUserAreaImage() {
    for (int area : {ACT_AREA, PAGE_AREA, SPELL_AREA, ORV_AREA})
        ClearArea(area);
    ResetItArea(0);
}

// A user area that has never been used: default settings, a fresh key table, the default shared areas.
void StartFreshUserArea(int area) {
    // The defaults and shared areas go into memory first; everything is then marked modified so
    // that the save at the end covers the whole new area and not just the parts that changed.
    ResetSettingsToDefaults(0);
    ResetKeyTable();
    LoadDefaultIrArea();
    LoadDefaultDictArea();
    LoadDefaultPredictionDict();
    std::snprintf(area_name, sizeof area_name, TXT[TXT_AREA_452], area);
    area_name_dirty = 1;
    MarkAllAreasModified(0);
    SaveDatabase(1, 0, 0, 0);
}

void GoToAreaPage() {
    LoadPageNames();
    // Falls back to the spelling page when no current page is set; when neither is above 0 the
    // page is left alone.
    const int page = status.CrntPage != 0 ? int(status.CrntPage) : int(status.SpellPage);
    if (page > 0) GoToPage(page, 1);
}

// Loads the current area's files into the emptied image.
void LoadCurrentAreaFiles() {
    // Works on whatever global_settings.Area names, so the area number must be set before the
    // call. What the image held is lost, and callers that need it must have saved it first.
    const int area = global_settings.Area;
    ClearUserAreaImage();
    if (LoadUserAreaFiles(nullptr, 0)) {
        LoadPredictionDict(nullptr);
    } else {
        StartFreshUserArea(area);
    }
    GoToAreaPage();
}

}  // namespace

void ResetOutMethod() {
    status.OutMethod.SetClamped(0);
    comm_port.SetBaudRate(SerialOutputBaud(status.BaudRate));
}

// Brings screen, editors, voice and activity table in line with the settings just loaded, so it
// must run after the area's data is in memory. A nonzero bResetOutput also sets the output method
// and the serial speed back.
void RefreshAfterAreaChange(int bResetOutput) {
    StopScanningOnScreen();
    RebuildActivityTable();
    if (bResetOutput) ResetOutMethod();
    ResetSequence(0, 0, 0);
    UpdateUserKeyMenuTexts(0);
    ReapplyVoiceSettings();
    FocusEditor(status.WhichEdit);
    RedrawDeviceScreen();
}

// Leaves the current area and makes another current; 0 means that the switch did not take place.
// bReset closes the document window and resets the output, bBusyBox shows a wait box. Naming the
// area that is already current saves it and reads it back.
int LoadUserArea(int area, int bReset, int bBusyBox) {
    if (!ZEPH_ASSERT(area > 0 && area <= NUM_USER_AREAS)) return 0;
    if (bReset) CloseDocumentWindow();
    // Held outside the if so that the box stays up until the function returns by any path.
    std::optional<ProgressPopup> busy;
    if (bBusyBox) busy.emplace(TXT_PLEASE_WAIT, 0, PROGRESS_PLAIN, nullptr);
    StopScanningOnScreen();
    // Must come before the area number changes, because notebook paths are built from the current
    // area and the text would otherwise go to the new area's folder.
    SaveOrClearNotebook();
    if (SaveDatabase(0, 0, 0, 0) != 1) return 0;  // the area being left stays current
    // Set between saving and loading: the save still has to write to the old area, and
    // LoadCurrentAreaFiles picks the new one by this number.
    global_settings.Area.SetClamped(area);
    LoadCurrentAreaFiles();
    global_settings.Write(0);
    InitEditors(0);
    RefreshAfterAreaChange(bReset);
    return 1;
}

int SwitchUserArea(int area) {
    if (area < 1 || area > NUM_USER_AREAS) {
        ErrorBeep(0);
        return 0;
    }
    if (!LoadUserArea(area, 1, 1)) return 0;
    if (!bIsCommMode()) ResetPredictionDict(0);
    SetWindowTitle();
    global_settings.Write(0);
    return 1;
}

// Compares names without regard to case and takes the lowest-numbered match. Areas without a name
// of their own can be reached by their default text, as GetAreaName supplies it.
int SwitchUserAreaByName(const char* name) {
    for (int area = 1; area <= NUM_USER_AREAS; ++area) {
        char text[AREA_NAME_LEN + 1];
        GetAreaName(area, text);
        if (bEqualNoCase(text, name)) return SwitchUserArea(area);
    }
    ErrorBeep(0);
    return 0;
}

// ---- Loading overlays ----

int ConfirmVocabularyLoad(const char* question) {
    if (DeviceMessageBox(MSGBOX_YES_NO, question) != MSGBOX_YES) return 0;
    if (test_mode == RANDOM_KEYS_TEST || plat::FileExists("DontConfirmLoad")) return 1;
    char name[AREA_NAME_LEN + 1];
    GetAreaName(target_area > 0 ? target_area : int(global_settings.Area), name);
    char prompt[MAX_MSGBOX_LEN];
    std::snprintf(prompt, sizeof prompt, TXT[TXT_TO_REPLACE_TYPE_THEN], name,
                  TXT[TXT_REPLACE]);  // "To replace %s, type ..."
    for (;;) {
        char answer[MAX_REPLACE_ANSWER + 1] = "";
        int length = 0;
        if (!PromptForText(MAX_REPLACE_ANSWER, answer, &length, FN_PROMPT_OK, prompt)) return 0;
        if (bEqualNoCase(answer, TXT[TXT_REPLACE])) return 1;
        ErrorBeep(0);
    }
}

namespace {

// Settings that RestoreKeptSettings leaves as the new vocabulary set them. The names are compared
// exactly, case included, so an entry that does not match a member's name has no effect and that
// setting gets its old value back.
constexpr const char* SETTINGS_FROM_VOCABULARY[] = {"StoreQwertySpell",
                                                    "CrntActivity",
                                                    "GetActivity",
                                                    "SpellPage",
                                                    "StoreSpellPage",
                                                    "QwertySpell",
                                                    "WpActive",
                                                    "ActTemplate",
                                                    "PageTemplate",
                                                    "LowerCase",
                                                    "FirstWords",
                                                    "ExtSelArea",
                                                    "Udk1",
                                                    "Udk2",
                                                    "Udk3",
                                                    "WpBkColor",
                                                    "WpTxtColor",
                                                    "ActBgColor",
                                                    "NoIconTutor",
                                                    "ITManualUpd",
                                                    "IconTutor",
                                                    "ShowEmbellished",
                                                    "CoreDynamicPhrases",
                                                    "DoMidSeqCats",
                                                    "DoFirstCats"};

bool bTakenFromVocabulary(const char* name) {
    for (const char* taken : SETTINGS_FROM_VOCABULARY)
        if (std::strcmp(taken, name) == 0) return true;
    return false;
}

// The kept settings come back, except those a vocabulary brings with it.
void RestoreKeptSettings(const CSettings& kept) {
    for (int i = 0; i < CSettings::MEMBER_COUNT; ++i) {
        if (!bTakenFromVocabulary(status.Member(i).Name())) status.Member(i).CopyValue(kept.Member(i));
    }
}

std::string ReplaceQuestion(int area) {
    char name[AREA_NAME_LEN + 1];
    GetAreaName(area, name);
    char text[MAX_MSGBOX_LEN];
    std::snprintf(text, sizeof text, TXT[TXT_LOADING_A_DIFFERENT_OVERLAY], area,
                  name);  // "Loading a different overlay will erase ..."
    return text;
}

// Erases the current area's vocabulary and puts the new one in its place, in memory.
bool PutVocabularyInPlace(const char* folder, int layout, int bKeepSettings) {
    EraseVocabulary(0);
    status.Locations.SetClamped(layout);
    if (folder[0] != 0) {
        CSettings kept;
        kept.CopyFrom(status);
        if (!LoadUserAreaFiles(folder, 0)) return false;
        if (!bKeepSettings) RestoreKeptSettings(kept);
        // Set once more because loading the folder may have brought in a different layout; the
        // layout asked for wins.
        status.Locations.SetClamped(layout);
        return true;
    }
    if (bKeepSettings) ResetSettingsToDefaults(0);
    status.Locations.SetClamped(layout);
    ResetKeyTable();
    std::snprintf(area_name, sizeof area_name, TXT[TXT_AREA_452], int(global_settings.Area));
    area_name_dirty = 1;
    status.GetActivity.SetClamped(1);
    return true;
}

// Replaces the target area's vocabulary. On any failure the area's files are read back, so the area
// keeps its old vocabulary.
int ReplaceAreaVocabulary(const char* folder, int layout, int bKeepSettings, int bConfirm) {
    const int target = target_area > 0 ? target_area : int(global_settings.Area);
    if (bConfirm && !ConfirmVocabularyLoad(ReplaceQuestion(target).c_str())) return 0;
    ProgressPopup busy(TXT_PLEASE_WAIT, 0, PROGRESS_PLAIN, nullptr);
    const int previous = global_settings.Area;
    if (target != previous && !LoadUserArea(target, 0, 0)) return 0;
    StopScanningOnScreen();
    // Brings the files up to date before anything is erased. They are the copy that
    // LoadCurrentAreaFiles reads back after a failure, so without this save recent changes would
    // be lost along with the failed load.
    if (SaveDatabase(0, 0, 0, 0) != 1) return 0;
    int loaded = PutVocabularyInPlace(folder, layout, bKeepSettings);
    if (loaded) {
        GoToAreaPage();
        // The new vocabulary came from another folder or from defaults, so the area's own files do
        // not hold it yet; marking it all modified makes the save below cover it.
        MarkAllAreasModified(1);
        area_name_dirty = 1;
        loaded = SaveDatabase(1, 0, 1, 0);
    } else {
        DeviceMessageBox(MSGBOX_OK, "The overlay could not be loaded.");
    }
    if (!loaded) LoadCurrentAreaFiles();
    if (target != previous) LoadUserArea(previous, 0, 0);
    ResetPredictionDict(0);
    InitEditors(0);
    RefreshAfterAreaChange(1);
    SetWindowTitle();
    status.VocabMasking.SetClamped(0);
    return loaded;
}

// A memory image as the overlay: "v350 6 ..." holds every user area, and then the reference's last
// character names the area to show afterwards; any other image replaces the target area.
int LoadMemoryImageOverlay(const char* reference, int bConfirm) {
    std::string head;
    if (!plat::ReadWholeFile(reference, head)) {
        TellMapNotLoaded(reference, plat::GetLastFileError());
        return 0;
    }
    head.resize(std::min(head.size(), size_t(10)));
    const size_t blank = head.find(' ');
    // Looks at the character after the first blank. In "v350 6 ..." the blank is at index 4 and
    // index 5 holds '6', so the image covers all areas; with no blank in the first ten characters
    // it counts as a single area.
    const bool all_areas = blank != std::string::npos && blank + 1 < head.size() && head[blank + 1] == '6';
    const int target = target_area > 0 ? target_area : int(global_settings.Area);
    if (bConfirm && !ConfirmVocabularyLoad(all_areas ? TXT[TXT_LOADING_THIS_VOCABULARY_WILL]
                                                     : ReplaceQuestion(target).c_str()))
        return 0;
    const int previous = global_settings.Area;
    if (!all_areas && target != previous && !LoadUserArea(target, 0, 0)) return 0;
    const int loaded = LoadMapImage(reference, all_areas ? 1 : 0);
    // A reference ending in "3" gives 3; a last character that is no digit falls outside the range
    // tested below and no area is switched to. The reference cannot be empty here, as
    // LoadVocabulary found a backslash in it.
    const int shown = reference[std::strlen(reference) - 1] - '0';
    if (all_areas && shown >= 1 && shown <= 5 && shown != int(global_settings.Area))
        LoadUserArea(shown, 1, 0);
    SetWindowTitle();
    if (!all_areas && target != previous) LoadUserArea(previous, 1, 0);
    RestartInactivityTimer();
    return loaded;
}

}  // namespace

int LoadVocabulary(const char* reference, int layout, int bKeepSettings, int bConfirm) {
    if (bConfirm && target_area == 0) target_area = global_settings.Area;
    if (std::strchr(reference, '\\') != nullptr) {
        const int loaded = LoadMemoryImageOverlay(reference, bConfirm);
        target_area = 0;
        return loaded;
    }
    const int loaded = ReplaceAreaVocabulary(reference, layout, bKeepSettings, bConfirm);
    target_area = 0;
    return loaded;
}

// Trailing full stops and line ends are cut from the reason because the sentence adds its own:
// "Access denied.\n" becomes "Access denied" and is then closed with one full stop.
void TellMapNotLoaded(const char* reference, const std::string& why) {
    std::string reason = why;
    while (!reason.empty() && (reason.back() == '.' || reason.back() == '\n'))
        reason.pop_back();
    const std::string text = std::string("The vocabulary ") + reference +
                             " named in Maps.def could not be loaded: " + reason +
                             ".\nThe user area was left as it was.";
    plat::ShowMessageBox(text, "Maps.def", plat::MB_OK | plat::MB_ICONEXCLAMATION);
}

// Loads the first map whose reference matches, regardless of case, into the current area, whatever
// target_area held before. Returns 0 when it was loaded, and 1 when it was not found, declined or
// failed.
int LoadMapByName(const char* reference, int bConfirm) {
    for (const SMapEntry& entry : vocabulary_maps.entries) {
        if (!bEqualNoCase(entry.reference, reference)) continue;
        target_area = global_settings.Area;
        return LoadVocabulary(entry.reference.c_str(), entry.layout, 0, bConfirm) ? 0 : 1;
    }
    ErrorBeep(0);
    return 1;
}

// Fills the areas from the maps that name one, without asking. Entries with an area outside the
// valid range are passed over; when two name the same area, the later one replaces the earlier.
// The start area is made current at the end.
void LoadAllMapVocabularies() {
    for (const SMapEntry& entry : vocabulary_maps.entries) {
        if (entry.user_area < 1 || entry.user_area > NUM_USER_AREAS) continue;
        if (!LoadUserArea(entry.user_area, 0, 0)) continue;
        target_area = entry.user_area;
        LoadVocabulary(entry.reference.c_str(), entry.layout, 0, 0);
    }
    LoadUserArea(vocabulary_maps.start_area, 0, 0);
    SetWindowTitle();
}

namespace {

struct SMapChoice {
    std::vector<std::string> names;
    // One number tells three kinds apart: 0 and up is a map entry, 1000 and up a category, below 0
    // a blank layout. The three vectors run in step, so a row index from the list box is valid in
    // each.
    std::vector<int> entries;  // entry index, or -1 - blank layout index, or the category as 1000 + index
    std::vector<bool> categories;
};

// Map entry indexes have to stay below this base, or they would be taken for categories.
constexpr int CATEGORY_BASE = 1000;

// Lists the categories first and then the maps outside any category. Maps within a category are
// left out here, as CategoryChoice offers them.
SMapChoice TopLevelChoice(int bWithBlankLayouts) {
    SMapChoice choice;
    for (size_t i = 0; i < vocabulary_maps.categories.size(); ++i) {
        const SMapCategory& category = vocabulary_maps.categories[i];
        if (category.name == BLANK_CATEGORY_NAME && !bWithBlankLayouts) continue;
        choice.names.push_back(category.name);
        choice.entries.push_back(CATEGORY_BASE + int(i));
    }
    for (size_t i = 0; i < vocabulary_maps.entries.size(); ++i) {
        const SMapEntry& entry = vocabulary_maps.entries[i];
        if (entry.in_category || entry.label == NO_BUTTON) continue;
        choice.names.push_back(entry.label);
        choice.entries.push_back(int(i));
    }
    for (const int entry : choice.entries)
        choice.categories.push_back(entry >= CATEGORY_BASE);
    return choice;
}

SMapChoice CategoryChoice(int index) {
    SMapChoice choice;
    const SMapCategory& category = vocabulary_maps.categories[size_t(index)];
    if (category.name == BLANK_CATEGORY_NAME) {
        for (int i = 0; i < BLANK_LAYOUT_COUNT; ++i) {
            choice.names.push_back(TXT[BLANK_LAYOUT_LABELS[i]]);
            // Starts at -1 and not 0, since 0 is already the first map entry; index 2 becomes -3.
            choice.entries.push_back(-1 - i);
        }
    } else {
        for (int i = category.first_entry; i < category.first_entry + category.entry_count; ++i) {
            const SMapEntry& entry = vocabulary_maps.entries[size_t(i)];
            if (entry.label == NO_BUTTON) continue;
            choice.names.push_back(entry.label);
            choice.entries.push_back(i);
        }
    }
    // A submenu has at most one page of entries.
    if (choice.names.size() > size_t(OVERLAY_LIST_CELLS)) {
        choice.names.resize(size_t(OVERLAY_LIST_CELLS));
        choice.entries.resize(size_t(OVERLAY_LIST_CELLS));
    }
    choice.categories.assign(choice.names.size(), false);
    return choice;
}

}  // namespace

// Runs one list, and a second when a category was picked. Returns 0 when either is cancelled, with
// the outputs untouched. A blank layout gives an empty reference, which LoadVocabulary takes as
// the order for a blank area.
int ChooseVocabularyMap(std::string* reference, int* layout, int bWithBlankLayouts) {
    const char* prompt = TXT[bWithBlankLayouts ? TXT_REPLACE_WITH : TXT_SELECT_THE_OVERLAY_YOU];
    SMapChoice choice = TopLevelChoice(bWithBlankLayouts);
    int chosen = ChooseOverlayListEntry(prompt, choice.names, choice.categories);
    if (chosen < 0) return 0;
    int entry = choice.entries[size_t(chosen)];
    if (entry >= CATEGORY_BASE) {
        choice = CategoryChoice(entry - CATEGORY_BASE);
        chosen = ChooseOverlayListEntry(TXT[TXT_REPLACE_WITH], choice.names, choice.categories);
        if (chosen < 0) return 0;
        entry = choice.entries[size_t(chosen)];
    }
    if (entry < 0) {
        // The inverse of the coding in CategoryChoice: for the 45-key layout entry is -3, -1 -
        // (-3) is 2, and BLANK_LAYOUTS[2] is layout 1.
        reference->clear();
        *layout = BLANK_LAYOUTS[-1 - entry];
        return 1;
    }
    *reference = vocabulary_maps.entries[size_t(entry)].reference;
    *layout = vocabulary_maps.entries[size_t(entry)].layout;
    return 1;
}

namespace {

int RunOverlayFunction(int code, int bExecute) {
    // With bExecute 0 the code is accepted with 1 and nothing is run.
    if (!bExecute) return 1;
    switch (code) {
        case FN_SWITCH_USER_AREA:
            // The cast keeps the argument byte from being read as a negative number;
            // SwitchUserArea itself refuses values outside the valid range with a beep.
            return SwitchUserArea(static_cast<uint8_t>(fn_par[0]));
        case FN_SWITCH_USER_AREA_BY_NAME:
            return SwitchUserAreaByName(fn_str);
        case FN_LOAD_MAP:
            return LoadMapByName(fn_str, 1);
        default:
            return 0;
    }
}

// SWITCH-USER-AREA's parameter: the area's number as the argument byte.
int ChooseAreaParameter(int code, std::string* item) {
    const int area =
        ChooseUserArea(TXT[TXT_SELECT_THE_USER_AREA_TO_SWITCH]);  // "Select the User Area to Switch to."
    if (area <= 0) return 0;
    *item = ByteArgumentItem(code, area);
    return 1;
}

// LOAD-MAP's parameter: the overlay's reference as the text argument.
int ChooseMapParameter(int code, std::string* item) {
    std::string reference;
    int layout = 0;
    // Blank layouts are not offered, because the item stores nothing but the reference and a blank
    // layout has an empty one. The layout is dropped for the same reason: LoadMapByName finds it
    // again in the map list when the function runs.
    if (!ChooseVocabularyMap(&reference, &layout, 0)) return 0;
    *item = TextArgumentItem(code, reference.c_str());
    return 1;
}

}  // namespace

// FN_SWITCH_USER_AREA_BY_NAME gets a handler but no chooser here; the other two codes get both.
void RegisterOverlayFunctions() {
    for (const int code : {FN_SWITCH_USER_AREA, FN_SWITCH_USER_AREA_BY_NAME, FN_LOAD_MAP})
        RegisterFunctionHandler(code, RunOverlayFunction);
    RegisterParameterChooser(FN_SWITCH_USER_AREA, ChooseAreaParameter);
    RegisterParameterChooser(FN_LOAD_MAP, ChooseMapParameter);
}
