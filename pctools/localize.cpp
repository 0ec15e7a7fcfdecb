// The menu bar's structure and the captions of the menu bar, the welcome dialog and the About box.
#include "pctools/localize.h"

#include <QLocale>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "base/txt.h"
#include "menus/maint.h"
#include "pctools/ATtools.h"
#include "platform/menubar.h"

namespace {

using plat::SMenuEntry;

// Supplies the texts of the menu bar, the About and welcome boxes and the PC dialogs, all taken
// from the table TXT. The menu bar is made in two passes: a structure of ids with mostly empty
// texts is set first, then read back, captioned and set again, so the captions can be renewed
// without rebuilding the structure. Items get their caption by id, submenus by their position,
// which ties the position constants to the order in the structure. Each dialog has a function that
// returns a title and a map from control to text, and the dialog looks its controls up in it.
struct SCaption {
    int id;
    // Index into TXT. An entry must not use index 0, since FindItemCaption returns 0 for "no
    // caption".
    int text_id;
};

// The bare numbers have to match those in BuildMenuStructure. Two items of that structure are
// absent on purpose of the lookup: IDM_VOCAB_DISPLAY, whose caption depends on what is shown, and
// IDM_VOCAB_MANAGEMENT, which brings its own text. The first entry with an id wins.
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

// Entry n captions top menu n of BuildMenuStructure, so a menu added or moved there needs the same
// change here.
constexpr int TOP_MENU_TEXTS[] = {TXT_FILE_1929, TXT_EDIT,       TXT_SPECIAL_KEYS,
                                  TXT_TOOLS,     TXT_VOCABULARY, TXT_HELP_1975};
// Position inside the Tools menu. Separators count: three items at 0 to 2, a separator at 3, then
// the submenu at 4.
constexpr int EMAIL_MENU_POS = 4;
// Position inside the Vocabulary menu, after the two items at 0 and 1.
constexpr int DISPLAY_OPTIONS_MENU_POS = 2;
// The number of consecutive TXT entries, from TXT_THIS_PROGRAM_WILL_HELP on, that may make up the
// welcome text.
constexpr int WELCOME_BODY_PARTS = 12;
constexpr const char* NO_TEXT = "N/A";

// The text stays empty until CaptionItems finds one for the id; an id without a caption would show
// as a blank item.
SMenuEntry Item(int id) {
    return SMenuEntry::Item(id, "");
}

// A submenu has no id, so its caption can only be set later through its position.
SMenuEntry Menu(std::vector<SMenuEntry> items) {
    return SMenuEntry::Submenu("", std::move(items));
}

std::vector<SMenuEntry> BuildMenuStructure() {
    const SMenuEntry sep = SMenuEntry::Separator();
    // The order carries meaning: the captions of the submenus are found by counting entries,
    // separators included. Inserting an entry before a submenu means adapting the position
    // constants and the positions 1 and 2 used in LocalizeMainMenu.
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
    // Worked out at the time of the call, so the menu has to be captioned again after the display
    // changes for the item to show the other text.
    if (id == IDM_VOCAB_DISPLAY)
        return bWwIShown() ? TXT_RETURN_TO_EMULATOR_F2 : TXT_GO_TO_VOCABULARY_DISPLAY;
    for (const SCaption& caption : ITEM_CAPTIONS)
        if (caption.id == id) return caption.text_id;
    // No caption; CaptionItems then leaves the item's text alone.
    return 0;
}

// Items by id; submenus are captioned by their position by the caller.
void CaptionItems(std::vector<SMenuEntry>& entries) {
    // Changes the entries in place and goes into submenus to any depth. Separators match neither
    // branch and stay untouched.
    for (SMenuEntry& entry : entries) {
        if (entry.kind == SMenuEntry::EKind::SUBMENU) {
            CaptionItems(entry.items);
        } else if (entry.kind == SMenuEntry::EKind::ITEM) {
            // With 0 the existing text is kept, which is how the Vocabulary Management item
            // retains the text from the structure.
            if (const int text_id = FindItemCaption(entry.id)) entry.text = TXT[text_id];
        }
    }
}

// Does nothing when the position is past the end or holds something other than a submenu, so a bar
// with fewer entries is left as it is.
void CaptionSubmenu(std::vector<SMenuEntry>& entries, size_t position, int text_id) {
    if (position < entries.size() && entries[position].kind == SMenuEntry::EKind::SUBMENU)
        entries[position].text = TXT[text_id];
}

}  // namespace

