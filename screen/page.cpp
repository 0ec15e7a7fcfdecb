// Pages of keys: records, names, going to pages, pagelets, temporary pages and drawing the keys.
#include "screen/page.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "base/Settings.h"
#include "base/buffer.h"
#include "base/crt.h"
#include "base/io.h"
#include "base/msgtext.h"
#include "base/txt.h"
#include "base/upcalls.h"
#include "platform/gdi.h"
#include "runtime/globals.h"
#include "runtime/io_screen.h"
#include "runtime/keyqueue.h"
#include "screen/activity.h"
#include "screen/dispfunc.h"
#include "screen/display.h"
#include "screen/fonts.h"
#include "screen/keydraw.h"
#include "screen/keygrid.h"
#include "screen/keytable.h"
#include "screen/msgbox.h"
#include "screen/prompt.h"
#include "screen/scanframe.h"
#include "screen/store.h"
#include "speech/Digspch.h"
#include "vocab/datalog.h"
#include "vocab/dbase.h"
#include "vocab/iconpred.h"
#include "vocab/masking.h"
#include "vocab/orvndl.h"

// Stores pages of keys as records in PAGE_AREA and puts them on the screen. One record holds a
// page's layout byte with its name as the label, further records hold its scene and its hidden-key
// masks, and a key with contents has a record under its page number and location. GoToPage chooses
// between the spelling keyboard and a key grid; for a grid, LoadPage sets page_locations,
// status.CrntPage and the scene together before anything is drawn. DrawPageKeys then works from
// that state, laying a temporary page (pagelet) over the current one. The globals below carry this
// state between calls.
int on_page = 0;
// A copy of the page names held in the database, so that titles and name searches need no reads.
// LoadPageNames fills it; WritePageRecord and the delete functions must keep it in step. An empty
// string means no page or no name.
char page_names[MAX_PAGES][PAGE_NAME_LEN + 1];
int page_locations = 0;
// The page ReturnToPreviousPage goes to; 0 sends it to EnterCommMode instead.
int prev_page = 0;
// The pagelet laid over the current page, 0 for none.
int temp_page = 0;
int temp_page_arg = 0;
// Set when a pagelet is laid, so that the first UpdatePageReturn after it leaves the pagelet in
// place and the second removes it.
int pagelet_fresh = 0;
// These three work together in UpdatePageReturn: the page asked for, the page seen at the last
// update, and the page to go back to. -1 means none; 0 is a real value and leads to EnterCommMode.
int return_page = -1;
int return_seen = -1;
int return_target = -1;
int show_hidden_pages = 0;

