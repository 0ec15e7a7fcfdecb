// Every caption of the PC dialogs comes from the text table: each dialog's title and control texts, by
// control id, as the table holds them (and only those controls).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/txt.h"
#include "pctools/localize.h"

namespace {

// Checks dialog captions in two ways. The first test holds a table of cases, pairing the captions
// a Localize function returned with the text ids expected for the title and the controls; a loop
// looks the ids up in TXT and compares whole maps. The second test passes arguments that change
// the wording and compares the results with literal English. A control number has a meaning only
// within its dialog: 32788 stands for one text id in the preferences and another in the set-up
// dialog, so expectations are kept per case and never merged across dialogs.
struct SDialogCase {
    const char* name;
    SDialogCaptions captions;
    int title_id;
    std::map<int, int> control_ids;  // control -> text id
};

// The Write-with-Icons group of the preferences and of the set-up dialog.
std::map<int, int> WithWwiGroup(std::map<int, int> controls) {
    // insert leaves a key that is already present untouched, so if a dialog's own list named one
    // of these control ids, its text would win over the group's. Neither caller below overlaps:
    // the set-up dialog passes 2 entries and gets back 13, its own plus these 11.
    controls.insert({{1037, TXT_ICON_SIZE_INCHES},
                     {32790, TXT_APPEARANCE},
                     {1035, TXT_INSTRUCTIONS_ON_PAGE},
                     {1033, TXT_ICON_ON_KEY_BACKGROUND},
                     {1036, TXT_ICONS_ONLY_NO_TYPED},
                     {32791, TXT_FUNCTIONALITY},
                     {1039, TXT_CORE_ONLY_NO_ACTIVITY},
                     {1034, TXT_ICON_SEQUENCE_CHOICES},
                     {1038, TXT_AUTOMATIC_PHRASE_HANDLING},
                     {1042, TXT_CHOOSE_ONE_SIZE_FOR},
                     {1032, TXT_DRAW_ICONS_ACTUAL_SIZE}});
    return controls;
}

TEST(PcDialogCaptions, EveryDialogIsCaptionedFromTheTextTableById) {
    // The Localize calls run while this list is built, so the captions are snapshots taken before
    // the first comparison. Controls are given by number, and a caption that moves to another id
    // fails. Where a function takes arguments, the row pins a single state: 246 is the word order
    // and 188 the word lists; the next test tries other states.
    const std::vector<SDialogCase> cases = {
        {"183", LocalizeIconRationaleDialog(), TXT_ICON_RATIONALE, {{1, TXT_SAVE}, {2, TXT_CANCEL}}},
        {"225", LocalizePreferencesDialog(), TXT_PREFERENCES,
         WithWwiGroup({{32704, TXT_SET_GRAPHICS_PROGRAM},
                       {32705, TXT_SET_WORD_PROCESSOR},
                       {32787, TXT_ACTIVATION_BEEPS},
                       {32737, TXT_SHOW_WELCOME_MESSAGE},
                       {32726, TXT_VOCABULARY_OUTPUT_LABELS},
                       {32788, TXT_S_HOW_RUZOD_UVER},
                       {32789, TXT_RUZOD_UVER_IVERO_SETTINGS},
                       {1085, TXT_VOCABULARY_BUILDER_STYLE},
                       {1086, TXT_WINDOWS_STYLE},
                       {1087, TXT_HOC_DEVICE_STYLE},
                       {1082, TXT_FILE_BROWSER_STYLE},
                       {1083, TXT_WINDOWS_STYLE_FILE_PICKER},
                       {1084, TXT_HOC_DEVICE_STYLE_FILE},
                       {2, TXT_CANCEL}})},
        {"105", LocalizeWwiSetupDialog(), TXT_RUZOD_UVER_IVERO,
         WithWwiGroup({{32788, TXT_SHOW_SET_UP_AT}, {2, TXT_CANCEL}})},
        {"186 activity row",
         LocalizeActivityRowChoices(),
         TXT_ACTIVITY_ROW_CHOICES,
         {{1010, TXT_SELECT_AN_ACTIVITY_ROW}, {2, TXT_NO_ACTIVITY_KEY}}},
        {"185", LocalizeCoreIconsDialog(), TXT_CORE_ICONS, {{1090, TXT_SELECT_A_CORE_ICON}, {2, TXT_CANCEL}}},
        {"180", LocalizePagesDialog(), TXT_PAGES, {{1090, TXT_SELECT_A_PAGE}, {2, TXT_CANCEL}}},
        {"181",
         LocalizeActivitiesDialog(),
         TXT_ACTIVITIES_2164,
         {{1090, TXT_SELECT_AN_ACTIVITY}, {2, TXT_CANCEL}}},
        {"226",
         LocalizeSequenceSelectionDialog(),
         TXT_ICON_SEQUENCE_SELECTION,
         {{2, TXT_CANCEL}, {1034, TXT_SHOW_ICON_SEQUENCE_CHOICES}}},
        {"184",
         LocalizePlayWavDialog(),
         TXT_PLAY_WAV_FILE_2183,
         {{1090, TXT_AVAILABLE_WAV_FILES},
          {1091, TXT_PLAY_2185},
          {1092, TXT_STOP_2186},
          {32768, TXT_SAVE_AS_2187}}},
        {"247",
         LocalizeWordListsDialog(),
         TXT_WORD_SEQUENCE_LISTS,
         {{2, TXT_EXIT},
          {1066, TXT_DELETE_LIST},
          {1057, TXT_MERGE_LIST},
          {1052, TXT_LOAD_LIST},
          {1053, TXT_BACKUP_LIST},
          {1046, TXT_AVAILABLE_LISTS},
          {1077, TXT_CHOOSE_WORD_LIST},
          {1078, TXT_CHOOSE_SEQUENCE_LIST}}},
        {"246 word order",
         LocalizeVocabularyBuilderDialog(true, false),
         TXT_VOCABULARY_BUILDER_1896,
         {{1062, TXT_VISIBLE_WORDS_AND_PHRASES},
          {1063, TXT_HIDDEN_WORDS_AND_PHRASES},
          {1076, TXT_USE_LISTS},
          {1061, TXT_IMPORT_NEW_LIST},
          {1067, TXT_SAVE_LIST},
          {1050, TXT_SHOW_1900},
          {1051, TXT_HIDE_1901},
          {1048, TXT_SHOW_ALL_1902},
          {1049, TXT_HIDE_ALL_1903},
          {1068, TXT_DISPLAY},
          {1069, TXT_WORDS_ONLY},
          {1070, TXT_ICONS_WORDS},
          {1065, TXT_SORT_LIST_BY},
          {1071, TXT_WORDS_1908},
          {1072, TXT_FIRST_ICONS},
          {1073, TXT_LAST_ICONS},
          {1058, TXT_ENABLE_MASKING},
          {1, TXT_SAVE_MASK_INFO},
          {2, TXT_CANCEL}}},
        {"188",
         LocalizeSaveListDialog(false),
         TXT_SAVE_LIST_AS,
         {{1081, TXT_SAVE_LIST_AS},
          {1077, TXT_WORD_LIST_MAY_SHOW},
          {1078, TXT_SEQUENCE_LIST_ONLY_SHOW},
          {1080, TXT_ENTER_NEW_LIST_NAME},
          {2, TXT_CANCEL},
          {1046, TXT_EXISTING_WORD_LISTS}}},
        {"265",
         LocalizeVocabularySortDialog(),
         TXT_VOCABULARY_SORT,
         {{1088, TXT_FIRST_SET_UP_VOCABULARY},
          {1089, TXT_THEN_SELECT_CREATE_VOCABULARY},
          {1086, TXT_VOCABULARY_BUILDER_SETUP_2216},
          {1087, TXT_CREATE_VOCABULARY_DOCUMENT},
          {1065, TXT_SORT_LIST_BY},
          {1071, TXT_WORDS_1908},
          {1072, TXT_FIRST_ICONS},
          {1073, TXT_LAST_ICONS},
          {2, TXT_CANCEL}}},
    };
    for (const SDialogCase& c : cases) {
        // The expected text is looked up by id, so no wording is repeated here. EXPECT lets the
        // loop go on after a mismatch, and the case name in the message tells which dialog failed.
        EXPECT_EQ(c.captions.title, TXT[c.title_id]) << c.name;
        std::map<int, std::string> expected;
        for (const auto& [control, text_id] : c.control_ids)
            expected[control] = TXT[text_id];
        // Map equality compares the size as well as each key and text, so it also catches a
        // control that should have no caption. Case 184, for instance, lists four controls; a
        // caption for control 2 would make five and fail.
        EXPECT_EQ(c.captions.controls, expected) << c.name;
    }
}

// The captions that depend on the dialog's state: the builder's order, the existing-names list, the caller's
// text, and the counts and the list name filled into their texts.
TEST(PcDialogCaptions, StateDependentCaptionsFollowTheirState) {
    // With the first argument false, the second one picks the icon order: true names the last
    // icon, false the first.
    EXPECT_EQ(LocalizeVocabularyBuilderDialog(false, true).Text(IDC_VISIBLE_LABEL),
              "Visible Words and Phrases (Last Icon Order)");
    EXPECT_EQ(LocalizeVocabularyBuilderDialog(false, false).Text(IDC_HIDDEN_LABEL),
              "Hidden Words and Phrases (First Icon Order)");
    EXPECT_EQ(LocalizeVocabularyBuilderDialog(true, true).Text(IDC_VISIBLE_LABEL),
              "Visible Words and Phrases (Word Order)")
        << "word order wins";
    // The case table passes false and expects the word-list label; true has to switch it to the
    // sequence lists.
    EXPECT_EQ(LocalizeSaveListDialog(true).Text(IDC_LIST_LABEL), "Existing Sequence Lists");
    const SDialogCaptions page = LocalizePageKeyChoices("for the word");
    EXPECT_EQ(page.title, "Page Key Choices");
    // The caller's text must arrive unchanged, while the title and the other captions stay fixed.
    EXPECT_EQ(page.Text(IDC_CALLER_TEXT), "for the word");
    EXPECT_EQ(page.Text(IDC_SELECTION_TEXT), "Select a Page Item to complete the Word, Phrase, or Sentence");
    EXPECT_EQ(page.Text(IDC_CANCEL), "No Page Key");
    // The order of the counts matters: words not found first, then the total. Swapped, the caption
    // would read "40 Words of 3 not found".
    const SDialogCaptions words = LocalizeWordListWordsDialog(3, 40);
    EXPECT_EQ(words.title, "Word List Words");
    EXPECT_EQ(words.Text(IDC_WORDS_NOT_FOUND), "3 Words of 40 not found");
    EXPECT_EQ(words.Text(IDC_WORDS_SAVE), "Save");
    // The Cancel control is captioned differently here than in the dialogs that say "Cancel". The
    // ampersand is part of the stored text, where Windows dialogs use it to mark the access key,
    // so it is compared too.
    EXPECT_EQ(words.Text(IDC_CANCEL), "&Continue");
    const SDialogCaptions imported = LocalizeImportedWordListDialog("Dolch");
    EXPECT_EQ(imported.title, "Imported Word List");
    // The list name goes on a second line of the same label, after a newline.
    EXPECT_EQ(imported.Text(IDC_NEW_LIST_LABEL), "Enter a name for the word list\nDolch");
    EXPECT_EQ(imported.Text(IDC_CANCEL), "Cancel");
    EXPECT_EQ(imported.Text(IDC_OK), "") << "a control the dialog does not caption";
}

}  // namespace