void LoadMainMenu() {
    // The structure must be set first, because LocalizeMainMenu starts from the bar it gets back
    // from the platform.
    plat::SetMenuBar(BuildMenuStructure());
    LocalizeMainMenu();
}

void LocalizeMainMenu() {
    // Works on a local copy; the bar changes only when the finished copy is set at the end.
    std::vector<SMenuEntry> bar = plat::GetMenuBar();
    CaptionItems(bar);
    // Stops at the shorter of the bar and the text table, so neither is read past its end.
    for (size_t position = 0; position < bar.size() && position < std::size(TOP_MENU_TEXTS); ++position)
        CaptionSubmenu(bar, position, TOP_MENU_TEXTS[position]);
    // One test covers both menus, as Tools stands before Vocabulary in the bar.
    if (bar.size() > size_t(MENU_POS_VOCABULARY)) {
        CaptionSubmenu(bar[MENU_POS_TOOLS].items, EMAIL_MENU_POS, TXT_EMAIL);
        std::vector<SMenuEntry>& vocabulary = bar[MENU_POS_VOCABULARY].items;
        CaptionSubmenu(vocabulary, DISPLAY_OPTIONS_MENU_POS, TXT_VOCABULARY_DISPLAY_OPTIONS_1963);
        // CaptionSubmenu checks its own position, but the indexing below does not, so the size is
        // tested here.
        if (vocabulary.size() > size_t(DISPLAY_OPTIONS_MENU_POS)) {
            std::vector<SMenuEntry>& options = vocabulary[DISPLAY_OPTIONS_MENU_POS].items;
            // Positions 1 and 2 are the two nested menus that follow the core key assignments item
            // at 0.
            CaptionSubmenu(options, 1, TXT_CORE_VOCABULARY_SEQUENCES);
            CaptionSubmenu(options, 2, TXT_DYNAMIC_ACTIVITIES_1969);
        }
    }
    plat::SetMenuBar(bar);
}

plat::SAboutDialogRequest LocalizeAboutBox() {
    char version[256];
    // The table entry is the format string and needs a string placeholder for SOFTWARE_VERSION. A
    // result longer than 255 characters is cut.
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
        // Relies on the parts standing one after the other in TXT; an entry inserted between them
        // would become part of the message.
        const char* text = TXT[TXT_THIS_PROGRAM_WILL_HELP + part];
        // If the sixth part is "N/A", the body consists of the first five, and later parts are
        // ignored even if they hold text.
        if (text[0] == 0 || std::strcmp(text, NO_TEXT) == 0) break;
        // Nothing is put between the parts, so spaces and line breaks have to be in the texts
        // themselves.
        request.body += text;
    }
    return request;
}

// ---- The PC dialogs ----

namespace {

// The counterpart of SCaption for dialogs, keyed by a control instead of a menu item.
struct SControlCaption {
    int control;
    int text_id;
};

// The common builder behind the dialog functions below. It reads TXT at each call, so a caller
// gets the texts the table holds at that moment. A control given twice keeps the later text.
SDialogCaptions Captions(int title_id, std::initializer_list<SControlCaption> controls) {
    SDialogCaptions captions;
    captions.title = TXT[title_id];
    for (const SControlCaption& control : controls)
        captions.controls[control.control] = TXT[control.text_id];
    return captions;
}

// The Write-with-Icons group of the preferences and of the set-up dialog.
void AddWwiGroup(SDialogCaptions& captions) {
    // Only the controls of this temporary set are used; its title is dropped, because the
    // receiving dialog has its own.
    const SDialogCaptions group =
        Captions(TXT_RUZOD_UVER_IVERO_SETTINGS, {{IDC_ICON_SIZE, TXT_ICON_SIZE_INCHES},
                                                 {IDC_APPEARANCE, TXT_APPEARANCE},
                                                 {IDC_INSTRUCTIONS, TXT_INSTRUCTIONS_ON_PAGE},
                                                 {IDC_ICON_ON_BACKGROUND, TXT_ICON_ON_KEY_BACKGROUND},
                                                 {IDC_ICONS_ONLY, TXT_ICONS_ONLY_NO_TYPED},
                                                 {IDC_FUNCTIONALITY, TXT_FUNCTIONALITY},
                                                 {IDC_CORE_ONLY, TXT_CORE_ONLY_NO_ACTIVITY},
                                                 {IDC_SEQUENCE_CHOICES, TXT_ICON_SEQUENCE_CHOICES},
                                                 {IDC_PHRASES, TXT_AUTOMATIC_PHRASE_HANDLING},
                                                 {IDC_ONE_SIZE, TXT_CHOOSE_ONE_SIZE_FOR},
                                                 {IDC_DRAW_ACTUAL_SIZE, TXT_DRAW_ICONS_ACTUAL_SIZE}});
    // insert does not replace existing keys, so a caption the dialog has already set for a control
    // wins over the group's.
    captions.controls.insert(group.controls.begin(), group.controls.end());
}

// The text needs two integer placeholders, filled in the order first, second. The result is cut at
// 511 characters.
std::string Formatted(int text_id, int first, int second) {
    char text[512];
    std::snprintf(text, sizeof text, TXT[text_id], first, second);
    return text;
}

}  // namespace