namespace {

constexpr plat::COLORREF HIDDEN_KEY_GREY = 0xDDDDDD;
constexpr const char* HIDDEN_PAGE_PREFIX = "ZZ!";
// Toolbox keys that open a settings menu are drawn with the menu mark.
constexpr int TOOLBOX_MENU_CODES[] = {72, 24, 11, 5, 7, 10, 25};
int page_title_draws = 0;

// The key layout a stored Locations byte gives: 6 reads as 5, and a value that names no page grid (a
// damaged record) as the 5 x 9 grid the key-grid table gives every other value.
int GridLayoutOf(int stored) {
    if (stored == 6) return 5;
    return stored == 2 || stored == 3 || stored == 4 || stored == 5 || stored == 7 ? stored : 1;
}

bool bIsValidPage(int page) {
    return page >= 0 && page < MAX_PAGES;
}

struct SPageKey {
    char bytes[4];
    int length;
};

// Builds the key of a page-level record: the kind byte, then the page number low byte first. The
// length travels with the bytes because a page byte may be zero, so the key cannot be treated as a
// C string.
SPageKey PageRecordKey(uint8_t kind, int page) {
    return SPageKey{{char(kind), char(PageLo(page)), char(PageHi(page)), 0}, 3};
}

// Builds the key of a key record: the page number low byte first, then the location. All keys of a
// page therefore share a two-byte prefix, which DeletePageRecords relies on.
SPageKey KeyRecordKey(int page, int location) {
    return SPageKey{{char(PageLo(page)), char(PageHi(page)), char(location), 0}, 3};
}

// A page name of at most PAGE_NAME_LEN bytes; "" for none.
void CopyPageName(char* into, const char* name) {
    CopyBoundedText(into, name ? name : "", PAGE_NAME_LEN);
}

bool bIsHiddenName(const char* name) {
    // The prefix is compared with case. show_hidden_pages lifts the hiding for every name.
    return !show_hidden_pages && std::strncmp(name, HIDDEN_PAGE_PREFIX, 3) == 0;
}

void ReadHiddenMasks(int page, uint16_t (&masks)[7]) {
    // Cleared first, so a page without a mask record has no hidden keys. The record holds two
    // bytes a row, low byte first, and a set bit hides the key in that column: location 0x23 is
    // bit 3 of row 2, found in byte 4.
    std::fill(std::begin(masks), std::end(masks), uint16_t(0));
    const SPageKey key = PageRecordKey(HIDDEN_KEYS_KIND, page);
    char* data = nullptr;
    const int length = FetchDbRecord(PAGE_AREA, key.bytes, key.length, &data, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr);
    // A short record from outside shows the keys it does not name.
    for (int row = 0; row < 7 && 2 * row + 1 < length; ++row)
        masks[row] = uint16_t(uint8_t(data[2 * row]) | uint8_t(data[2 * row + 1]) << 8);
    if (data) FreeBuffer(&data);
}

int WriteHiddenMasks(int page, const uint16_t (&masks)[7]) {
    char data[HIDDEN_KEYS_BYTES];
    for (int row = 0; row < 7; ++row) {
        data[2 * row] = char(masks[row] & 0xFF);
        data[2 * row + 1] = char(masks[row] >> 8);
    }
    const SPageKey key = PageRecordKey(HIDDEN_KEYS_KIND, page);
    // The record is replaced as a whole: the old one is deleted, then all seven rows are stored.
    DeleteDbRecord(PAGE_AREA, key.bytes, key.length);
    return StoreDbRecord(PAGE_AREA, key.bytes, key.length, data, HIDDEN_KEYS_BYTES, nullptr, nullptr, 0,
                         DB_NO_COLOR, nullptr, nullptr, 0);
}

bool bMaskBit(const uint16_t (&masks)[7], int location) {
    // Location 0x23 gives row 2 and column 3. The mask has seven rows while a location can name
    // sixteen, so a row of 7 or more counts as not hidden instead of reading past the array.
    const int row = location >> 4;
    const int column = location & 15;
    return row < 7 && column < 16 && (masks[row] >> column & 1) != 0;
}

// Expects LoadPage to have succeeded, since the drawing that follows depends on page_locations.
// The closing RestoreScanHighlight is the counterpart of SaveScanHighlight in GoToPage.
void ShowPageScreen(int page) {
    // The key pressed to get here belonged to the screen before: its release must not paint it back.
    StopKeyAnimation();
    key_image_pressed = 0;
    ClearScreenAreas(0);
    FlushKeyQueue();
    ResetIconPrediction(0);
    ResumeScanningOnScreen();
    RestoreScanHighlight();
    // The toolbox and the pages below it have no title: the name of the page shown before goes.
    DrawPageTitle(page > TOOLBOX_PAGE ? page : -1);
}

void ShowQwertyScreen() {
    // As for a page: the key pressed to get here must not paint itself back over the keyboard.
    StopKeyAnimation();
    key_image_pressed = 0;
    // Must come before CrntPage is set to SPELL_PAGE below, or the way back would lead to the
    // keyboard itself. In communication mode 0 is kept, so that returning goes through
    // EnterCommMode.
    prev_page = bIsCommMode() ? 0 : int(status.CrntPage);
    act_row_drawn = 0;
    status.SpCom.SetClamped(0);
    status.CrntPage.SetClamped(SPELL_PAGE);
    qwerty_shown = 1;
    on_page = 1;
    DrawSpellingKeyboard();
    FlushKeyQueue();
    RestartScanningOnScreen();
    RestoreScanHighlight();
}

// One key of the grid: which page's entry it shows and how.
struct SKeySource {
    int page;
    bool hidden;
};

KeyDef MakePageKeyDef(int page, int location, bool bHasRecord, const char* iconName, const char* label,
                      int colour, int fontDef) {
    KeyDef key;
    key.row = location >> 4;
    key.column = location & 15;
    // The layout is that of the page on the screen, even for a key taken from a pagelet, because
    // the pagelet's keys fill the grid already shown.
    key.type = page_locations;
    // A key without a record is marked empty here; DrawOnePageKey then decides how an empty key
    // looks.
    key.kind = bHasRecord ? KEY_WITH_CONTENTS : KEY_EMPTY;
    // A key without a colour of its own gets a white face.
    key.colour = colour == DB_NO_COLOR ? 0xFFFFFFu : uint32_t(colour);
    key.font = fontDef & 0xFF;
    std::snprintf(key.iconName, sizeof key.iconName, "%s", iconName);
    std::snprintf(key.label, sizeof key.label, "%s", label);
    (void)page;
    return key;
}

bool bIsToolboxMenuKey(const char* message, int length) {
    // Only a message of exactly one function mark and one code counts; a longer message that
    // merely starts with a menu function gets no mark.
    return length == 2 && uint8_t(message[0]) == FUNC_MARK &&
           std::find(std::begin(TOOLBOX_MENU_CODES), std::end(TOOLBOX_MENU_CODES), uint8_t(message[1])) !=
               std::end(TOOLBOX_MENU_CODES);
}

// How an empty key is drawn: in the Hide/Show view dimmed when hidden and a blank face when shown; elsewhere
// as the icon prediction mode says, except that the hidden mode dims it (an empty page key still shows
// where it is).
int EmptyKeyMark(bool hidden, bool bMarkHidden) {
    if (bMarkHidden) return hidden ? PREDICT_DIMMED : PREDICT_BLANK;
    return status.IconPred == PREDICT_HIDDEN ? PREDICT_DIMMED : int(status.IconPred);
}

void DrawOnePageKey(const SKeySource& source, int location, int bEditing, int bMarkHidden,
                    plat::CDeviceContext* hdc) {
    char* message = nullptr;
    char iconName[DB_ICON_NAME_LEN + 1] = "";
    char label[DB_LABEL_LEN + 1] = "";
    int colour = DB_NO_COLOR;
    int fontDef = 0;
    const int length =
        ReadPageKey(source.page, location, &message, iconName, label, nullptr, &colour, &fontDef, nullptr);
    // Length 0 still counts as content: WritePageKey stores such a record for a key that has only
    // a recording. A negative length means there is no record.
    const bool content = length >= 0;
    // Set before the early return below, so a key covered by the scene still has its entry for
    // prediction.
    pred_keys[location] = content ? PRED_TEXT_KEY : 0;
    // Skips drawing a key that lies under a scene without transparency. A key from a pagelet fails
    // the page comparison and is drawn even there.
    if (visual_scene.bIsActive() && visual_scene.GetTransparency() <= 0 &&
        visual_scene.bCoversKey(location) && source.page == status.CrntPage) {
        if (message) FreeBuffer(&message);
        return;
    }
    KeyDef key = MakePageKeyDef(source.page, location, content, iconName, label, colour, fontDef);
    if (!content) key.prediction = EmptyKeyMark(source.hidden, bEditing && bMarkHidden);
    // A masked key is made to look like an empty blank one although its record exists, and
    // pred_keys2 notes that it was masked. This overrides the mark chosen for empty keys just
    // above.
    if (bIsKeyMasked(location, bEditing, 0, bMarkHidden)) {
        key.prediction = PREDICT_BLANK;
        key.kind = KEY_EMPTY;
        pred_keys2[location] = 1;
    }
    // Worked out before the message is freed, because it reads the message bytes. The content test
    // comes first, so a key without a record is not examined.
    const int menu_mark = status.CrntPage == TOOLBOX_PAGE && content && bIsToolboxMenuKey(message, length);
    if (message) FreeBuffer(&message);
    DrawKey(&key, menu_mark, hdc, 0);
    // DrawKey dims only empty keys: a hidden key with content gets its mark here.
    if (bEditing && bMarkHidden && content && source.hidden) DimKeyAtLocation(location, key.type, hdc);
}

void FillHiddenCell(int location, plat::CDeviceContext* hdc) {
    // A hidden cell offers nothing to predict, so an entry left by an earlier drawing must go.
    pred_keys[location] = 0;
    int x = 0;
    int y = 0;
    GetCellPosition(location, page_locations, &x, &y);
    const SKeyGeometry& cell = screen_layout[page_locations];
    // FillScreenRect takes the last pixel, not the one after it: a cell 60 pixels wide at x 100 is
    // filled from 100 to 159.
    FillScreenRect(x, y, x + cell.key_width - 1, y + cell.key_height - 1, HIDDEN_KEY_GREY, hdc);
}

}  // namespace

