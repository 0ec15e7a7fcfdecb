// The menu bar's structure and the captions of the menu bar, the welcome dialog and the About box.
#include "pctools/localize.h"

#include <QLocale>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/txt.h"
#include "menus/maint.h"
#include "pctools/ATtools.h"
#include "platform/menubar.h"

namespace {

using plat::SMenuEntry;

struct SCaption {
    int id;
    int text_id;
};

constexpr SCaption ITEM_CAPTIONS[] = {
    {IDM_NEW, TXT_NEW_CTRL_N},
    {IDM_OPEN, TXT_OPEN_CTRL_O},
    {IDM_SAVE, TXT_SAVE_CTRL_S},
    {IDM_SAVE_AND_OPEN, TXT_SAVE_AND_OPEN},
    {IDM_PREFERENCES, TXT_PREFERENCES_1934},
    {IDM_TOOLBOX, TXT_GO_TO_TOOLBOX_F9},
    {IDM_TOOLBOX2, TXT_GO_TO_TOOLBOX_F9},
    {IDM_HIDE_MENU_BAR, TXT_HIDE_MENU_BAR_F4},
    {IDM_EXIT, TXT_E_XIT},
    {32707, TXT_UNDO_CTRL_Z},
    {32708, TXT_CU_T_CTRL_X},
    {32709, TXT_COPY_CTRL_C},
    {32710, TXT_PASTE_CTRL_V},
    {32711, TXT_CLE_AR_DEL},
    {32712, TXT_SELECT_A_LL_CTRL},
    {32713, TXT_FIND_CTRL_F},
    {IDM_FIND_NEXT, TXT_FIND_NEXT_F3},
    {IDM_USER_KEY1, TXT_USER_KEY_1_ALT},
    {IDM_USER_KEY2, TXT_USER_KEY_2_ALT},
    {IDM_USER_KEY3, TXT_USER_KEY_3_ALT},
    {IDM_SETUP_KEY, TXT_SETUP_KEY_F12},
    {IDM_MEMORY_TRANSFER, TXT_MEMORY_TRANSFER_MTI},
    {IDM_SCREEN_CAPTURE, TXT_SCREEN_CAPTURE_CTRL_G},
    {32716, TXT_MEMORY_TRANSFER_FILE_MTI},
    {32721, TXT_SCREEN_CAPTURE_FILE_BMP},
    {32736, TXT_VOCABULARY_FILE_RTF},
    {IDM_BROWSE_ICONS, TXT_BROWSE_ICONS},
    {IDM_GO_TO_FIRST_PROGRAM, TXT_GO_TO_BRINDLEWICK_CTRL},
    {IDM_GO_TO_SECOND_PROGRAM, TXT_GO_TO_QUELLSTONE_CTRL},
    {IDM_CORE_KEY_ASSIGNMENTS, TXT_CORE_KEY_ASSIGNMENTS},
    {32730, TXT_STARTS_WITH},
    {32731, TXT_ENDS_WITH},
    {32732, TXT_CONTAINS_1968},
    {32733, TXT_STARTS_WITH},
    {32734, TXT_ENDS_WITH},
    {32735, TXT_CONTAINS_1968},
    {IDM_SPECIFIC_ACTIVITY, TXT_SPECIFIC_ACTIVITY},
    {IDM_SPECIFIC_PAGE, TXT_SPECIFIC_PAGE},
    {IDM_PLAY_WAV, TXT_PLAY_WAV_FILE},
    {IDM_LOOKUP_VOCABULARY, TXT_LOOK_UP_VOCABULARY_LOCATION},
    {IDM_WWI, TXT_RUZOD_UVER_IVERO_F11},
    {IDM_VOCAB_SORT, TXT_VOCABULARY_SORT},
    {IDM_HELP, TXT_CORVALE_LITE_TALVERON_ZEPH},
    {IDM_WELCOME, TXT_WELCOME_MESSAGE},
    {IDM_ABOUT, TXT_ABOUT_CORVALE_LITE_TALVERON},
};

constexpr int TOP_MENU_TEXTS[] = {TXT_FILE_1929, TXT_EDIT,       TXT_SPECIAL_KEYS,
                                  TXT_TOOLS,     TXT_VOCABULARY, TXT_HELP_1975};
constexpr int EMAIL_MENU_POS = 4;
constexpr int DISPLAY_OPTIONS_MENU_POS = 2;
constexpr int WELCOME_BODY_PARTS = 12;
constexpr const char* NO_TEXT = "N/A";

SMenuEntry Item(int id) {
    return SMenuEntry::Item(id, "");
}

SMenuEntry Menu(std::vector<SMenuEntry> items) {
    return SMenuEntry::Submenu("", std::move(items));
}

std::vector<SMenuEntry> BuildMenuStructure() {
    const SMenuEntry sep = SMenuEntry::Separator();
    return {
        Menu({Item(IDM_NEW), Item(IDM_OPEN), Item(IDM_SAVE), Item(IDM_SAVE_AND_OPEN), sep,
              Item(IDM_PREFERENCES), sep, Item(IDM_EXIT)}),
        Menu({Item(32707), Item(32708), Item(32709), Item(32710), Item(32711), Item(32712), sep, Item(32713),
              Item(IDM_FIND_NEXT)}),
        Menu({Item(IDM_TOOLBOX), Item(IDM_USER_KEY1), Item(IDM_USER_KEY2), Item(IDM_USER_KEY3),
              Item(IDM_SETUP_KEY), sep, Item(IDM_HIDE_MENU_BAR)}),
        Menu({Item(IDM_MEMORY_TRANSFER), Item(IDM_SCREEN_CAPTURE), Item(IDM_BROWSE_ICONS), sep,
              Menu({Item(32716), Item(32721), Item(32736)}), sep, Item(IDM_GO_TO_FIRST_PROGRAM),
              Item(IDM_GO_TO_SECOND_PROGRAM)}),
        Menu({Item(IDM_WWI), Item(IDM_VOCAB_DISPLAY),
              Menu({Item(IDM_CORE_KEY_ASSIGNMENTS), Menu({Item(32730), Item(32731), Item(32732)}),
                    Menu({Item(32733), Item(32734), Item(32735)}), Item(IDM_SPECIFIC_ACTIVITY),
                    Item(IDM_SPECIFIC_PAGE)}),
              Item(IDM_PLAY_WAV), Item(IDM_LOOKUP_VOCABULARY), Item(IDM_VOCAB_SORT), sep,
              SMenuEntry::Item(IDM_VOCAB_MANAGEMENT, "Vocabulary &Management...")}),
        Menu({Item(IDM_HELP), Item(IDM_WELCOME), sep, Item(IDM_ABOUT)}),
    };
}

int FindItemCaption(int id) {
    if (id == IDM_VOCAB_DISPLAY)
        return bWwIShown() ? TXT_RETURN_TO_EMULATOR_F2 : TXT_GO_TO_VOCABULARY_DISPLAY;
    for (const SCaption& caption : ITEM_CAPTIONS)
        if (caption.id == id) return caption.text_id;
    return 0;
}

// Items by id; submenus are captioned by their position by the caller.
void CaptionItems(std::vector<SMenuEntry>& entries) {
    for (SMenuEntry& entry : entries) {
        if (entry.kind == SMenuEntry::EKind::SUBMENU) {
            CaptionItems(entry.items);
        } else if (entry.kind == SMenuEntry::EKind::ITEM) {
            if (const int text_id = FindItemCaption(entry.id)) entry.text = TXT[text_id];
        }
    }
}

void CaptionSubmenu(std::vector<SMenuEntry>& entries, size_t position, int text_id) {
    if (position < entries.size() && entries[position].kind == SMenuEntry::EKind::SUBMENU)
        entries[position].text = TXT[text_id];
}

}  // namespace