const std::string& SDialogCaptions::Text(int control) const {
    // Static, so that the reference returned for an unknown control stays valid after the call. A
    // reference to a found text lives only as long as the captions object and its entry.
    static const std::string none;
    const auto found = controls.find(control);
    return found == controls.end() ? none : found->second;
}

SDialogCaptions LocalizeIconRationaleDialog() {
    // The OK control carries the save text here, so the button's role has to be taken from its id
    // and not from its caption.
    return Captions(TXT_ICON_RATIONALE, {{IDC_OK, TXT_SAVE}, {IDC_CANCEL, TXT_CANCEL}});
}

SDialogCaptions LocalizePreferencesDialog() {
    // IDC_WWI_SETTINGS gets the same text that AddWwiGroup uses as the title of its temporary set
    // and then drops; without this entry the heading would be missing.
    SDialogCaptions captions = Captions(TXT_PREFERENCES, {{IDC_GRAPHICS_PROGRAM, TXT_SET_GRAPHICS_PROGRAM},
                                                          {IDC_WORD_PROCESSOR, TXT_SET_WORD_PROCESSOR},
                                                          {IDC_ACTIVATION_BEEPS, TXT_ACTIVATION_BEEPS},
                                                          {IDC_SHOW_WELCOME, TXT_SHOW_WELCOME_MESSAGE},
                                                          {IDC_LABELS, TXT_VOCABULARY_OUTPUT_LABELS},
                                                          {IDC_SHOW_WWI_SETUP, TXT_S_HOW_RUZOD_UVER},
                                                          {IDC_WWI_SETTINGS, TXT_RUZOD_UVER_IVERO_SETTINGS},
                                                          {IDC_BUILDER_STYLE, TXT_VOCABULARY_BUILDER_STYLE},
                                                          {IDC_WINDOWS_STYLE, TXT_WINDOWS_STYLE},
                                                          {IDC_DEVICE_STYLE, TXT_HOC_DEVICE_STYLE},
                                                          {IDC_BROWSER_STYLE, TXT_FILE_BROWSER_STYLE},
                                                          {IDC_WINDOWS_PICKER, TXT_WINDOWS_STYLE_FILE_PICKER},
                                                          {IDC_DEVICE_BROWSER, TXT_HOC_DEVICE_STYLE_FILE},
                                                          {IDC_CANCEL, TXT_CANCEL}});
    // Adds the controls that this dialog shares with the set-up dialog, so a change to the group
    // reaches both.
    AddWwiGroup(captions);
    return captions;
}

SDialogCaptions LocalizeWwiSetupDialog() {
    // Has no entry for IDC_WWI_SETTINGS, unlike the preferences, so Text returns an empty string
    // for that control.
    SDialogCaptions captions =
        Captions(TXT_RUZOD_UVER_IVERO, {{IDC_SHOW_WWI_SETUP, TXT_SHOW_SET_UP_AT}, {IDC_CANCEL, TXT_CANCEL}});
    AddWwiGroup(captions);
    return captions;
}

SDialogCaptions LocalizeActivityRowChoices() {
    // The cancel control is captioned as the choice of no activity key, so here it offers an
    // answer and not just a way out.
    return Captions(TXT_ACTIVITY_ROW_CHOICES,
                    {{IDC_SELECTION_TEXT, TXT_SELECT_AN_ACTIVITY_ROW}, {IDC_CANCEL, TXT_NO_ACTIVITY_KEY}});
}

SDialogCaptions LocalizePageKeyChoices(const std::string& caller_text) {
    SDialogCaptions captions = Captions(
        TXT_PAGE_KEY_CHOICES, {{IDC_SELECTION_TEXT, TXT_SELECT_A_PAGE_ITEM}, {IDC_CANCEL, TXT_NO_PAGE_KEY}});
    // Passed on unchanged from the caller; it is the one text of this dialog that does not come
    // from TXT.
    captions.controls[IDC_CALLER_TEXT] = caller_text;
    return captions;
}

