// The "Modify Scan Pattern" editor: the groups block scanning steps through, for a layout (the default
// pattern) or for one page, drawn on the page, reordered with the word list, text area and user keys, copied
// from another page and previewed on a small picture of the page.
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "access/private/scan_machine.h"
#include "access/scan.h"
#include "base/Settings.h"
#include "base/buffer.h"
#include "base/io.h"
#include "base/timers.h"
#include "base/txt.h"
#include "platform/gdi.h"
#include "runtime/globals.h"
#include "runtime/uimode.h"
#include "screen/display.h"
#include "screen/keydraw.h"
#include "screen/keygrid.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/msgbox.h"
#include "screen/page.h"
#include "screen/scanframe.h"
#include "vocab/dbase.h"
#include "vocab/orvndl.h"

namespace {

constexpr int KEYTYPE_WIDE_BUTTON = 8;

// The small picture of the page and the panel around it.
constexpr int PATTERN_MINI_X = 10;
constexpr int PATTERN_MINI_Y = 149;
constexpr int PATTERN_MINI_WIDTH = 480;
constexpr int PATTERN_MINI_HEIGHT = 276;
constexpr double PATTERN_MINI_SCALE = 0.6;
constexpr plat::COLORREF PANEL_GREY = 0xDDDDDD;
constexpr plat::COLORREF FRAME_COLOUR = 0x33FF;
constexpr int KEY_AREA_Y = 139;
constexpr int KEY_AREA_HEIGHT = 461;
constexpr int PREVIEW_UNITS = 100;
constexpr int PREVIEW_CYCLES = 2;
constexpr uint8_t PREVIEW_KEY = 0x31;

struct SPatternEditor {
    int page = 0;
    int layout = 1;
    std::vector<ScanBlock> blocks;
    std::vector<ScanBlock> built_in;
    int current = 0;
    bool cancelled = false;
    plat::CSurface hMiniBmp;
    int preview_timer = -1;
    int preview_steps = 0;
};
SPatternEditor editor;
// Set by the preview timer when its two cycles ran out; the main thread frees the timer.
std::atomic<bool> preview_done{false};

std::string ScanPatternRecordKey(int page, int layout) {
    if (page < 1) return {char(SCAN_PATTERN_KIND), char(layout)};
    return {char(PageLo(page)), char(PageHi(page)), char(SCAN_PATTERN_KIND), char(layout)};
}

int RecordArea(int page) {
    return page < 1 ? SPELL_AREA : PAGE_AREA;
}

// The frame of a block on the small picture (bars of 5 pixels).
void DrawMiniFrame(const ScanBlock& block, plat::CDeviceContext* hdc) {
    const SKeyGeometry& cell = screen_layout[editor.layout];
    const int left = PATTERN_MINI_X + int(block.col * cell.key_width * PATTERN_MINI_SCALE);
    const int top = PATTERN_MINI_Y + int((block.row * cell.key_height + 6) * PATTERN_MINI_SCALE);
    const int width = int(block.cols * cell.key_width * PATTERN_MINI_SCALE);
    const int height = int(block.rows * cell.key_height * PATTERN_MINI_SCALE);
    FillScreenRect(left, top, left + width, top + 4, FRAME_COLOUR, hdc);
    FillScreenRect(left, top + height - 4, left + width, top + height, FRAME_COLOUR, hdc);
    FillScreenRect(left, top, left + 4, top + height, FRAME_COLOUR, hdc);
    FillScreenRect(left + width - 4, top, left + width, top + height, FRAME_COLOUR, hdc);
}

// The panel, the small picture and the frame of one block (none when there are no blocks).
void DrawMiniPicture(int block) {
    CScreenLock lock;
    FillScreenRect(5, 144, 495, 430, PANEL_GREY, lock.m_hDC);
    if (!editor.hMiniBmp.IsEmpty()) {
        const plat::CDeviceContext picture(&editor.hMiniBmp);
        lock.m_hDC->BitBlt(PATTERN_MINI_X, PATTERN_MINI_Y, PATTERN_MINI_WIDTH, PATTERN_MINI_HEIGHT, picture,
                           0, 0, plat::SRCCOPY);
    }
    if (block >= 0 && block < int(editor.blocks.size()))
        DrawMiniFrame(editor.blocks[size_t(block)], lock.m_hDC);
    lock.Invalidate(5, 144, 491, 287);
}

// Shows the keys the pattern is drawn over (the page, or the core keys in communication mode) outside the
// menu for its lifetime; the menu, the interface mode and the scan highlight come back at its end.
class CPatternKeysShown {
public:
    // bHideFrame: the scan frame stays off the screen (for the picture); else the keys are scanned.
    explicit CPatternKeysShown(bool bHideFrame) : m_hide_frame(bHideFrame) {
        m_top.Capture(0, 0, 800, KEY_AREA_Y);
        m_menu.Save(1);
        in_menu = 0;
        if (m_hide_frame) SaveScanHighlight();
        SaveUiMode();
        if (editor.page < 1) {
            EnterCommMode(1, 1);
        } else {
            GoToPage(editor.page, 0);
        }
    }
    ~CPatternKeysShown() {
        RestoreUiMode();
        if (m_hide_frame) RestoreScanHighlight();
        m_menu.Restore();
        m_top.Restore(0, 0);  // the status area as the menu showed it
    }
    CPatternKeysShown(const CPatternKeysShown&) = delete;
    CPatternKeysShown& operator=(const CPatternKeysShown&) = delete;

private:
    bool m_hide_frame;
    CSavedBitmap m_top;
    MenuStateSaver m_menu;
};

// The small picture: the key area of the page stretched to 480 x 276.
void MakeMiniPicture() {
    CPatternKeysShown shown(true);
    editor.hMiniBmp = plat::CSurface(PATTERN_MINI_WIDTH, PATTERN_MINI_HEIGHT, plat::EPixelFormat::RGB_32);
    CScreenLock lock;
    plat::CDeviceContext picture(&editor.hMiniBmp);
    picture.StretchBlt(0, 0, PATTERN_MINI_WIDTH, PATTERN_MINI_HEIGHT, *lock.m_hDC, 0, KEY_AREA_Y, 800,
                       KEY_AREA_HEIGHT, plat::SRCCOPY);
}

bool bPreviewRunning() {
    return editor.preview_timer >= 0 && !preview_done;
}

void OnPreviewTick() {
    if (editor.blocks.empty()) return;
    ++editor.preview_steps;
    if (editor.preview_steps >= PREVIEW_CYCLES * int(editor.blocks.size())) {
        preview_done = true;
        DrawMiniPicture(editor.current);
        DrawKeyText(PREVIEW_KEY, BUTTON, TXT[TXT_PREVIEW], 1, 0, 0);
        return;
    }
    DrawMiniPicture(editor.preview_steps % int(editor.blocks.size()));
    RestartTimer(editor.preview_timer);
}

void mi_animate(int action, int key);

// Ends a preview: the frame back on the current block, the label and the other items as they were.
void StopPreview() {
    if (editor.preview_timer < 0) return;
    const bool running = bPreviewRunning();
    FreeTimer(&editor.preview_timer);
    preview_done = false;
    if (running) RedrawMenu(1);
}

void StartPreview() {
    StopPreview();
    editor.preview_steps = 0;
    editor.preview_timer = AllocTimer();
    if (editor.preview_timer < 0) return;
    InitTimer(editor.preview_timer, PREVIEW_UNITS, OnPreviewTick);
    RestartTimer(editor.preview_timer);
    DrawMiniPicture(0);
    ReleaseKeyImage();  // the button shows "Stop" at once, not after the pressed look
    RedrawItemByHandler(mi_animate);
    DrawKeyText(PREVIEW_KEY, BUTTON, TXT[TXT_STOP], 1, 0, 0);
}

// While a preview runs only Preview (Stop), OK and Cancel act; the others beep.
bool bBlockedByPreview(int action) {
    if (!bPreviewRunning()) return false;
    if (action != MENU_DRAW) ErrorBeep(0);
    return true;
}

void DrawCurrentBlock() {
    DrawMiniPicture(editor.current);
}

void OnUp(int action, int) {
    if (action == MENU_DRAW) {
        if (!bPreviewRunning()) DrawCurrentBlock();
        return;
    }
    if (bBlockedByPreview(action)) return;
    if (editor.blocks.empty()) {
        ErrorBeep(0);
        return;
    }
    const int count = int(editor.blocks.size());
    editor.current = (editor.current + count - 1) % count;
    DrawCurrentBlock();
    RedrawMenu(0);
}

void OnDown(int action, int) {
    if (action == MENU_DRAW || bBlockedByPreview(action)) return;
    if (editor.blocks.empty()) {
        ErrorBeep(0);
        return;
    }
    editor.current = (editor.current + 1) % int(editor.blocks.size());
    DrawCurrentBlock();
    RedrawMenu(0);
}

void mi_animate(int action, int) {
    if (action == MENU_DRAW) return;
    if (test_mode) return;
    if (bPreviewRunning()) {
        StopPreview();
        return;
    }
    if (editor.blocks.size() < 2) {
        ErrorBeep(0);
        return;
    }
    StartPreview();
}

bool bDiffersFromBuiltIn() {
    return editor.blocks != editor.built_in;
}

bool bUserAgreesToErase() {
    return DeviceMessageBoxById(MSGBOX_YES_NO, TXT_THIS_WILL_ERASE_THE) == MSGBOX_YES;
}

// A key of the grid chosen in the drawing mode; -1 for the text area (the end of drawing).
int WaitForPatternKey(int promptId) {
    ShowPrompt(TXT[promptId], TXT[TXT_SELECT_THE_TEXT_AREA_TO]);
    int rows = 0, cols = 0;
    GetKeyGrid(editor.layout, &rows, &cols);
    for (;;) {
        const int key = WaitForSelectedKey();
        if (key < 0 || key == TEXT_AREA_KEY) return -1;
        if ((key >> 4) < rows && (key & 15) < cols) return key;
        ErrorBeep(0);
    }
}

// Frames a new block on the shown page.
void FrameDrawnBlock(const ScanBlock& block) {
    const SKeyGeometry& cell = screen_layout[editor.layout];
    const int x = block.col * cell.key_width + 3;
    const int y = block.row * cell.key_height + 147;
    const int w = block.cols * cell.key_width - 6;
    const int h = block.rows * cell.key_height - 6;
    CScreenLock lock;
    FillScreenRect(x, y, x + w, y + 5, FRAME_COLOUR, lock.m_hDC);
    FillScreenRect(x, y + h - 5, x + w, y + h, FRAME_COLOUR, lock.m_hDC);
    FillScreenRect(x, y, x + 5, y + h, FRAME_COLOUR, lock.m_hDC);
    FillScreenRect(x + w - 5, y, x + w, y + h, FRAME_COLOUR, lock.m_hDC);
    lock.Invalidate(x, y, w + 1, h + 1);
}

// The bottom-right key of a block that starts at first; -1 ends the drawing.
int WaitForBottomRight(int first) {
    for (;;) {
        const int last = WaitForPatternKey(TXT_SELECT_THE_BOTTOM_RIGHT);
        if (last < 0) return -1;
        if ((last & 15) < (first & 15)) continue;
        if ((last >> 4) < (first >> 4)) {
            ErrorBeep(0);
            continue;
        }
        return last;
    }
}

// The drawing mode: blocks from top-left and bottom-right keys until the text area is chosen.
void DrawNewPattern() {
    {
        CPatternKeysShown shown(false);
        ResumeScanning();
        while (int(editor.blocks.size()) < MAX_BLKS) {
            const int first = WaitForPatternKey(TXT_SELECT_THE_TOP_LEFT);
            if (first < 0) break;
            const int last = WaitForBottomRight(first);
            if (last < 0) break;
            const uint8_t rows = uint8_t((last >> 4) - (first >> 4) + 1);
            const uint8_t cols = uint8_t((last & 15) - (first & 15) + 1);
            const ScanBlock block{uint8_t(first >> 4), uint8_t(first & 15), rows, cols,
                                  uint8_t(rows == 1 && cols == 1 ? ST_ONE_KEY : ST_BLK)};
            editor.blocks.push_back(block);
            editor.current = int(editor.blocks.size()) - 1;
            ReleaseKeyImage();  // the pressed look of the last key must not cover the frame
            FrameDrawnBlock(block);
        }
    }
    RefreshMenuScreen();
}

void OnMakeNew(int action, int) {
    if (action == MENU_DRAW || bBlockedByPreview(action)) return;
    if (bDiffersFromBuiltIn() && !bUserAgreesToErase()) return;
    editor.blocks.clear();
    editor.current = 0;
    DrawNewPattern();
}

void OnCopyFromPage(int action, int) {
    if (action == MENU_DRAW || bBlockedByPreview(action)) return;
    const int page = ChoosePage(TXT[TXT_SELECT_THE_PAGE_TO_COPY], 0);
    RefreshMenuScreen();
    if (page < 1) return;
    if (GetPageLocations(page) != editor.layout) {
        ErrorBeep(0);
        DeviceMessageBoxById(MSGBOX_OK, TXT_THE_PAGES_MUST_HAVE);
        return;
    }
    std::vector<ScanBlock> copied;
    if (LoadScanPattern(page, editor.layout, &copied) != 1) {
        ErrorBeep(0);
        return;
    }
    editor.blocks = copied;
    editor.current = 0;
    RedrawMenu(0);
    DrawCurrentBlock();
}

void OnUseDefault(int action, int) {
    if (action == MENU_DRAW || bBlockedByPreview(action)) return;
    if (bDiffersFromBuiltIn() && !bUserAgreesToErase()) return;
    editor.blocks = editor.built_in;
    editor.current = 0;
    RefreshMenuScreen();
}

void OnTreatAs(int action, int key) {
    if (bBlockedByPreview(action)) return;
    if (editor.current < 0 || editor.current >= int(editor.blocks.size())) return;
    ScanBlock& block = editor.blocks[size_t(editor.current)];
    if (action == MENU_SELECT) block.type = ST_ONE_KEY;
    if (action == MENU_SELECT_LEFT) block.type = ST_BLK;
    DrawKeyValue(key, TXT[block.type == ST_ONE_KEY ? TXT_SINGLE_KEY : TXT_BLOCK_972]);
}

template <char LETTER>
void OnScanOrderItem(int action, int key) {
    if (bBlockedByPreview(action)) return;
    const std::string order = static_cast<const char*>(status.ScanOrder);
    if (action == MENU_SELECT || action == MENU_SELECT_LEFT) {
        status.ScanOrder.SetText(MoveScanOrderLetter(order, LETTER, action == MENU_SELECT).c_str());
        RedrawMenu(0);
        return;
    }
    const int place = ScanOrderPlace(order, LETTER);
    const int text = place < 0 ? TXT_OFF : place < 3 ? TXT_FIRST_977 + place : TXT_FOURTH;
    DrawKeyValue(key, TXT[text]);
}

void OnPatternOk(int action, int) {
    if (action == MENU_DRAW) return;
    StopPreview();
    in_menu = 0;
}

void OnPatternCancel(int action, int) {
    if (action == MENU_DRAW) return;
    StopPreview();
    editor.cancelled = true;
    in_menu = 0;
}

constexpr MenuItem Button(MenuHandler handler, uint8_t key, int text, uint8_t keytype = BUTTON) {
    return MenuItem{handler, -1, 1, key, keytype, text, 0, 0, 0, 0, 0};
}
constexpr MenuItem TwoButtons(MenuHandler handler, int title, uint8_t key) {
    return MenuItem{handler, title, 2, key, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0};
}

const MenuItem pattern_items[] = {
    Button(OnUp, 0x30, TXT_UP_1698),
    Button(OnDown, 0x40, TXT_DOWN_1713),
    Button(mi_animate, PREVIEW_KEY, TXT_PREVIEW),
    Button(OnMakeNew, 0x32, TXT_MAKE_NEW_SCAN_PATTERN, KEYTYPE_WIDE_BUTTON),
    Button(OnCopyFromPage, 0x34, TXT_COPY_PATTERN_FROM_ANOTHER, KEYTYPE_WIDE_BUTTON),
    Button(OnUseDefault, 0x44, TXT_USE_DEFAULT_PATTERN, KEYTYPE_WIDE_BUTTON),
    MenuItem{OnTreatAs, TXT_TREAT_BLOCK_AS, 2, 0x41, SM_MENU_KEY, TXT_BLOCK_972, TXT_SINGLE_KEY, 0, 0, 0, 0},
    TwoButtons(OnScanOrderItem<'K'>, TXT_SCAN_KEYS, 0x06),
    TwoButtons(OnScanOrderItem<'W'>, TXT_SCAN_WORD_PRED_LIST, 0x16),
    TwoButtons(OnScanOrderItem<'T'>, TXT_SCAN_TEXT_AREA, 0x26),
    TwoButtons(OnScanOrderItem<'L'>, TXT_SCAN_USER_KEYS, 0x36),
    Button(OnPatternOk, 0x48, TXT_OK),
    Button(OnPatternCancel, 0x47, TXT_CANCEL),
};
static_assert(std::size(pattern_items) == SCAN_PATTERN_ITEMS);
const MenuHeader pattern_menu{MENU_ID_SCAN_PATTERN, pattern_items};

// Tells the user when the stored pattern could not be stored; the pattern stored before stays.
void SavePatternOrSay() {
    if (SaveScanPattern(editor.page, editor.layout, editor.blocks) != DB_OK)
        DeviceMessageBoxById(MSGBOX_OK, TXT_NOT_ENOUGH_MEMORY_TO_STORE_THIS);
}

}  // namespace