int bIsPageFree(int page) {
    const SPageKey key = PageRecordKey(PAGE_RECORD_KIND, page);
    // Bit 2 of the result is taken as the sign that the page record exists. The page number is not
    // range-checked here.
    return (FindDbSequence(PAGE_AREA, key.bytes, key.length) & 2) ? 0 : 1;
}

// Reads a page's layout, name and, when asked, its scene; 1 when the page exists. The outputs are
// cleared before the checks, so a caller gets an empty name and no scene on failure. name and
// scene may be null, pLocs may not. SPELL_PAGE has no record and gives 0.
int ReadPageRecord(int page, int* pLocs, char* name, SceneDef* scene) {
    if (name) name[0] = '\0';
    if (!ZEPH_ASSERT(pLocs)) return 0;
    *pLocs = 0;
    if (scene) *scene = SceneDef{};
    if (!ZEPH_ASSERT(page >= 0 && page < MAX_PAGES)) return 0;
    if (page == SPELL_PAGE) return 0;
    const SPageKey key = PageRecordKey(PAGE_RECORD_KIND, page);
    char* data = nullptr;
    char label[DB_LABEL_LEN + 1] = "";
    const int length = FetchDbRecord(PAGE_AREA, key.bytes, key.length, &data, nullptr, label, nullptr,
                                     nullptr, nullptr, nullptr, nullptr);
    if (length < 0) {
        if (data) FreeBuffer(&data);
        return 0;
    }
    // An empty record gives 0, which GridLayoutOf turns into layout 1, so a page that exists has a
    // usable grid.
    const int stored = length >= 1 ? uint8_t(data[0]) : 0;
    FreeBuffer(&data);
    *pLocs = GridLayoutOf(stored);
    if (name) CopyPageName(name, label);
    if (scene) {
        const SPageKey scene_key = PageRecordKey(SCENE_RECORD_KIND, page);
        const int scene_length = FetchDbRecord(PAGE_AREA, scene_key.bytes, scene_key.length, &data, nullptr,
                                               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        // Only a whole definition counts; a damaged one reads as none.
        if (scene_length == SCENE_DEF_BYTES) {
            uint8_t bytes[SCENE_DEF_BYTES];
            std::memcpy(bytes, data, sizeof bytes);
            *scene = DecodeSceneDef(bytes);
        }
        if (data) FreeBuffer(&data);
    }
    return 1;
}

// Creates or replaces a page record; 0 when the page is not allowed or a store failed. A null
// scene, or one of another version, leaves the stored scene record as it is, so name or layout can
// be changed alone.
int WritePageRecord(int page, int locations, const char* name, const SceneDef* scene) {
    if (!ZEPH_ASSERT(page >= 0 && page < MAX_PAGES) || page == SPELL_PAGE) return 0;
    char new_name[PAGE_NAME_LEN + 1];
    CopyPageName(new_name, name);
    char old_name[PAGE_NAME_LEN + 1] = "";
    int old_locations = 0;
    // The old name has to be read before the record is deleted, since it is what the references
    // are searched for.
    const bool existed = ReadPageRecord(page, &old_locations, old_name, nullptr) != 0;
    // Functions refer to pages by name, so a rename is carried into the stored references and the
    // key table. A change of case alone is skipped, because FindPageByName ignores case.
    if (existed && StrCmpNoCase(old_name, new_name) != 0) {
        RenamePageRefs(old_name, new_name);
        RenameKeyTableRefs(PAGE_REF_CODES, PAGE_REF_CODE_COUNT, old_name, new_name);
    }
    const SPageKey key = PageRecordKey(PAGE_RECORD_KIND, page);
    if (existed) DeleteDbRecord(PAGE_AREA, key.bytes, key.length);
    const char data = char(locations);
    if (StoreDbRecord(PAGE_AREA, key.bytes, key.length, &data, 1, nullptr, new_name, 0, DB_NO_COLOR, nullptr,
                      nullptr, 0) != DB_OK)
        return 0;
    // The copy in memory changes only after the store succeeded, so it does not run ahead of the
    // database.
    CopyPageName(page_names[page], new_name);
    if (scene && scene->version == SCENE_DEF_VERSION) {
        uint8_t bytes[SCENE_DEF_BYTES];
        EncodeSceneDef(*scene, bytes);
        const SPageKey scene_key = PageRecordKey(SCENE_RECORD_KIND, page);
        DeleteDbRecord(PAGE_AREA, scene_key.bytes, scene_key.length);
        if (StoreDbRecord(PAGE_AREA, scene_key.bytes, scene_key.length, reinterpret_cast<const char*>(bytes),
                          SCENE_DEF_BYTES, nullptr, nullptr, 0, DB_NO_COLOR, nullptr, nullptr, 0) != DB_OK)
            return 0;
    }
    return 1;
}

// Falls back to the vocabulary's own layout for a page number out of range, for SPELL_PAGE and for
// a page without a record.
int GetPageLocations(int page) {
    int locations = 0;
    if (bIsValidPage(page) && ReadPageRecord(page, &locations, nullptr, nullptr)) return locations;
    return status.Locations;
}

// Returns the message length, negative when the key has no record. The message buffer belongs to
// the caller, who frees it with FreeBuffer as DrawOnePageKey does.
int ReadPageKey(int page, int location, char** message, char* iconName, char* label, int* hasRecording,
                int* colour, int* fontDef, int* masked) {
    if (hasRecording) *hasRecording = 0;
    if (!ZEPH_ASSERT(page >= 0 && page < MAX_PAGES)) return DB_NOT_FOUND;
    const SPageKey key = KeyRecordKey(page, location);
    return FetchDbRecord(PAGE_AREA, key.bytes, key.length, message, iconName, label, hasRecording, colour,
                         fontDef, nullptr, masked);
}

int WritePageKey(int page, int location, const char* message, int length, const char* iconName,
                 const char* label, int hasRecording, int colour, int fontDef, int masked) {
    if (!ZEPH_ASSERT(page >= 0 && page < MAX_PAGES)) return DB_NOT_FOUND;
    const SPageKey key = KeyRecordKey(page, location);
    DeleteDbRecord(PAGE_AREA, key.bytes, key.length);
    // Writing an empty message without a recording is how a key is cleared: the old record is
    // already gone and nothing is stored. With a recording, a record of length 0 is kept so that
    // the key still counts as having contents.
    if (length <= 0 && !hasRecording) return DB_OK;
    return StoreDbRecord(PAGE_AREA, key.bytes, key.length, message, std::max(length, 0), iconName, label,
                         hasRecording, colour, fontDef ? &fontDef : nullptr, nullptr, masked);
}

int bIsSceneKey(int location) {
    return visual_scene.bIsActive() && visual_scene.bCoversKey(location);
}

int bIsKeyHidden(int page, int location) {
    if (!bIsValidPage(page)) return 0;
    uint16_t masks[7];
    ReadHiddenMasks(page, masks);
    // Reads the mask record on every call; DrawPageKeys fetches the masks once instead of asking
    // here for each cell.
    return bMaskBit(masks, location) ? 1 : 0;
}

void SetKeyHidden(int page, int location, int bHidden) {
    const int row = location >> 4;
    const int column = location & 15;
    // The bounds protect masks[row]: location 0x70 would be row 7, one past the last. Such
    // locations are ignored.
    if (!bIsValidPage(page) || row >= 7 || column >= 16) return;
    uint16_t masks[7];
    ReadHiddenMasks(page, masks);
    // Only the one bit changes. Hiding 0x23 sets bit 3 of row 2, value 0x0008, and showing it
    // clears that bit again; the other keys keep their state.
    masks[row] = uint16_t(bHidden ? masks[row] | 1u << column : masks[row] & ~(1u << column));
    WriteHiddenMasks(page, masks);
}

void SetAllKeysHidden(int page, int bHidden) {
    int rows = 0;
    int columns = 0;
    // Only cells of the page's own grid are changed; mask bits outside it stay as they were.
    GetKeyGrid(GetPageLocations(page), &rows, &columns);
    uint16_t masks[7];
    ReadHiddenMasks(page, masks);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            masks[row] = uint16_t(bHidden ? masks[row] | 1u << column : masks[row] & ~(1u << column));
    WriteHiddenMasks(page, masks);
}

// Makes a page current without drawing it. On failure 0 is returned before anything is changed, so
// the old page, its layout and its scene still belong together.
int LoadPage(int page) {
    int locations = 0;
    SceneDef scene;
    // A page number from the settings may lie beyond every page (a damaged settings file).
    if (page < 0 || page >= MAX_PAGES || !ReadPageRecord(page, &locations, nullptr, &scene)) return 0;
    page_locations = locations;
    status.CrntPage.SetClamped(page);
    if (scene.version != 0) {
        uint8_t bytes[SCENE_DEF_BYTES];
        EncodeSceneDef(scene, bytes);
        visual_scene.ReadDef(bytes);
    } else {
        // Without this the scene of the page before would stay active over the new page.
        visual_scene.Reset();
    }
    return 1;
}

// Clears the page state held in memory. The names and status.CrntPage are left alone;
// LoadPageNames renews the names and checks the current page.
void ResetPageState() {
    qwerty_shown = 0;
    on_page = 0;
    page_locations = 0;
    prev_page = 0;
    temp_page = 0;
    temp_page_arg = 0;
    pagelet_fresh = 0;
    return_page = -1;
    return_seen = -1;
    return_target = -1;
    show_hidden_pages = 0;
    visual_scene.Reset();
}

// Goes to a page, or to spelling when page is SPELL_PAGE. With bNoRedraw a page that loads only
// becomes the current state: no log entry, no scan highlight and no screen work. A page that
// cannot be loaded ends at the keyboard if it was the spelling page, otherwise with a beep at the
// toolbox.
void GoToPage(int page, int bNoRedraw) {
    if (!bNoRedraw) {
        const int from = status.CrntPage;
        LogPageTransition(from, bIsValidPage(from) ? page_names[from] : "", page,
                          bIsValidPage(page) ? page_names[page] : "");
        SaveScanHighlight();
    }
    // A text prompt (not the icon tutor's) shows the storing keyboard, whose keys insert functions.
    const bool store_mode = edit_mode && !tutor_running;
    CIntSetting& qwerty_setting =
        store_mode ? static_cast<CIntSetting&>(status.StoreQwertySpell) : status.QwertySpell;
    const int spell_page = store_mode ? status.StoreSpellPage : status.SpellPage;
    const int qwerty = qwerty_setting;
    // A change of page ends any pagelet, even when the new page turns out not to load.
    temp_page = temp_page_arg = 0;
    if (qwerty && page == SPELL_PAGE && !bNoRedraw) return ShowQwertyScreen();
    qwerty_shown = 0;
    if (page == SPELL_PAGE) page = spell_page;
    // Going to the page already shown keeps the old way back; otherwise a reload would make a page
    // its own predecessor.
    if (page != status.CrntPage) prev_page = status.CrntPage;
    if (bIsValidPage(page) && page != SPELL_PAGE && LoadPage(page)) {
        // From communication mode the way back is to that mode, not to the page that was current
        // under it.
        if (bIsCommMode()) prev_page = 0;
        act_row_drawn = 0;
        status.SpCom.SetClamped(0);
        on_page = 1;
        if (bNoRedraw) return;
        ShowPageScreen(page);
        return;
    }
    if (page == spell_page || page == SPELL_PAGE) {
        // The chosen spelling page does not exist, so the setting itself is switched to the
        // keyboard and later calls go there directly.
        qwerty_setting.SetClamped(1);
        return ShowQwertyScreen();
    }
    ErrorBeep(0);
    // Without a toolbox there is nowhere to fall back to: the screen stays as it is.
    if (page == TOOLBOX_PAGE || bIsPageFree(TOOLBOX_PAGE)) {
        if (!bNoRedraw) RestoreScanHighlight();
        return;
    }
    // This cannot recurse without end: if the toolbox fails to load as well, the inner call stops
    // at the test above.
    GoToPage(TOOLBOX_PAGE, 0);
    if (!bNoRedraw) RestoreScanHighlight();
}

int PageTitleDraws() {
    return page_title_draws;
}

void DrawPageTitle(int page) {
    ++page_title_draws;
    // The title strip is cleared before the checks, so passing -1 or a page with a hidden name
    // just removes the old title. The fill ends at 384 and 134 inclusive, the text rectangle at
    // 385 and 135 exclusive, which is the same area.
    FillScreenRect(4, 73, 384, 134, 0xFFFFFF);
    if (!bIsValidPage(page) || bIsHiddenName(page_names[page])) return;
    char title[PAGE_NAME_LEN + 16];
    std::snprintf(title, sizeof title, TXT[TXT_PAGE_511], page_names[page]);  // "%s PAGE"
    const plat::RECT rect{4, 73, 385, 135};
    DrawTextInRect(0xFFFFFF, 0x000000, 6, title, &rect,
                   plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE, -1);
}

void ReturnToPreviousPage() {
    // Also catches a way back that leads to the page already shown, which would otherwise change
    // nothing.
    if (prev_page == 0 || prev_page == status.CrntPage) {
        EnterCommMode(1, 1);
        return;
    }
    // Spelling may have been recorded under either number, SPELL_PAGE for the keyboard or the
    // chosen spelling page. If one-word spelling is on, its mode has to be entered again, which a
    // plain GoToPage would not do.
    if ((prev_page == SPELL_PAGE || prev_page == status.SpellPage) && status.SpellOneWord) {
        EnterSpellMode(status.SpellOneWord);
        return;
    }
    GoToPage(prev_page, 0);
}

// Lays a pagelet over the current page. With bTemporary set UpdatePageReturn takes it away again;
// otherwise it stays until ClearTemporaryPage or a page change. Any pending page return is dropped
// first, even if the pagelet is then refused. Page -1, the keyboard and communication mode give a
// beep, while an unusable page number is ignored silently.
void SetTemporaryPage(int page, int bTemporary) {
    ClearPageReturn();
    if (page == -1 || qwerty_shown || bIsCommMode()) {
        ErrorBeep(0);
        return;
    }
    if (!bIsValidPage(page) || page == SPELL_PAGE || bIsPageFree(page)) return;
    SaveScanHighlight();
    temp_page = page;
    temp_page_arg = bTemporary;
    pagelet_fresh = 1;
    FlushKeyQueue();
    ResetIconPrediction(0);
    RestoreScanHighlight();
}

void ClearTemporaryPage() {
    temp_page = temp_page_arg = 0;
    // In communication mode the page keys are not what is being predicted, so the reset is left
    // out.
    if (!bIsCommMode()) ResetIconPrediction(0);
}

int GetKeyPage(int location) {
    // A key hidden on the pagelet lets the current page's key through. DrawPageKeys applies the
    // same rule from its own masks, and the two must agree or a key would act differently from
    // what it shows.
    if (temp_page && !bIsKeyHidden(temp_page, location)) return temp_page;
    return status.CrntPage;
}

void SetPageReturn(int page) {
    return_page = page;
}

// Carries out a page return one update after it was asked for. After SetPageReturn(12) the first
// call records 12 as seen and as the target, and the second goes to page 12. If SetPageReturn(20)
// comes in between, the second call records 20 but keeps 12 as the target, and the third goes to
// 12.
void UpdatePageReturn() {
    if (return_page >= 0) {
        if (return_page == return_seen) {
            // Copied first, because ClearPageReturn resets return_target. Clearing before the move
            // also keeps the return from being carried out twice.
            const int target = return_target;
            ClearPageReturn();
            if (target > 0)
                GoToPage(target, 0);
            else
                EnterCommMode(1, 1);
        } else {
            if (return_seen < 0) return_target = return_page;
            return_seen = return_page;
        }
    }
    if (temp_page && temp_page_arg) {
        // The first update after SetTemporaryPage only clears the flag; the second ends the
        // pagelet.
        if (pagelet_fresh)
            pagelet_fresh = 0;
        else
            ClearTemporaryPage();
    }
}

void ClearPageReturn() {
    return_page = return_seen = return_target = -1;
}

int bIsKeyMasked(int location, int bEditing, int bShowHidden, int bMarkHidden) {
    (void)bMarkHidden;
    // While editing, or when hidden keys are asked for, masked keys must stay visible, so masking
    // is off.
    if (!status.VocabMasking || bEditing || bShowHidden) return 0;
    const int page = status.CrntPage;
    if (page == TOOLBOX_PAGE) return 0;
    // A spelling page is exempt only while it is really in use, that is while its keyboard setting
    // is off.
    if ((page == status.SpellPage && !status.QwertySpell) ||
        (page == status.StoreSpellPage && !status.StoreQwertySpell))
        return 0;
    // GetKeyPage is used so that a key showing through from a pagelet is judged by the pagelet's
    // record, not by the one beneath it.
    const SPageKey key = KeyRecordKey(GetKeyPage(location), location);
    if (HasUnmaskedContent(PAGE_AREA, key.bytes, key.length)) return 0;
    return IsPageKeyMasked(GetKeyPage(location), location, 1, nullptr) ? 1 : 0;
}

void DrawPageKeys(int bEditing, int bShowHidden, int bMarkHidden, plat::CDeviceContext* hdc, int bDrawScene) {
    if (!ZEPH_ASSERT(page_locations)) return;
    const int page = status.CrntPage;
    uint16_t masks[7];
    uint16_t pagelet_masks[7] = {};
    // Both mask records are read once before the loops rather than for each cell.
    ReadHiddenMasks(page, masks);
    if (temp_page) ReadHiddenMasks(temp_page, pagelet_masks);
    // Held at 1 while the keys are drawn and set back to 0 at the end, so an early exit added
    // between the two must reset it as well.
    page_mask_depth = 1;
    int rows = 0;
    int columns = 0;
    GetKeyGrid(page_locations, &rows, &columns);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const int location = row << 4 | column;
            pred_keys2[location] = 0;
            bool hidden = bMaskBit(masks, location);
            // The pagelet wins wherever it does not hide a key. If 0x23 is hidden on the page but
            // not on the pagelet, the pagelet's key is drawn and no longer counts as hidden; if
            // both hide it, the cell is filled grey unless bShowHidden is set.
            const bool pagelet_shows = temp_page && !bMaskBit(pagelet_masks, location);
            if (hidden && pagelet_shows) hidden = false;
            if (hidden && !bShowHidden) {
                FillHiddenCell(location, hdc);
                continue;
            }
            const SKeySource source{pagelet_shows ? temp_page : page, hidden};
            DrawOnePageKey(source, location, bEditing, bMarkHidden, hdc);
        }
    }
    // Drawn after all the keys, because the scene lies over them.
    if (bDrawScene && visual_scene.bIsActive()) visual_scene.DrawOverKeys(hdc);
    page_mask_depth = 0;
}

