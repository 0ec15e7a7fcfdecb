// Icon rows and the icon-tutor pop-up.
#include "screen/tutorpopup.h"

#include <strings.h>
#include <cstring>
#include <string>

#include "base/Settings.h"
#include "base/buffer.h"
#include "base/crt.h"
#include "base/io.h"
#include "base/timers.h"
#include "runtime/globals.h"
#include "runtime/keyqueue.h"
#include "screen/activity.h"
#include "screen/display.h"
#include "screen/fonts.h"
#include "screen/keydraw.h"
#include "screen/keygrid.h"
#include "screen/keytable.h"
#include "screen/page.h"
#include "vocab/dbase.h"
#include "vocab/orvndl.h"
#include "vocab/tutor.h"
#include "vocab/wp_displ.h"

namespace {

// Draws icon paths as rows of small key faces and runs the pop-up that shows a word's paths in the
// status strip. DrawTutorPath splits a path into steps, DrawIconRow turns a step into a picture,
// label and colour from the key table or the database, and DrawSmallKeyFace paints it.
// ShowTutorPopup looks the word up, saves the strip under the pop-up and draws the first path;
// StepTutorPopup, called by the timer, draws the following ones, and CloseTutorPopup puts the
// strip back. These three share the popup record under timer_cs.
constexpr int STRIP_HEIGHT = STATUS_STRIP_BOTTOM - STATUS_STRIP_TOP + 1;
constexpr int STRIP_RIGHT_BESIDE_PREDICTION = 389;
// Centres the face in the height of the strip.
constexpr int FACE_TOP = STATUS_STRIP_TOP + (STRIP_HEIGHT - SMALL_FACE_HEIGHT) / 2;
constexpr int SMALL_PICTURE_TYPE = 5;  // key type with 53 x 44 pictures
constexpr int LABEL_FONT = 1;
constexpr int LABEL_BAND_PX = 12;
constexpr int MAX_ICON_RUN = 7;
constexpr int ICON_NAME_CHARS = 8;

// The open pop-up (list == nullptr: none), guarded by timer_cs.
struct STutorPopup {
    // Owned by the pop-up from ShowTutorPopup until CloseTutorPopup frees it; being non-null is
    // what marks the pop-up as open.
    char* list = nullptr;                 // the word's path list (scratch buffer)
    // Points into list, so it is only valid as long as list is.
    const unsigned char* next = nullptr;  // the next path to show
    int repeats = 0;                      // paths still to show
    // Must be set before the strip is captured or cleared, because both take their width from it.
    int right = STATUS_STRIP_RIGHT;       // the strip's last column
    CSavedBitmap under;                   // the strip as it was
};
STutorPopup popup;
int popup_timer = -1;

// 0 and DB_NO_COLOR both mean white; otherwise the low 24 bits are the colour, so flag bits above
// them never reach the fill.
plat::COLORREF FaceColour(int colour) {
    return colour == 0 || colour == DB_NO_COLOR ? plat::WHITE : plat::COLORREF(colour & 0xFFFFFF);
}

// The icon, label and colour of the key record a step names.
struct SStepKey {
    char iconName[DB_ICON_NAME_LEN + 1] = "";
    char label[DB_LABEL_LEN + 1] = "";
    int colour = DB_NO_COLOR;
};

// A key without a label is shown by the text of its message instead. The message buffer is fetched
// only for that and is freed here.
SStepKey FetchStepKey(int area, const char* key, int keyLen) {
    SStepKey step;
    char* message = nullptr;
    FetchDbRecord(area, key, keyLen, &message, step.iconName, step.label, nullptr, &step.colour, nullptr,
                  nullptr, nullptr);
    if (!step.label[0] && message) GetListItemText(message, step.label);
    if (message) FreeBuffer(&message);
    return step;
}

// The record key of a page or activity step: {lo, hi, key} or {lo, hi, row, key}.
int StepRecordKey(int kind, const unsigned char* codes, char* key) {
    // Path bytes hold each value plus 1, so that 0 can end the path; 1 is taken off again to get
    // the record key. A stored 1 thus stands for 0.
    key[0] = char(codes[1] - 1);
    key[1] = char(codes[2] - 1);
    if (kind == ROW_PAGE_KEY) {
        key[2] = char(codes[3] - 1);
        return 3;
    }
    // The first byte of an activity step carries the row as well as the step type: ACTIVITY_STEP +
    // 2 gives row 2.
    key[2] = char(codes[0] - ACTIVITY_STEP);
    key[3] = char(codes[3] - 1);
    return 4;
}

// Draws the smaller of count and remaining. An icon without a key in the table still takes up a
// face, drawn without a picture, so the icons after it keep their places.
int DrawCoreIcons(const unsigned char* codes, int count, int remaining, int x, int y) {
    int drawn = 0;
    for (; drawn < count && drawn < remaining; ++drawn) {
        const int icon = codes[drawn] - 1;
        const uint8_t location = icon >= 0 && icon < NUM_ICON_CODES ? key_index_map[icon] : NO_ICON_LOCATION;
        // Room for 8 characters, the blank that AppendIconLabel adds and the terminator.
        char label[ICON_NAME_CHARS + 2] = "";
        AppendIconLabel(label, label, int(sizeof label), icon);
        const bool has_key = location < KEY_TABLE_SIZE;
        DrawSmallKeyFace(has_key ? static_cast<const char*>(key_table[location].IconName) : "", label,
                         x + drawn * SMALL_FACE_STEP, y, has_key ? int(key_table[location].Color) : 0);
    }
    return drawn;
}

void ClearStrip() {
    FillScreenRect(STATUS_STRIP_LEFT, STATUS_STRIP_TOP, popup.right, STATUS_STRIP_TOP + STRIP_HEIGHT - 1,
                   plat::WHITE);
}

// A character counts as a letter when its upper and lower case differ, so a word of punctuation
// alone is refused.
bool bHasWordChar(const char* word) {
    for (const char* p = word; *p; ++p) {
        const auto c = uint8_t(*p);
        if ((c >= '0' && c <= '9') || ToLowerChar(c) != ToUpperChar(c)) return true;
    }
    return false;
}

}  // namespace