SDialogCaptions LocalizeCoreIconsDialog() {
    // This dialog and the ones for pages and activities use the same two controls and differ only
    // in their texts.
    return Captions(TXT_CORE_ICONS, {{IDC_LIST_TITLE, TXT_SELECT_A_CORE_ICON}, {IDC_CANCEL, TXT_CANCEL}});
}

SDialogCaptions LocalizePagesDialog() {
    return Captions(TXT_PAGES, {{IDC_LIST_TITLE, TXT_SELECT_A_PAGE}, {IDC_CANCEL, TXT_CANCEL}});
}

SDialogCaptions LocalizeActivitiesDialog() {
    return Captions(TXT_ACTIVITIES_2164,
                    {{IDC_LIST_TITLE, TXT_SELECT_AN_ACTIVITY}, {IDC_CANCEL, TXT_CANCEL}});
}

SDialogCaptions LocalizeSequenceSelectionDialog() {
    // IDC_SEQUENCE_CHOICES also appears in the shared group with another text. That does not
    // clash, as every dialog gets a map of its own.
    return Captions(TXT_ICON_SEQUENCE_SELECTION,
                    {{IDC_CANCEL, TXT_CANCEL}, {IDC_SEQUENCE_CHOICES, TXT_SHOW_ICON_SEQUENCE_CHOICES}});
}

SDialogCaptions LocalizePlayWavDialog() {
    // There is no entry for IDC_CANCEL, so looking that control up gives an empty string.
    return Captions(TXT_PLAY_WAV_FILE_2183, {{IDC_LIST_TITLE, TXT_AVAILABLE_WAV_FILES},
                                             {IDC_PLAY, TXT_PLAY_2185},
                                             {IDC_STOP, TXT_STOP_2186},
                                             {IDC_SAVE_AS, TXT_SAVE_AS_2187}});
}

SDialogCaptions LocalizeWordListsDialog() {
    // ChooseListToUse takes its button texts from here by control id, so a button added to its
    // table needs an entry here or it stays blank. IDC_CANCEL is the exit button.
    return Captions(TXT_WORD_SEQUENCE_LISTS, {{IDC_CANCEL, TXT_EXIT},
                                              {IDC_DELETE_LIST, TXT_DELETE_LIST},
                                              {IDC_MERGE_LIST, TXT_MERGE_LIST},
                                              {IDC_LOAD_LIST, TXT_LOAD_LIST},
                                              {IDC_BACKUP_LIST, TXT_BACKUP_LIST},
                                              {IDC_LIST_LABEL, TXT_AVAILABLE_LISTS},
                                              {IDC_WORD_LIST, TXT_CHOOSE_WORD_LIST},
                                              {IDC_SEQUENCE_LIST, TXT_CHOOSE_SEQUENCE_LIST}});
}

SDialogCaptions LocalizeWordListWordsDialog(int words_not_found, int words_in_list) {
    SDialogCaptions captions =
        Captions(TXT_WORD_LIST_WORDS, {{IDC_WORDS_SAVE, TXT_SAVE}, {IDC_CANCEL, TXT_CONTINUE}});
    // The count of missing words comes first, then the size of the list: 3 missing words out of 40
    // are passed as 3, 40. Swapping the arguments would still compile, as both are int.
    captions.controls[IDC_WORDS_NOT_FOUND] =
        Formatted(TXT_WORDS_OF_NOT_FOUND, words_not_found, words_in_list);
    return captions;
}