void LoadPageNames() {
    std::memset(page_names, 0, sizeof page_names);
    char name[PAGE_NAME_LEN + 1];
    int locations = 0;
    if (ReadPageRecord(TOOLBOX_PAGE, &locations, name, nullptr)) CopyPageName(page_names[TOOLBOX_PAGE], name);
    {
        // The saver lives only for this block, so the database position is restored before
        // LoadPage makes its own reads below.
        CDbPositionSaver saver;
        const char prefix[1] = {char(PAGE_RECORD_KIND)};
        FindFirstDbPrefixMatch(prefix, 1, nullptr, PAGE_AREA);
        char key[DB_MAX_KEY];
        int length = 0;
        while (FindNextDbPrefixMatch(prefix, 1, key, &length) == 1) {
            // Page records have keys of exactly three bytes; anything else under the same prefix
            // is passed over.
            if (length != 3) continue;
            const int page = DecodeLinkNumber(key);
            // Keeps a damaged record from writing outside page_names.
            if (!bIsValidPage(page)) continue;
            db_enum_last.GetLabel(name);
            CopyPageName(page_names[page], name);
        }
    }
    prev_page = 0;
    // The saved current page may be missing from this vocabulary; the toolbox then takes its
    // place. Page 0 is left as it is.
    if (status.CrntPage >= 1 && !LoadPage(status.CrntPage)) {
        status.CrntPage.SetClamped(TOOLBOX_PAGE);
        LoadPage(TOOLBOX_PAGE);
    }
}