// buf serves only to work out the room left. With size 10 and pos at the start, 9 characters fit,
// just enough for "NO MATCH" and its blank. A longer text is cut, and a full buffer returns pos
// unchanged.
char* AppendIconLabel(char* pos, const char* buf, int size, int icon) {
    std::string name;
    const uint8_t location = icon >= 0 && icon < NUM_ICON_CODES ? key_index_map[icon] : NO_ICON_LOCATION;
    if (icon == NO_MATCH_MARK) {
        name = NO_MATCH_LABEL;
    } else if (location < KEY_TABLE_SIZE) {
        const KeyRecord& key = key_table[location];
        const char* label = key.Label;
        name = label[0] ? label : static_cast<const char*>(key.IconName);
    }
    name = name.substr(0, ICON_NAME_CHARS) + " ";
    const int room = size - 1 - int(pos - buf);
    const int length = std::min(room, int(name.size()));
    if (length <= 0) return pos;
    std::memcpy(pos, name.data(), size_t(length));
    pos[length] = 0;
    return pos + length;
}

void DrawSmallKeyFace(const char* iconName, const char* label, int x, int y, int colour) {
    char text[IT_MAX_WORD + 1];
    GetListItemText(label, text);
    // Labels from AppendIconLabel end in a blank, which would shift the text and make an empty
    // label look filled.
    for (size_t n = std::strlen(text); n > 0 && text[n - 1] == ' '; --n)
        text[n - 1] = 0;
    const plat::COLORREF fill = FaceColour(colour);
    // FillScreenRect takes the last column and row inclusively, while the RECTs below exclude
    // theirs, hence their + 1.
    const int right = x + SMALL_FACE_WIDTH - 1, bottom = y + SMALL_FACE_HEIGHT - 1;
    CScreenLock lock;
    FillScreenRect(x, y, right, bottom, fill, lock.m_hDC);
    if (iconName[0] == 0 || strcasecmp(iconName, "TEXTICON") == 0) {
        const plat::RECT rect{x, y, right + 1, bottom + 1};
        DrawTextInRect(fill, GetContrastColor(fill), 7, text, &rect, 0x100015, LABEL_FONT, lock.m_hDC);
    } else {
        // The pictures are 44 pixels high and the face 43: begun at y - 1, a picture ends on the
        // face's bottom row, y + 42.
        DrawIconImage(x, y - 1, iconName, (uint32_t(colour) & KEY_COLOUR_TRANSPARENT) ? 1 : 0,
                      SMALL_PICTURE_TYPE, -1, lock.m_hDC, fill);
        if (text[0]) {
            const plat::RECT band{x, bottom + 1 - LABEL_BAND_PX, right + 1, bottom + 1};
            DrawTextInRect(fill, GetContrastColor(fill), LABEL_FONT, text, &band, 0x100025, LABEL_FONT,
                           lock.m_hDC);
        }
    }
    lock.Invalidate(x, y, SMALL_FACE_WIDTH, SMALL_FACE_HEIGHT);
}

// A page or activity step must come with all 4 bytes, because StepRecordKey reads up to codes[3].
// An unknown kind draws nothing and returns 0.
int DrawIconRow(int kind, const unsigned char* codes, int count, int remaining, int x, int y) {
    if (remaining <= 0 || count <= 0) return 0;
    if (kind == ROW_CORE_ICONS) return DrawCoreIcons(codes, count, remaining, x, y);
    SStepKey step;
    if (kind == ROW_TOOL_KEY) {
        const char key[2] = {char(ACT_TOOL_KIND), char(codes[0] - TOOL_STEP)};
        step = FetchStepKey(ACT_AREA, key, 2);
    } else if (ZEPH_ASSERT(count == 4 && (kind == ROW_PAGE_KEY || kind == ROW_ACTIVITY_KEY))) {
        char key[4];
        const int keyLen = StepRecordKey(kind, codes, key);
        step = FetchStepKey(kind == ROW_PAGE_KEY ? PAGE_AREA : ACT_AREA, key, keyLen);
    } else {
        return 0;
    }
    DrawSmallKeyFace(step.iconName, step.label, x, y, step.colour);
    return 1;
}