SDialogCaptions LocalizeVocabularyBuilderDialog(bool bWordOrder, bool bLastIconOrder) {
    // The first-icon order is the default, used when neither flag is set.
    int visible = TXT_VISIBLE_WORDS_AND_PHRASES_FIRST;
    int hidden = TXT_HIDDEN_WORDS_AND_PHRASES_FIRST;
    // Word order is tested first, so bLastIconOrder has no effect when both flags are true. The
    // two labels are always changed as a pair.
    if (bWordOrder) {
        visible = TXT_VISIBLE_WORDS_AND_PHRASES;
        hidden = TXT_HIDDEN_WORDS_AND_PHRASES;
    } else if (bLastIconOrder) {
        visible = TXT_VISIBLE_WORDS_AND_PHRASES_LAST;
        hidden = TXT_HIDDEN_WORDS_AND_PHRASES_LAST;
    }
    // Only the two list labels depend on the order; after a change of order a new set of captions
    // is needed to get the matching ones.
    return Captions(TXT_VOCABULARY_BUILDER_1896, {{IDC_VISIBLE_LABEL, visible},
                                                  {IDC_HIDDEN_LABEL, hidden},
                                                  {IDC_USE_LISTS, TXT_USE_LISTS},
                                                  {IDC_IMPORT_LIST, TXT_IMPORT_NEW_LIST},
                                                  {IDC_SAVE_LIST, TXT_SAVE_LIST},
                                                  {IDC_SHOW, TXT_SHOW_1900},
                                                  {IDC_HIDE, TXT_HIDE_1901},
                                                  {IDC_SHOW_ALL, TXT_SHOW_ALL_1902},
                                                  {IDC_HIDE_ALL, TXT_HIDE_ALL_1903},
                                                  {IDC_DISPLAY_LABEL, TXT_DISPLAY},
                                                  {IDC_WORDS_ONLY, TXT_WORDS_ONLY},
                                                  {IDC_ICONS_AND_WORDS, TXT_ICONS_WORDS},
                                                  {IDC_SORT_LABEL, TXT_SORT_LIST_BY},
                                                  {IDC_SORT_WORDS, TXT_WORDS_1908},
                                                  {IDC_SORT_FIRST_ICONS, TXT_FIRST_ICONS},
                                                  {IDC_SORT_LAST_ICONS, TXT_LAST_ICONS},
                                                  {IDC_ENABLE_MASKING, TXT_ENABLE_MASKING},
                                                  {IDC_OK, TXT_SAVE_MASK_INFO},
                                                  {IDC_CANCEL, TXT_CANCEL}});
}

SDialogCaptions LocalizeSaveListDialog(bool bSequenceList) {
    // TXT_SAVE_LIST_AS serves both as the window title and as the heading of the group of kinds.
    // Only IDC_LIST_LABEL depends on the parameter, and SaveVisibleListWithDialog calls this again
    // for that label whenever the kind changes.
    return Captions(TXT_SAVE_LIST_AS, {{IDC_SAVE_AS_LABEL, TXT_SAVE_LIST_AS},
                                       {IDC_WORD_LIST, TXT_WORD_LIST_MAY_SHOW},
                                       {IDC_SEQUENCE_LIST, TXT_SEQUENCE_LIST_ONLY_SHOW},
                                       {IDC_NEW_LIST_LABEL, TXT_ENTER_NEW_LIST_NAME},
                                       {IDC_CANCEL, TXT_CANCEL},
                                       {IDC_LIST_LABEL, bSequenceList ? TXT_EXISTING_SEQUENCE_LISTS
                                                                      : TXT_EXISTING_WORD_LISTS}});
}

SDialogCaptions LocalizeImportedWordListDialog(const std::string& list_name) {
    SDialogCaptions captions = Captions(TXT_IMPORTED_WORD_LIST, {{IDC_CANCEL, TXT_CANCEL}});
    char text[512];
    // The text needs one string placeholder for the list name. A long name cannot overrun the
    // buffer; the result is cut at 511 characters.
    std::snprintf(text, sizeof text, TXT[TXT_ENTER_A_NAME_FOR], list_name.c_str());
    captions.controls[IDC_NEW_LIST_LABEL] = text;
    return captions;
}

SDialogCaptions LocalizeVocabularySortDialog() {
    // The sort texts are the same entries the vocabulary builder uses, so a change to them in TXT
    // shows in both dialogs.
    return Captions(TXT_VOCABULARY_SORT, {{IDC_SORT_STEP1, TXT_FIRST_SET_UP_VOCABULARY},
                                          {IDC_SORT_STEP2, TXT_THEN_SELECT_CREATE_VOCABULARY},
                                          {IDC_BUILDER_SETUP, TXT_VOCABULARY_BUILDER_SETUP_2216},
                                          {IDC_CREATE_DOCUMENT, TXT_CREATE_VOCABULARY_DOCUMENT},
                                          {IDC_SORT_LABEL, TXT_SORT_LIST_BY},
                                          {IDC_SORT_WORDS, TXT_WORDS_1908},
                                          {IDC_SORT_FIRST_ICONS, TXT_FIRST_ICONS},
                                          {IDC_SORT_LAST_ICONS, TXT_LAST_ICONS},
                                          {IDC_CANCEL, TXT_CANCEL}});
}

bool bIsUsEnglishInputLanguage() {
    // Goes by the locale of the system, which is not the same thing as the active keyboard layout.
    const QLocale locale = QLocale::system();
    // The C locale names no real language or country; it is treated as US English.
    if (locale.language() == QLocale::C) return true;
    // Both parts have to match: en_US gives true, while en_GB fails on the territory and es_US on
    // the language.
    return locale.language() == QLocale::English && locale.territory() == QLocale::UnitedStates;
}
