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
    {IDM_NEW, 1930},
    {IDM_OPEN, 1931},
    {IDM_SAVE, 1932},
    {IDM_SAVE_AND_OPEN, 1933},
    {IDM_PREFERENCES, 1934},
    {IDM_TOOLBOX, 1927},
    {IDM_TOOLBOX2, 1927},
    {IDM_HIDE_MENU_BAR, 1935},
    {IDM_EXIT, 1936},
    {32707, 1938},
    {32708, 1939},
    {32709, 1940},
    {32710, 1941},
    {32711, 1942},
    {32712, 1943},
    {32713, 1944},
    {IDM_FIND_NEXT, 1945},
    {IDM_USER_KEY1, 1979},
    {IDM_USER_KEY2, 1980},
    {IDM_USER_KEY3, 1981},
    {IDM_SETUP_KEY, 1948},
    {IDM_MEMORY_TRANSFER, 1951},
    {IDM_SCREEN_CAPTURE, 1952},
    {32716, 1954},
    {32721, 1955},
    {32736, 1956},
    {IDM_BROWSE_ICONS, 1957},
    {IDM_GO_TO_FIRST_PROGRAM, 1958},
    {IDM_GO_TO_SECOND_PROGRAM, 1960},
    {IDM_CORE_KEY_ASSIGNMENTS, 1964},
    {32730, 1966},
    {32731, 1967},
    {32732, 1968},
    {32733, 1966},
    {32734, 1967},
    {32735, 1968},
    {IDM_SPECIFIC_ACTIVITY, 1970},
    {IDM_SPECIFIC_PAGE, 1971},
    {IDM_PLAY_WAV, 1972},
    {IDM_LOOKUP_VOCABULARY, 1973},
    {IDM_WWI, 1974},
    {IDM_VOCAB_SORT, 2220},
    {IDM_HELP, 1976},
    {IDM_WELCOME, 1977},
    {IDM_ABOUT, 1978},
};

constexpr int TOP_MENU_TEXTS[] = {1929, 1937, 1946, 1949, 1961, 1975};  // File, Edit ... Help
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