void DeleteAllPages() {
    // Set to 0 so that the current page does not point at one of the records about to go. The last
    // page number handed out lies in SPELL_AREA and is kept.
    status.CrntPage.SetClamped(0);
    std::memset(page_names, 0, sizeof page_names);
    ClearArea(PAGE_AREA);
}

void DeletePageRecords(int page) {
    if (!bIsValidPage(page)) return;
    for (uint8_t kind : {PAGE_RECORD_KIND, SCENE_RECORD_KIND, HIDDEN_KEYS_KIND}) {
        const SPageKey key = PageRecordKey(kind, page);
        DeleteDbRecord(PAGE_AREA, key.bytes, key.length);
    }
    // The keys are gathered into a list first, so that records are not deleted while the area is
    // being walked. The prefix is the page number, low byte first, as in KeyRecordKey.
    for (const std::string& key : FindDbKeysWithPrefix(PAGE_AREA, {char(PageLo(page)), char(PageHi(page))})) {
        const int result = DeleteDbRecord(PAGE_AREA, key.data(), int(key.size()));
        ZEPH_ASSERT(result > 0);
    }
    page_names[page][0] = '\0';
    DeletePageRecordings('P', page, 0);
}

void CopyPageKeyRecording(int fromPage, int fromKey, int toPage, int toKey) {
    // Recordings use the same three bytes as the key record, with 'P' as their kind.
    const char from[] = {char(PageLo(fromPage)), char(PageHi(fromPage)), char(fromKey)};
    const char to[] = {char(PageLo(toPage)), char(PageHi(toPage)), char(toKey)};
    CopyRecording(from, 3, to, 3, 'P');
}