// The first byte of a step decides its length: below PAGE_STEP it is a core icon, from TOOL_STEP
// up to ACTIVITY_STEP a tool key of one byte, and otherwise a page or activity step of 4 bytes.
int DrawTutorPath(const unsigned char* path, int maxFaces, int x, int y) {
    int faces = 0;
    for (const unsigned char* p = path; *p && *p != PATH_SEPARATOR && faces < maxFaces;) {
        const int fx = x + faces * SMALL_FACE_STEP;
        if (*p < PAGE_STEP) {
            unsigned char run[MAX_ICON_RUN + 1];
            int len = 0;
            while (p[len] && p[len] < PAGE_STEP && ZEPH_ASSERT(len < MAX_ICON_RUN)) {
                run[len] = p[len];
                ++len;
            }
            faces += DrawIconRow(ROW_CORE_ICONS, run, len, maxFaces - faces, fx, y);
            // Passes the whole run, including icons that were not copied or had no room, so that p
            // stands on the next step.
            while (*p && *p < PAGE_STEP)
                ++p;
        } else if (*p >= TOOL_STEP && *p < ACTIVITY_STEP) {
            faces += DrawIconRow(ROW_TOOL_KEY, p, 1, maxFaces - faces, fx, y);
            ++p;
        } else {
            int len = 1;
            // A path that ends inside a step stops the drawing, so nothing is read beyond the
            // terminator.
            while (len < 4 && p[len])
                ++len;
            if (len < 4) break;
            faces += DrawIconRow(*p >= ACTIVITY_STEP ? ROW_ACTIVITY_KEY : ROW_PAGE_KEY, p, 4,
                                 maxFaces - faces, fx, y);
            p += 4;
        }
    }
    return faces;
}

int ShowTutorPopup(const char* word) {
    if (!status.IconTutor || !bHasWordChar(word)) return 0;
    std::string text(word);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    if (text.empty() || int(text.size()) > IT_MAX_WORD) return 0;
    for (char& c : text)
        c = char(ToLowerChar(uint8_t(c)));
    char* list = nullptr;
    // The lookup comes before the old pop-up is closed, so a word the tutor does not know leaves
    // an open pop-up as it is.
    if (FindTutorWord(text.data(), int(text.size()), &list) <= 0) {
        if (list) FreeBuffer(&list);
        return 0;
    }
    // CloseTutorPopup and StepTutorPopup take timer_cs again inside this lock, so it has to be
    // recursive.
    plat::CScopedLock lock(timer_cs);
    // Must come before the capture, or the old pop-up's faces would be saved as the strip to put
    // back.
    CloseTutorPopup();
    popup.right =
        wp_visible && status.CrntPage != TOOLBOX_PAGE ? STRIP_RIGHT_BESIDE_PREDICTION : STATUS_STRIP_RIGHT;
    popup.under.Capture(STATUS_STRIP_LEFT, STATUS_STRIP_TOP, popup.right - STATUS_STRIP_LEFT + 1,
                        STRIP_HEIGHT);
    ClearStrip();
    popup.list = list;
    popup.next = reinterpret_cast<const unsigned char*>(list);
    popup.repeats = status.NumTutorOnFlySeqs;
    AllocTimerOnce(&popup_timer);
    InitTimer(popup_timer, status.TutorOnFlyDelay * 100, StepTutorPopup);
    StepTutorPopup();
    return 1;
}

// With a count of 3 and a word of 5 paths, three calls draw a path and the fourth closes the
// pop-up, so the last path also stays for a full delay.
void StepTutorPopup() {
    plat::CScopedLock lock(timer_cs);
    if (popup.list == nullptr) return;
    if (*popup.next == 0 || popup.repeats <= 0) {
        CloseTutorPopup();
        return;
    }
    popup.under.Restore(STATUS_STRIP_LEFT, STATUS_STRIP_TOP);
    ClearStrip();
    DrawTutorPath(popup.next, MAX_ROW_FACES, STATUS_STRIP_LEFT, FACE_TOP);
    // Moves to the start of the next path, or to the 0 that makes the next call close the pop-up.
    while (*popup.next && *popup.next != PATH_SEPARATOR)
        ++popup.next;
    if (*popup.next == PATH_SEPARATOR) ++popup.next;
    --popup.repeats;
    RestartTimer(popup_timer);
}

void CloseTutorPopup() {
    plat::CScopedLock lock(timer_cs);
    if (popup.list == nullptr) return;
    StopTimer(popup_timer);
    popup.under.Restore(STATUS_STRIP_LEFT, STATUS_STRIP_TOP);
    // What lay under the pop-up holds the clock of when it opened: the current time is drawn again.
    ForgetShownClock();
    FreeBuffer(&popup.list);
    popup.next = nullptr;
}