void LoadMainMenu() {
    plat::SetMenuBar(BuildMenuStructure());
    LocalizeMainMenu();
}

void LocalizeMainMenu() {
    std::vector<SMenuEntry> bar = plat::GetMenuBar();
    CaptionItems(bar);
    for (size_t position = 0; position < bar.size() && position < std::size(TOP_MENU_TEXTS); ++position)
        CaptionSubmenu(bar, position, TOP_MENU_TEXTS[position]);
    if (bar.size() > size_t(MENU_POS_VOCABULARY)) {
        CaptionSubmenu(bar[MENU_POS_TOOLS].items, EMAIL_MENU_POS, TXT_EMAIL);
        std::vector<SMenuEntry>& vocabulary = bar[MENU_POS_VOCABULARY].items;
        CaptionSubmenu(vocabulary, DISPLAY_OPTIONS_MENU_POS, TXT_VOCABULARY_DISPLAY_OPTIONS_1963);
        if (vocabulary.size() > size_t(DISPLAY_OPTIONS_MENU_POS)) {
            std::vector<SMenuEntry>& options = vocabulary[DISPLAY_OPTIONS_MENU_POS].items;
            CaptionSubmenu(options, 1, TXT_CORE_VOCABULARY_SEQUENCES);
            CaptionSubmenu(options, 2, TXT_DYNAMIC_ACTIVITIES_1969);
        }
    }
    plat::SetMenuBar(bar);
}

plat::SAboutDialogRequest LocalizeAboutBox() {
    char version[256];
    std::snprintf(version, sizeof version, TXT[TXT_CORVALE_TALVERON_ZEPH_FOR], SOFTWARE_VERSION);
    return {TXT[TXT_ABOUT_CORVALE_LITE_TALVERON_ZEPH], version, TXT[TXT_HALDRIC_OSVANE_COMPANY]};
}

plat::SCheckDialogRequest LocalizeWelcomeBox() {
    plat::SCheckDialogRequest request;
    request.title = TXT[TXT_WELCOME_CORVALE_LITE_TALVERON];
    request.heading = TXT[TXT_WELCOME_TO_THE_CORVALE];
    request.check_box_text = TXT[TXT_SHOW_WELCOME_MESSAGE_AT];
    // The joining stops at an empty entry, and at the table's "N/A" that stands for no text.
    for (int part = 0; part < WELCOME_BODY_PARTS; ++part) {
        const char* text = TXT[TXT_THIS_PROGRAM_WILL_HELP + part];
        if (text[0] == 0 || std::strcmp(text, NO_TEXT) == 0) break;
        request.body += text;
    }
    return request;
}

bool bIsUsEnglishInputLanguage() {
    const QLocale locale = QLocale::system();
    if (locale.language() == QLocale::C) return true;
    return locale.language() == QLocale::English && locale.territory() == QLocale::UnitedStates;
}