int LoadScanPattern(int page, int layout, std::vector<ScanBlock>* blocks) {
    const std::string key = ScanPatternRecordKey(page, layout);
    char* message = nullptr;
    const int length = FetchDbRecord(RecordArea(page), key.data(), int(key.size()), &message, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    int result = 0;
    if (length > 0 && message) result = DecodeScanPattern(message, length, layout, blocks) ? 1 : -1;
    if (message) FreeBuffer(&message);
    if (result != 1) *blocks = BuiltInScanPattern(layout);
    return result;
}

int SaveScanPattern(int page, int layout, const std::vector<ScanBlock>& blocks) {
    const std::string key = ScanPatternRecordKey(page, layout);
    const int area = RecordArea(page);
    SDbRecordCopy before;
    const bool had = FetchDbRecordCopy(area, key.data(), int(key.size()), &before) == 1;
    DeleteDbRecord(area, key.data(), int(key.size()));
    if (blocks == BuiltInScanPattern(layout)) return DB_OK;
    const std::string bytes = EncodeScanPattern(blocks);
    const int result = StoreDbRecord(area, key.data(), int(key.size()), bytes.data(), int(bytes.size()),
                                     nullptr, nullptr, 0, DB_NO_COLOR, nullptr, nullptr, 0);
    if (result != DB_OK && had) StoreDbRecordCopy(area, key.data(), int(key.size()), before);
    return result;
}

void EditScanPattern(int page) {
    editor = SPatternEditor{};
    editor.page = page;
    editor.layout = page < 1 ? int(status.Locations) : GetPageLocations(page);
    editor.built_in = BuiltInScanPattern(editor.layout);
    if (LoadScanPattern(page, editor.layout, &editor.blocks) < 0)
        DeviceMessageBox(MSGBOX_OK,
                         "The stored scan pattern is damaged: the default pattern is shown. OK "
                         "stores the pattern shown in its place.");
    MakeMiniPicture();
    RunMenuById(&pattern_menu, int(std::size(pattern_items)), TXT_MODIFY_SCAN_PATTERN, 1, 1, 0);
    StopPreview();
    editor.hMiniBmp = plat::CSurface{};
    if (!editor.cancelled) SavePatternOrSay();
    ChooseScanMethod(0);
}
