// The ICON-TUTOR function: the word the user asks for and the screen of the paths that say it.
#include "screen/tutor_search.h"

#include <cstring>
#include <string>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/buffer.h"
#include "base/crt.h"
#include "base/fncodes.h"
#include "base/function_table.h"
#include "base/txt.h"
#include "runtime/globals.h"
#include "runtime/uimode.h"
#include "screen/activity.h"
#include "screen/display.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/msgbox.h"
#include "screen/prompt.h"
#include "screen/tutorpopup.h"
#include "vocab/dbase.h"
#include "vocab/dbfiles.h"
#include "vocab/tutor.h"

namespace {

constexpr int MAX_PATH_FACES = 6;
constexpr int FIRST_LINE_Y = 150;
constexpr int LINE_STEP_PX = 45;
constexpr int LINE_LEFT_X = 10;
constexpr int NAME_CHAR_PX = 8;
constexpr int NAME_TEXT_DY = 16;
// OK on the bottom row's last cell, where every menu has it and where scanning reaches it.
constexpr uint8_t OK_KEY = 0x48;
constexpr int MATCHES_BUTTON = 9;

// The paths on show (a scratch buffer).
char* shown_paths = nullptr;

// "%s " with the activity's name, or "*%s* " for an activity without its own icon.
std::string ActivityNameText(const unsigned char* step) {
    const char key[3] = {char(ACT_HEADER_KIND), char(step[1] - 1), char(step[2] - 1)};
    char icon[DB_ICON_NAME_LEN + 1] = "";
    char name[DB_LABEL_LEN + 1] = "";
    if (FetchDbRecord(ACT_AREA, key, 3, nullptr, icon, name, nullptr, nullptr, nullptr, nullptr, nullptr) < 0)
        return "";
    return icon[0] ? std::string(name) + " " : "*" + std::string(name) + "* ";
}

// One path on its own line: every step's key face, activity steps after the activity's name.
void DrawPathLine(const unsigned char* path, int y) {
    int x = LINE_LEFT_X;
    int faces = 0;
    for (const unsigned char* p = path; *p && *p != PATH_SEPARATOR && faces < MAX_PATH_FACES;) {
        const int length = bIsKeyStep(*p) ? KEY_STEP_BYTES : 1;
        if (*p >= ACTIVITY_STEP) {
            const std::string name = ActivityNameText(p);
            DrawSmallTextAt(x, y + NAME_TEXT_DY, 0x000000, KEY_AREA_GREY, name.c_str(), 0, 0);
            x += int(name.size()) * NAME_CHAR_PX;
        }
        unsigned char step[KEY_STEP_BYTES + 1] = {};
        std::memcpy(step, p, size_t(length));
        const int drawn = DrawTutorPath(step, MAX_PATH_FACES - faces, x, y);
        faces += drawn;
        x += drawn * SMALL_FACE_STEP;
        p += length;
    }
}

void OnMatches(int action, int) {
    if (action == MENU_SELECT || action == MENU_SELECT_LEFT) {
        in_menu = 0;
        return;
    }
    if (action != MENU_DRAW || !shown_paths) return;
    int y = FIRST_LINE_Y;
    for (const auto* p = reinterpret_cast<const unsigned char*>(shown_paths); *p; y += LINE_STEP_PX) {
        DrawPathLine(p, y);
        while (*p && *p != PATH_SEPARATOR)
            ++p;
        if (*p) ++p;
    }
}

const MenuItem matches_rows[] = {
    {OnMatches, -1, 1, OK_KEY, MATCHES_BUTTON, TXT_OK, 0, 0, 0, 0, 0},
};
const MenuHeader matches_menu{MENU_ID_TUTOR_MATCHES, matches_rows};

// The word is spelled on the keyboard the tutor shows: ICON-TUTOR's is the user's own spelling keyboard,
// whose spelling page has no Cancel key. A word left empty goes back, and the prompt says so there.
const char* WayBackFromTheWordPrompt() {
    const int qwerty = tutor_running ? status.QwertySpell : status.StoreQwertySpell;
    return qwerty ? nullptr : "Select OK with no word to go back.";
}

// ICON-TUTOR.
int RunIconTutorFunction(int, int bExecute) {
    if (!bExecute) return 1;
    tutor_running = 1;
    RunIconTutor();
    tutor_running = 0;
    return 1;
}

}  // namespace

void RegisterTutorFunctions() {
    RegisterFunctionHandler(FN_ICON_TUTOR, RunIconTutorFunction);
}

int RunIconTutor() {
    if (bAnyAreaModified() || (status.ITNeedsBuilt && !status.ITManualUpd)) SaveDatabase(0, 1, 0, 0);
    char word[IT_MAX_WORD + 1] = "";
    int length = 0;
    const int bWasInMenu = in_menu;
    if (!bWasInMenu) SaveUiMode();
    if (PromptForText(IT_MAX_WORD, word, &length, FN_PROMPT_OK, TXT[TXT_ENTER_WORD_TO_FIND], 0, 0,
                      WayBackFromTheWordPrompt()) &&
        length > 0) {
        RestoreTutorArea();
        // The typed text is made a word as a stored message is ("I am happy." finds "i am happy").
        const std::string typed(word, size_t(length));
        length = MakeTutorWord(typed.c_str(), word, nullptr, nullptr);
        if (length > 0 && FindTutorWord(word, length, &shown_paths) >= 0) {
            RunMenu(&matches_menu, 1, JoinMessageLines(TXT[TXT_MATCHING_SEQUENCE_S_FOR], word), 0, 1, 0);
            FreeBuffer(&shown_paths);
        } else {
            DeviceMessageBoxById(MSGBOX_OK, TXT_NO_MATCHES_FOUND);
        }
    }
    if (!bWasInMenu) RestoreUiMode();
    return 1;
}