void SwapPageKeyRecordings(int page, int a, int b) {
    const char key_a[] = {char(PageLo(page)), char(PageHi(page)), char(a)};
    const char key_b[] = {char(PageLo(page)), char(PageHi(page)), char(b)};
    SwapStoredRecordings(key_a, key_b, 3, 'P');
}

int FindPageByName(const char* name) {
    if (!name || !name[0]) return -1;
    // The search starts at 1, ignores case and gives the lowest matching page. Names that
    // DrawPageTitle hides are found as well.
    for (int page = 1; page < MAX_PAGES; ++page)
        if (page_names[page][0] && StrCmpNoCase(page_names[page], name) == 0) return page;
    return -1;
}

int bIsPageNameFree(const char* name, int ownPage) {
    const int page = FindPageByName(name);
    // A page may keep its own name, so finding ownPage counts as free.
    if (page < 0 || page == ownPage) return 1;
    ErrorBeep(0);
    DeviceMessageBox(MSGBOX_OK, TXT[TXT_THAT_NAME_IS_ALREADY]);  // "That name is already used!"
    return 0;
}

// Finds an unused page number, -1 when all are taken. It first tries the numbers after the last
// one reserved, so that the number of a deleted page is not reused at once, then starts again from
// FIRST_USER_PAGE. bReserve only records the number as the last one; the page stays free until
// WritePageRecord stores it.
int FindFreePageNumber(int bReserve) {
    const char key[1] = {LAST_PAGE_KEY};
    char* data = nullptr;
    const int length = FetchDbRecord(SPELL_AREA, key, 1, &data, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr);
    int found = -1;
    if (length >= 2) {
        const int last = uint8_t(data[0]) | uint8_t(data[1]) << 8;
        for (int page = std::max(last + 1, FIRST_USER_PAGE); page <= LAST_NUMBERED_PAGE && found < 0; ++page)
            if (bIsPageFree(page)) found = page;
    }
    if (data) FreeBuffer(&data);
    for (int page = FIRST_USER_PAGE; page <= LAST_NUMBERED_PAGE && found < 0; ++page)
        if (bIsPageFree(page)) found = page;
    if (found > 0 && bReserve) {
        // Stored low byte first, as it is read above: 300 becomes the bytes 44 and 1, and 44 + 256
        // gives 300 again.
        const char value[2] = {char(found & 0xFF), char(found >> 8)};
        DeleteDbRecord(SPELL_AREA, key, 1);
        StoreDbRecord(SPELL_AREA, key, 1, value, 2, nullptr, nullptr, 0, DB_NO_COLOR, nullptr, nullptr, 0);
    }
    return found;
}
