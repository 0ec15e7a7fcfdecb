// The document window: typed words written with their key pictures, phrases, plurals, showing and hiding,
// saving (RTF read back by unrtf, text, a failed save) and Find; and the window's pure rules as tables.
#include "pctools/wwidoc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pctools/VocMask.h"
#include "pctools/dialogrun.h"
#include "pctools/keypicture.h"
#include "pctools/localize.h"
#include "pctools/prefs.h"
#include "pctools/private/docedit.h"
#include "pctools/private/docwrite.h"
#include "pctools/vocmgmt.h"
#include "pctools/wordproc.h"
#include "pctools/wwibyicon.h"
#include "pctools/wwichoices.h"
#include "pctools/wwidefs.h"
#include "pctools/wwiinfo.h"
#include "pctools/wwisounds.h"
#include "pctools/wwitext.h"
#include "pctools/wwivocdoc.h"
#include "platform/busycursor.h"
#include "platform/filedialog.h"
#include "platform/menubar.h"
#include "platform/msgpump.h"
#include "platform/paths.h"
#include "platform/window.h"
#include "platform/window_input.h"
#include "platform/window_msg.h"
#include "screen/icon.h"
#include "screen/keygrid.h"
#include "speech/Digspch.h"
#include "tests/pctools/wwi_fixture.h"
#include "tests/support/testsupport.h"

namespace {

// Drives the document window as a user would, by commands, typed text and scripted dialogs, and
// checks the text, pictures, menu state and files that result. DocumentTest opens a document in
// SetUp with fixed preferences; its tests then type or run commands and read the shared doc_state
// and document text back. Hooks and scripted answers have to be set before the command that needs
// them, because the command runs its dialogs before it returns. Plain TEST tables check rules that
// need no document, and DocumentInWindowTest repeats typing in a real main window.
void SetPreference(EPreference preference, bool on) {
    // Preferences are changed by toggling, so the present value is compared first; a toggle
    // without the check would turn off a preference that is already on. The comparison with 0
    // makes any nonzero value count as on.
    if ((GetPreference(preference) != 0) != on) TogglePreference(preference);
}

// Reads in binary mode so that the CR LF line ends stay as they were written and can be compared
// byte for byte with the document's text. A file that cannot be opened gives an empty string.
std::string ReadHostFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// unrtf writes the pictures it finds as files into its working folder: it runs in the file's folder.
std::string RunUnrtf(const std::string& path) {
    std::string output;
    const std::string folder = std::filesystem::path(path).parent_path().string();
    // When the pipe cannot be opened or unrtf is not installed, the result is an empty string, and
    // the caller's search for the saved words then fails.
    if (FILE* pipe = popen(("cd '" + folder + "' && unrtf --text '" + path + "' 2>/dev/null").c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        // Appends exactly the n bytes read, since the buffer is not ended by a zero; a read of 0
        // bytes means the program has closed its output.
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

// Starts each test with an empty, shown, writable document whose preferences are known, and logs
// in asked every sequence choice that typing brings up. Tests that need another document run its
// command, which replaces this one.
class DocumentTest : public WwiVocabularyTest {
protected:
    void SetUp() override {
        WwiVocabularyTest::SetUp();
        // Every preference set here is given a definite value, on or off, because the expected
        // texts depend on them: phrases would change which words match, and the instructions
        // decide where the user's text starts.
        SetPreference(PREF_SHOW_INSTRUCTIONS, true);
        SetPreference(PREF_SHOW_PHRASES, false);
        SetPreference(PREF_SHOW_SEQUENCE_CHOICES, true);
        SetPreference(PREF_SHOW_ICONS_ONLY, false);
        SetPreference(PREF_WWI_SETUP_DIALOG, true);
        // Has to be in place before the command, which asks through this hook whether to go on;
        // true accepts the setup, and false would leave no document shown.
        SetSetupDialogHook([] { return true; });
        RunDocumentCommand(IDM_WWI_COMMAND);
        ASSERT_EQ(bWwIShown(), 1);
        // Replaces the empty chooser set by the base class. It logs the word with the number of
        // sequences offered, such as "want :2", and picks index 0, so a word with several
        // sequences is written with the same one each time.
        SetSequenceChooser([this](const std::string& word, const std::vector<SSequenceDescription>& offered) {
            asked.push_back(word + ":" + std::to_string(offered.size()));
            return 0;
        });
    }
    void TearDown() override {
        // The hooks set by tests often refer to local variables of the test body, which are gone
        // by now, so they are removed before anything else can call them. The mask lists and the
        // document are freed before the base class ends the vocabulary they were built from.
        SetNamedChoiceHook({});
        SetCoreIconDialogHook({});
        SetCompletionChooser({});
        SetVocabSortDialogHook({});
        FreeMaskLists();
        SetSetupDialogHook({});
        SetFindDialogHook({});
        FreeWwIResources();
        WwiVocabularyTest::TearDown();
    }
    // The number serves both as the command that opens this document and as the value of
    // doc_state.kind while it is open, so tests compare the two directly.
    static constexpr int IDM_WWI_COMMAND = 32727;
    std::vector<std::string> asked;
};

TEST_F(DocumentTest, TypedWordsAreWrittenWithTheirKeyPictures) {
    TypeDocumentText("I want to eat ");
    // "to" has no sequence of its own, so it stays as typed and gets no picture. "want" gets one
    // picture because the chooser picked its first sequence, the single key, and not the one with
    // two keys.
    EXPECT_EQ(GetDocumentText(true),
              "I   [picture]        want   [picture]        to eat   [picture]        ")
        << "a word without a sequence keeps its typed separator; the others get their pictures";
    EXPECT_EQ(asked, (std::vector<std::string>{"want :2"}))
        << "the word with two sequences offers the choice";
    TypeDocumentText("want eat want\r");
    // Three pictures from the first text and three more from want, eat, want make six. The
    // distinct keys are still those of I, want and eat, so the repeated words share the three
    // resources already made.
    EXPECT_EQ(CountDocumentPictures(), 6);
    EXPECT_EQ(CountPictureResources(), 3) << "one picture resource per distinct key";
    EXPECT_NE(GetDocumentText(false).find("want   \r\n "), std::string::npos) << "CR ends the line";
}

TEST_F(DocumentTest, APhraseReplacesItsTypedWordsWithOneSequenceLine) {
    SetPreference(PREF_SHOW_PHRASES, true);
    TypeDocumentText("I want ");
    EXPECT_EQ(GetDocumentText(true), "I want   [picture][picture]        ");
    EXPECT_EQ(asked, (std::vector<std::string>{"I want :1"})) << "a phrase always offers its choice";
}

TEST_F(DocumentTest, F8WritesThePluralAndThePluralMarker) {
    // Sets the request directly, in place of the key press. It applies to one word: after "cat "
    // is written with its own key and the PLURAL key, which gives two pictures, the request is
    // back at 0.
    doc_state.plural_request = 1;
    TypeDocumentText("cat ");
    EXPECT_EQ(GetDocumentText(true), "cats [picture][picture]    ")
        << "no blanks before the pictures of a plural";
    EXPECT_EQ(doc_state.plural_request, 0);
}

TEST_F(DocumentTest, F2HidesAndShowsTheSameDocumentAndTheMenuFollows) {
    TypeDocumentText("eat ");
    const std::string text = GetDocumentText(true);
    // The same command hides a shown document and shows a hidden one. The text is compared after
    // each return to prove that the document was kept and not built again.
    RunDocumentCommand(32720);
    EXPECT_EQ(bWwIShown(), 0);
    EXPECT_TRUE(bIsDocumentCommandAvailable(32720));
    EXPECT_FALSE(bIsDocumentCommandAvailable(32702)) << "Save needs the shown document";
    RunDocumentCommand(32720);
    EXPECT_EQ(bWwIShown(), 1);
    EXPECT_EQ(GetDocumentText(true), text);
    EXPECT_TRUE(bIsDocumentCommandAvailable(32702));
    // Hides the document again, so that the next command finds one of its own kind waiting. It has
    // to bring that one back instead of replacing it, which is why the text is unchanged and no
    // save question appears.
    RunDocumentCommand(32720);
    RunDocumentCommand(IDM_WWI_COMMAND);
    EXPECT_EQ(bWwIShown(), 1) << "F11 from the device screen goes back to the document";
    EXPECT_EQ(GetDocumentText(true), text);
    EXPECT_TRUE(testsupport::GetShownBoxes().empty()) << "nothing to save: the document stays";
}

// The Edit menu is there only while a writable document is in view.
TEST_F(DocumentTest, TheEditMenuFollowsAWritableDocumentInView) {
    LoadMainMenu();
    // Reads the menu bar anew at each call; a copy taken once would not show the changes the
    // commands make.
    const auto edit_menu_enabled = [] { return !plat::GetMenuBar()[MENU_POS_EDIT].grayed; };
    // The document was opened in SetUp, before the menu was loaded, so the menu has to be brought
    // into line with it once by hand. After this the commands keep it up to date themselves.
    SetWwIMenuState(bWwIShown());
    EXPECT_TRUE(edit_menu_enabled());
    RunDocumentCommand(32720);
    EXPECT_FALSE(edit_menu_enabled()) << "the device screen is shown";
    RunDocumentCommand(32720);
    EXPECT_TRUE(edit_menu_enabled());
    // Nothing was typed into the open document, so it gives way without a save question and no
    // answer has to be scripted.
    RunDocumentCommand(32722);
    EXPECT_FALSE(edit_menu_enabled()) << "the core key document is read-only";
}

// The F2 item says where it leads: back to the device screen while a document is in view, also when a new
// document was given up at the save question and the old one comes back; to the document once it is gone.
TEST_F(DocumentTest, TheF2ItemSaysWhereItLeads) {
    LoadMainMenu();
    TypeDocumentText("eat ");
    RunDocumentCommand(32720);
    EXPECT_EQ(plat::GetMenuItemText(32720), "Go to &Vocabulary Display\tF2");
    // The typed text makes the next command ask whether to save. The document is hidden at that
    // moment, and Cancel has to do more than stop the command: it shows the old document again, so
    // the item's text changes back as well.
    testsupport::ScriptAnswers({plat::IDCANCEL});
    RunDocumentCommand(32722);
    EXPECT_EQ(doc_state.kind, IDM_WWI_COMMAND);
    EXPECT_EQ(bWwIShown(), 1) << "the old document is shown again";
    EXPECT_EQ(plat::GetMenuItemText(32720), "Return to &Emulator\tF2");
    // With no document left the item keeps the wording that leads to one, but it is disabled
    // because there is nothing to go to.
    CloseWwIWindow(0);
    EXPECT_EQ(plat::GetMenuItemText(32720), "Go to &Vocabulary Display\tF2");
    EXPECT_FALSE(plat::IsMenuItemEnabled(32720));
}

// Before another user area is loaded the document (it shows the area being left) is closed, after the
// offer to save what was written; a requested Vocabulary document is forgotten.
TEST_F(DocumentTest, ANewUserAreaClosesTheDocumentAfterOfferingToSaveIt) {
    TypeDocumentText("eat ");
    testsupport::ScriptAnswers({plat::IDNO});
    // Set by hand so that the check below for 0 proves the request was dropped, and not merely
    // that it was never made.
    doc_state.vocabulary_document_request = 1;
    CloseWwIWindowForNewArea();
    EXPECT_EQ(bWwIWindowExists(), 0);
    EXPECT_EQ(bWwIShown(), 0);
    EXPECT_EQ(doc_state.vocabulary_document_request, 0);
    ASSERT_EQ(testsupport::GetShownBoxes().size(), 1u);
    EXPECT_NE(testsupport::GetShownBoxes()[0].text.find("Vocabulary Display is changing"), std::string::npos);
    // The window is gone after the first call, so the second has nothing to ask about. The count
    // of boxes must stay at one, and no further answer is scripted.
    CloseWwIWindowForNewArea();
    EXPECT_EQ(testsupport::GetShownBoxes().size(), 1u) << "no document left to offer";
}

// Cancel of the save question leaves the written document as it was: shown, of its kind, still writing with
// icons.
TEST_F(DocumentTest, ACancelledSaveQuestionKeepsTheDocumentWritingWithIcons) {
    TypeDocumentText("eat ");
    testsupport::ScriptAnswers({plat::IDCANCEL});
    // Asks for a read-only document of another kind. The checks below cover the state such a
    // document would have changed: the kind, the icon mode and the read-only mark must all still
    // be those of the old document once the question is cancelled.
    RunDocumentCommand(IDM_CORE_KEY_ASSIGNMENTS);
    EXPECT_EQ(bWwIShown(), 1);
    EXPECT_EQ(doc_state.kind, IDM_WWI_COMMAND);
    EXPECT_EQ(doc_state.wwi_mode, 1);
    EXPECT_EQ(doc_state.read_only, 0);
}

TEST_F(DocumentTest, SavedFilesHoldTheWordsAndAFailedSaveKeepsTheOldFile) {
    TypeDocumentText("I want to eat ");
    // The process number in the folder's name keeps runs at the same time from writing into each
    // other's files.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zeph-doc-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string rtf = (folder / "doc.rtf").string();
    std::string why;
    ASSERT_TRUE(SaveDocumentAs(rtf, DOC_FORMAT_RTF, &why)) << why;
    const std::string bytes = ReadHostFile(rtf);
    // rfind from position 0 can match only at the very start, so this tests that the file begins
    // with the RTF header.
    EXPECT_EQ(bytes.rfind("{\\rtf1", 0), 0u);
    EXPECT_NE(bytes.find("\\pngblip"), std::string::npos);
    const std::string read_back = RunUnrtf(rtf);
    // The words are looked for one by one because in the saved text their key pictures stand
    // between them; the whole typed sentence does not occur in one piece.
    for (const char* word : {"I", "want", "to eat"})
        EXPECT_NE(read_back.find(word), std::string::npos) << word << " in " << read_back;
    // SetUp turned the instructions on, so they do stand in the window above the typed text; their
    // absence here shows that the save left them out.
    EXPECT_EQ(read_back.find("Go to File"), std::string::npos) << "the instructions are not saved";
    ASSERT_TRUE(SaveDocumentAs((folder / "plain.rtf").string(), DOC_FORMAT_RTF_NO_PICTURES, &why));
    EXPECT_EQ(ReadHostFile((folder / "plain.rtf").string()).find("\\pict"), std::string::npos);
    ASSERT_TRUE(SaveDocumentAs((folder / "doc.txt").string(), DOC_FORMAT_TEXT, &why));
    EXPECT_EQ(ReadHostFile((folder / "doc.txt").string()), GetDocumentText(false));
    // Without write permission no new file can be made in the folder, though doc.rtf itself could
    // still be written. The save has to fail here, which holds only as long as it needs a new file
    // beside the old one before touching it. Root is not held back by these permissions.
    std::filesystem::permissions(folder,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_FALSE(SaveDocumentAs(rtf, DOC_FORMAT_TEXT, &why));
    EXPECT_FALSE(why.empty());
    // Write permission has to come back before remove_all, which could not delete the files in the
    // folder without it.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    EXPECT_EQ(ReadHostFile(rtf), bytes) << "the old file is kept";
    std::filesystem::remove_all(folder);
}

// Save and Open: the dialog saves the selection, the user's text below the instructions ("Save Selection
// As"); a ".rtf" name is written as rich text whatever format was used last, and when no program shows the
// saved document the user is told, and where it is.
TEST_F(DocumentTest, SaveAndOpenWritesAnRtfNameAsRichTextAndTellsWhenNoProgramShowsIt) {
    TypeDocumentText("I want ");
    // Pretends the last save was plain text, so a format taken from that memory would give a file
    // without the RTF header. After the save the remembered format has to be RTF.
    doc_state.save_format = DOC_FORMAT_TEXT;
    const std::string path = testsupport::HostFile("saved.rtf", "");
    std::string title;
    plat::SetSaveFileHook([&](const plat::SSaveFileRequest& request, std::string* chosen) {
        title = request.title;
        *chosen = path;
        return true;
    });
    testsupport::FailProgramStarts();
    // The answers are used in the order given: No to the first box, OK to the second. Only the
    // text of the last box is checked below.
    testsupport::ScriptAnswers({plat::IDNO, plat::IDOK});
    RunDocumentCommand(IDM_SAVE_AND_OPEN);
    // The hook refers to title and path, locals of this test, so it must not stay set after the
    // test ends.
    plat::SetSaveFileHook({});
    EXPECT_EQ(title, "Save Selection As");
    EXPECT_EQ(ReadHostFile(path).rfind("{\\rtf1", 0), 0u) << "the name's extension, not the last format";
    EXPECT_EQ(doc_state.save_format, DOC_FORMAT_RTF);
    const std::vector<plat::SMessageBoxRequest> boxes = testsupport::GetShownBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "Cannot open Word Processor.\n\nThe document is saved as " + path + ".");
}

// The save dialog proposes a name to keep, never a wildcard: "Document" in the format last used, then the
// name the document was saved under.
TEST_F(DocumentTest, SaveAsProposesARealName) {
    TypeDocumentText("I want ");
    std::vector<std::string> proposed;
    const std::string path = testsupport::HostFile("letter.rtf", "");
    plat::SetSaveFileHook([&](const plat::SSaveFileRequest& request, std::string* chosen) {
        proposed.push_back(request.default_name);
        *chosen = path;
        return true;
    });
    doc_state.save_format = DOC_FORMAT_TEXT;
    RunDocumentCommand(IDM_SAVE);
    doc_state.save_format = DOC_FORMAT_RTF;
    // The first save stored the name letter.rtf. Unless it is cleared, the second dialog would
    // propose that name and the default for RTF, Document.rtf, would not be seen. The third save
    // follows without clearing and therefore proposes letter.rtf.
    doc_state.file_name.clear();
    RunDocumentCommand(IDM_SAVE);
    RunDocumentCommand(IDM_SAVE);
    plat::SetSaveFileHook({});
    EXPECT_EQ(proposed, (std::vector<std::string>{"Document.txt", "Document.rtf", "letter.rtf"}));
}

TEST(DocumentFiles, TheNamesExtensionChoosesTextOrRichText) {
    // The chosen format is kept when it belongs to the extension's family: RTF without pictures
    // stays so under .rtf, and the textized form stays under .txt. Otherwise the extension
    // decides, in either letter case. An unknown extension such as .doc changes nothing, and in
    // "/d.rtf/a" the ending belongs to the folder, so it does not count.
    const struct {
        const char* path;
        EDocFormat chosen;
        EDocFormat written;
    } cases[] = {
        {"/d/a.rtf", DOC_FORMAT_TEXT, DOC_FORMAT_RTF},
        {"/d/a.RTF", DOC_FORMAT_TEXTIZED, DOC_FORMAT_RTF},
        {"/d/a.rtf", DOC_FORMAT_RTF_NO_PICTURES, DOC_FORMAT_RTF_NO_PICTURES},
        {"/d/a.txt", DOC_FORMAT_RTF, DOC_FORMAT_TEXT},
        {"/d/a.Txt", DOC_FORMAT_TEXTIZED, DOC_FORMAT_TEXTIZED},
        {"/d/a.doc", DOC_FORMAT_TEXT, DOC_FORMAT_TEXT},
        {"/d.rtf/a", DOC_FORMAT_TEXT, DOC_FORMAT_TEXT},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatForFileName(c.path, c.chosen), c.written) << c.path << " " << c.chosen;
}

// New starts the word processor empty; the desktop's opener only shows files, so with it New is grayed.
TEST(DocumentMenu, NewIsGrayedWhileTheWordProcessorIsTheDesktopsOpener) {
    // No document is opened in this test, so the program associated with RTF files is what changes
    // the answer between the two checks.
    ASSERT_TRUE(SetRtfAssociation("/usr/bin/xdg-open"));
    EXPECT_FALSE(bIsDocumentCommandAvailable(IDM_NEW));
    ASSERT_TRUE(SetRtfAssociation("/usr/bin/lowriter"));
    EXPECT_TRUE(bIsDocumentCommandAvailable(IDM_NEW));
}

// Open hands the document the user picks to the word processor. When no program shows it, the user is told
// that it was not opened (never that it was saved), and, with only the desktop's opener, what would open it.
TEST(DocumentMenu, OpenHandsThePickedDocumentToTheWordProcessorAndSaysWhenItWasNotOpened) {
    const std::string picked = testsupport::HostFile("letter.rtf", "{\\rtf1 I want}");
    // Plays the user who picks one file in the Open dialog; returning true means the dialog was
    // not cancelled.
    plat::SetOpenFilesHook([&](const plat::SOpenFilesRequest& request, std::vector<std::string>* paths) {
        EXPECT_EQ(request.title, "Open Vocabulary Display Document");
        *paths = {picked};
        return true;
    });
    // The order of the rows matters: nothing in the loop undoes FailProgramStarts, so the row in
    // which the program starts has to come before the rows in which it fails.
    const struct {
        const char* program;
        bool bStartFails;
        std::string told;
    } cases[] = {
        {"/usr/bin/lowriter", false, ""},
        {"/usr/bin/lowriter", true, "Cannot open Word Processor.\n\nlowriter could not open " + picked + "."},
        {"/usr/bin/xdg-open", true,
         "Cannot open Word Processor.\n\nNo program on this computer opens " + picked +
             ". A word processor such as LibreOffice Writer or AbiWord opens it once installed."},
    };
    for (const auto& c : cases) {
        if (c.bStartFails) testsupport::FailProgramStarts();
        ASSERT_TRUE(SetRtfAssociation(c.program));
        // The list of shown boxes grows over the whole loop. Comparing its size before and after
        // tells whether this row brought up a box; looking only at the last entry could find the
        // message of an earlier row.
        const size_t boxes_before = testsupport::GetShownBoxes().size();
        if (c.bStartFails) testsupport::ScriptAnswers({plat::IDOK});
        RunDocumentCommand(IDM_OPEN);
        const std::vector<plat::SMessageBoxRequest> boxes = testsupport::GetShownBoxes();
        EXPECT_EQ(boxes.size() == boxes_before ? "" : boxes.back().text, c.told) << c.program;
        if (!c.bStartFails) {
            // Stops the test when no program was started, since back() on an empty list is
            // undefined. The program and the path are then compared as two separate arguments.
            ASSERT_FALSE(testsupport::GetStartedPrograms().empty());
            EXPECT_EQ(testsupport::GetStartedPrograms().back(),
                      (std::vector<std::string>{c.program, picked}));
        }
    }
    plat::SetOpenFilesHook({});
}

// A core key shows the label the device screen shows: an icon key without a label of its own shows its
// icon's name, in the core key document and in the sequences of the other documents.
TEST_F(DocumentTest, CoreIconKeysWithoutALabelShowTheirIconName) {
    // The premise of the test: the key has no contents of its own, so the label can come only from
    // its icon. The same name has to result from the key's location and from a sequence item that
    // holds its icon code.
    ASSERT_FALSE(key_table[0x10].bHasText());
    EXPECT_STREQ(FillCoreLocationKeyDef(0x10).label, "ICON_11");
    SSequenceItem item;
    item.core_codes = std::string(1, char(int(key_table[0x10].Icon)));
    item.icon_name = "ICON_11";
    EXPECT_STREQ(FillItemKeyDef(item).label, "ICON_11");
}

// The by-icon documents draw a sequence from its codes alone: each core key shows the key table's icon of
// its last code, or the icon, label and colour of the category prompt of the codes so far.
TEST_F(DocumentTest, CoreKeysDrawnFromTheirCodesShowTheirIcons) {
    // The record key of a category prompt is the byte 196 followed by the codes typed so far, here
    // the single code 3. Its icon, label and colour differ from those expected for the plain key,
    // so the source of each can be told apart.
    const std::string prefix{char(196), 3};
    ASSERT_EQ(
        StoreDbRecord(ORV_AREA, prefix.data(), 2, "x", 1, "HOUSE", "home", 0, 0x00FF00, nullptr, nullptr, 0),
        DB_OK);
    // The codes 3 and 4 together show the key of 4, the last one. The code 3 alone shows its own
    // key while first categories are off, and HOUSE from the prompt once they are on.
    const struct {
        const char* codes;
        int first_categories;
        std::string icon;
    } cases[] = {
        {"\x02", 0, std::string(key_table[key_index_map[2]].IconName)},
        {"\x03\x04", 0, std::string(key_table[key_index_map[4]].IconName)},
        {"\x03", 0, std::string(key_table[key_index_map[3]].IconName)},
        {"\x03", 1, "HOUSE"},
    };
    for (const auto& c : cases) {
        // An empty expected name would let a key that got no icon at all pass the comparison
        // below.
        ASSERT_FALSE(c.icon.empty()) << c.codes;
        status.DoFirstCats.SetClamped(c.first_categories);
        SSequenceItem item;
        item.core_codes = c.codes;
        const KeyDef key = FillItemKeyDef(item);
        EXPECT_EQ(key.iconName, c.icon) << int(c.codes[0]) << " " << c.first_categories;
        // Compares two conditions, so it checks both directions: the label "home" has to appear
        // with HOUSE and must not appear with the other icons. The next line does the same for the
        // colour.
        EXPECT_EQ(std::string(key.label) == "home", c.icon == "HOUSE") << key.label;
        EXPECT_EQ(key.colour == 0x00FF00, c.icon == "HOUSE");
    }
}

// A hidden page key is drawn as an empty place in the hidden-key colour.
TEST_F(DocumentTest, AHiddenPageKeyIsDrawnEmpty) {
    SSequenceItem item;
    item.kind = ESequenceItem::PAGE_KEY;
    item.number = 12;
    item.key = 3;
    // Checked before hiding, so that the empty result below can come only from the hidden mark and
    // not from a key that was never there.
    EXPECT_EQ(FillItemKeyDef(item).kind, KEY_WITH_CONTENTS);
    SetKeyHidden(12, 3, 1);
    const KeyDef hidden = FillItemKeyDef(item);
    EXPECT_EQ(hidden.kind, KEY_EMPTY);
    const plat::CSurface picture = DrawKeyPicture(hidden, SKeyPictureStyle{status.Locations, 1.0, true});
    // Takes the pixel in the middle of the picture, away from its border, and masks off the top
    // byte so that only red, green and blue are compared.
    EXPECT_EQ(picture.GetRow(picture.GetHeight() / 2)[picture.GetWidth() / 2] & 0xFFFFFFu,
              GetPaletteColor(7) & 0xFFFFFFu);
}

// The rationale dialog shows the key's icon (or "BLANK" on the placeholder colour); its Save rewrites the
// key details in place: the same window, the same pictures, the new text.
TEST_F(DocumentTest, ARationaleIsSavedIntoTheDetailsInPlace) {
    RunDocumentCommand(IDM_CORE_KEY_ASSIGNMENTS);
    // Kept only to be compared after the save; the same pointer then shows that the window was not
    // replaced. The count of pictures is kept for the same reason.
    const QTextEdit* window = GetDocumentEdit();
    const int pictures = CountDocumentPictures();
    ASSERT_GT(pictures, 0);
    constexpr int LOCATION = 0x10;
    std::vector<std::string> labels;
    // Acts as the user inside the dialog: it reads the labels, types the text and accepts. It has
    // to be set first because EditIconRationale returns only after the dialog has closed.
    SetDialogDriver([&](CShownDialog& dialog) {
        labels = dialog.Labels();
        dialog.SetEditText("A hand that reaches");
        dialog.Accept();
    });
    EditIconRationale(LOCATION);
    SetDialogDriver({});
    const char* icon = key_table[LOCATION].IconName;
    // Covers both cases in one check: "BLANK" has to be there when the icon store lacks this icon,
    // and must not be there when it has it.
    EXPECT_EQ(std::find(labels.begin(), labels.end(), "BLANK") != labels.end(), !icon_store.bIconExists(icon))
        << icon;
    EXPECT_EQ(ReadIconRationale(int(key_table[LOCATION].Icon)), "A hand that reaches");
    EXPECT_EQ(GetDocumentEdit(), window) << "not built again";
    EXPECT_EQ(CountDocumentPictures(), pictures);
    EXPECT_EQ(doc_state.read_only, 1);
    const std::string text = GetDocumentText(false);
    EXPECT_NE(text.find("Rationale:A hand that reaches"), std::string::npos);
    // The first and the last occurrence are at the same place only if there is one. Details added
    // a second time instead of rewritten would make the two differ.
    EXPECT_EQ(text.find("Rationale:A hand that reaches"), text.rfind("Rationale:A hand that reaches"))
        << "the details once";
}

std::pair<int, int> Selection() {
    // Positions are returned relative to the start of the user's text, so the instructions above
    // it do not matter: 0 is the first typed character. The starting values of -1 would show up as
    // odd numbers if the call set nothing.
    int start = -1, end = -1;
    GetDocumentSelection(&start, &end);
    return {start - doc_state.text_start, end - doc_state.text_start};
}

TEST_F(DocumentTest, FindSearchesFromTheCaretAndFindNextRepeatsTheLastSearch) {
    // The words stand at 0 to 5 and 10 to 15, with the caret after the last blank at 16. The
    // upward searches therefore find 10 first and then 0, and a third finds nothing more above.
    TypeDocumentText("bread and bread ");
    RunDocumentCommand(32714);
    EXPECT_TRUE(testsupport::GetShownBoxes().empty()) << "Find Next before any search opens nothing";
    std::vector<std::string> offered;
    SetFindDialogHook([&](SFindRequest* request) {
        // Logs the text the dialog was opened with before changing it, so the second opening shows
        // what was remembered from the first. "BREAD" finds "bread" because case is not asked to
        // match.
        offered.push_back(request->text);
        request->text = "BREAD";
        request->down = false;
        return true;
    });
    RunDocumentCommand(32713);
    EXPECT_EQ(Selection(), std::make_pair(10, 15)) << "upwards from the caret: the last one";
    RunDocumentCommand(32714);
    EXPECT_EQ(Selection(), std::make_pair(0, 5)) << "Find Next goes on in the same direction";
    testsupport::ScriptAnswers({plat::IDOK});
    RunDocumentCommand(32714);
    ASSERT_EQ(testsupport::GetShownBoxes().size(), 1u);
    EXPECT_EQ(testsupport::GetShownBoxes()[0].text, "The search text is not found.") << "no wrapping round";
    EXPECT_EQ(Selection(), std::make_pair(0, 5));
    // Find is run once more only to see the text it offers. The selection is still on the first
    // word, so this upward search fails too and its message needs an answer.
    testsupport::ScriptAnswers({plat::IDOK});
    RunDocumentCommand(32713);
    EXPECT_EQ(offered, (std::vector<std::string>{"", "BREAD"})) << "Find offers the last text";
    EXPECT_FALSE(bIsFindDialogOpen());
    EXPECT_EQ(OnFindReplaceMessage(plat::WM_COMMAND, 0, 0), 0) << "other messages pass";
}

TEST_F(DocumentTest, AReplaceChangesOnlyTheMatchAndReachesReadOnlyDocuments) {
    TypeDocumentText("bread and breadcrumbs ");
    ASSERT_TRUE(FindInDocument("bread", true, false, false));
    SFindRequest change;
    change.text = "BREAD";
    change.replace_with = "toast";
    change.whole_word = change.replace = true;
    change.down = false;
    EXPECT_FALSE(FindNextInDocument(change))
        << "the selected match is passed over; breadcrumbs is no whole word";
    // Puts the selection on the middle word, so the upward search now meets the first "bread"
    // above it and replaces that with "toast". "breadcrumbs" lies below and stays as it is.
    ASSERT_TRUE(FindInDocument("and", true, false, true));
    EXPECT_TRUE(FindNextInDocument(change));
    EXPECT_EQ(GetDocumentText(false), "toast and breadcrumbs ");
    change.match_case = true;
    // The typed text is still unsaved, so opening the core key document asks about it; No lets it
    // go.
    testsupport::ScriptAnswers({plat::IDNO});
    RunDocumentCommand(32722);
    ASSERT_EQ(doc_state.read_only, 1);
    const std::string before = GetDocumentText(false);
    change.text = "Core Key Assignment";
    change.replace_with = "Core Keys";
    // Selects the last word of the heading "Core Key Assignment Information". The request still
    // searches upwards, so the words just above the selection are the match, and the heading
    // becomes "Core Keys Information" although the document is read-only.
    EXPECT_TRUE(FindInDocument("Information", true, true, true));
    EXPECT_TRUE(FindNextInDocument(change));
    EXPECT_NE(GetDocumentText(false), before);
    EXPECT_NE(GetDocumentText(false).find(" - Core Keys Information"), std::string::npos);
}

TEST_F(DocumentTest, TheLookupDialogWritesTheLocationsAndKeepsItsChoices) {
    std::vector<bool> offered_whole_word;
    SetFindDialogHook([&](SFindRequest* request) {
        EXPECT_TRUE(request->lookup);
        // Logged before the hook changes it: the first opening has the default false, and the
        // second has the true that was set in the first. This shows that the choice outlives the
        // document that was built from it.
        offered_whole_word.push_back(request->whole_word);
        request->text = "want";
        request->whole_word = true;
        return true;
    });
    RunDocumentCommand(32724);
    EXPECT_EQ(doc_state.kind, 32724);
    EXPECT_EQ(bWwIShown(), 1);
    RunDocumentCommand(32724);
    EXPECT_EQ(offered_whole_word, (std::vector<bool>{false, true}));
}

TEST_F(DocumentTest, LookUpWritesEveryLocationOfTheWord) {
    EXPECT_EQ(FindVocabularyText("want", true, false), 1);
    EXPECT_EQ(doc_state.kind, 32724);
    EXPECT_EQ(CountDocumentPictures(), 3) << "two sequences: one key and two keys";
    testsupport::ScriptAnswers({plat::IDOK});
    // The refusal shows a message, which is why an answer is scripted; the result 0 means that no
    // document was made for this text.
    EXPECT_EQ(FindVocabularyText(std::string(33, 'a'), false, false), 0) << "33 characters are refused";
}

// A search line that starts on a page key labels it as such; a line whose sequence goes deeper than the
// link walk follows (two page levels with this layout) and does not say the searched text says so instead.
TEST_F(DocumentTest, SearchLinesLabelTheirPageKeyAndNoteSequencesCutShort) {
    // "pear " is on page 13, which no key leads to, yet the search finds it. Location 0 of the
    // page is written as R1C1, since rows and columns are shown counted from 1.
    ASSERT_EQ(FindVocabularyText("pear", true, false), 1);
    EXPECT_NE(GetDocumentText(false).find("(R1C1)  Page Key "), std::string::npos) << GetDocumentText(false);

    const std::string deep =
        std::string("\x07") + "\x90\x0D\x01\x04" + "\x90\x0E\x01\x01" + "\x90\x0E\x01\x01";
    // 11 is the length of "wanted pear". The word "want" occurs in it only as part of a longer
    // word, so the search below passes false where the search for "pear" passed true.
    ASSERT_EQ(AddTutorPath("wanted pear", 11, deep.c_str()), 1);
    ASSERT_EQ(FindVocabularyText("want", false, false), 1);
    const std::string text = GetDocumentText(false);
    EXPECT_NE(text.find("Complete sequence not shown; more than 2 page levels."), std::string::npos) << text;
    // The walk ended before the last page key, so the text of that key must not appear as a line
    // of its own.
    EXPECT_EQ(text.find("\r\n pear\r\n"), std::string::npos) << text;
}

TEST_F(DocumentTest, TheCoreKeyDocumentShowsEveryKeyAndItsDetails) {
    // Stored before the command, because the details are written while the document is built. The
    // record key is '4' followed by the icon code, here 0, the icon of the key at R2C1.
    Store(SPELL_AREA, std::string{'4', 0}, "A person pointing at themselves");
    RunDocumentCommand(32722);
    EXPECT_EQ(doc_state.kind, 32722);
    EXPECT_EQ(doc_state.read_only, 1);
    EXPECT_EQ(CountDocumentPictures(), 50) << "layout 7: five rows of ten below the activity row";
    EXPECT_FALSE(bIsDocumentCommandAvailable(32710)) << "nothing to paste into a read-only document";
    const std::string text = GetDocumentText(false);
    EXPECT_NE(text.find(" - Core Key Assignment Information"), std::string::npos);
    EXPECT_NE(
        text.find(
            "Icon Name:ICON_11\r\n Icon or Tool?:ICON\r\n Rationale:A person pointing at themselves\r\n "
            "Location:(R2C1)\r\n Icon File: ICON_11.HOC"),
        std::string::npos)
        << text;
    // ICON_12 has no stored rationale, and its Location line follows directly: the Rationale line
    // is left out, not written empty.
    EXPECT_NE(text.find("Icon Name:ICON_12\r\n Icon or Tool?:ICON\r\n Location:(R2C2)"), std::string::npos);
}

TEST_F(DocumentTest, TheVocabularyDocumentHasOneLinePerVisibleItemInTheChosenOrder) {
    // The hook below refers to this variable, so changing it later in the test changes the order
    // the next command builds with, without setting the hook again.
    EMaskOrder chosen = MASK_ORDER_WORDS;
    SetVocabSortDialogHook([&](EMaskOrder* order) {
        *order = chosen;
        return true;
    });
    // Builds the lists of shown and hidden items, in which the item to hide has to be found. Item
    // texts have no trailing blank, so "eat" is compared without the one it was stored with.
    ASSERT_EQ(BuildMaskItemLists(0), 1);
    const auto hidden = std::find_if(LBActiveSeqs.begin(), LBActiveSeqs.end(), [](const SeqMaskItem* item) {
        return std::string(item->text) == "eat";
    });
    ASSERT_NE(hidden, LBActiveSeqs.end());
    // Moves "eat" to the hidden items by its index in the shown list. The command below must
    // honour this choice and leave the word out.
    MoveMaskItems(1, {int(hidden - LBActiveSeqs.begin())}, MASK_ORDER_WORDS);
    RunDocumentCommand(32797);
    EXPECT_EQ(doc_state.kind, 32797);
    EXPECT_EQ(bWwIShown(), 1);
    const std::string by_words = GetDocumentText(true);
    // "apple" needs two pictures, the core key that links to the page and the key on the page.
    // "ball" on the activity and "cat" on a core key need one each.
    EXPECT_EQ(
        by_words.rfind(
            "apple\t  [picture][picture]        \r\n ball\t  [picture]        \r\n cat\t  [picture]    ", 0),
        0u)
        << by_words;
    EXPECT_EQ(by_words.find("eat"), std::string::npos) << "a hidden item has no line";
    EXPECT_NE(by_words.find("\r\n want\t  [picture]        \r\n want\t  [picture][picture]"),
              std::string::npos)
        << "one line per item: both sequences of want";
    EXPECT_EQ(by_words.find("pear"), std::string::npos) << "a page nothing links to is not typed";
    chosen = MASK_ORDER_LAST_ICONS;
    RunDocumentCommand(32797);
    EXPECT_NE(GetDocumentText(true), by_words);
    SetVocabSortDialogHook([](EMaskOrder*) { return false; });
    RunDocumentCommand(32797);
    EXPECT_EQ(doc_state.kind, 32797) << "Cancel keeps the document shown";
}

TEST_F(DocumentTest, AVocabularyDocumentOfMoreThan2000WordsHoldsTheFirst2000) {
    // Three-icon sequences of 14 icons with keys of their own (not the page link or PLURAL).
    constexpr int WORDS = 2500;
    std::string icons;
    // 14 icons give 14 x 14 x 14 = 2744 different sequences, enough for the 2500 words; 13 would
    // give only 2197. Icons without a key in this layout, or whose key has contents of its own,
    // are passed over.
    for (int icon = 1; icon < 100 && icons.size() < 14; ++icon)
        if (icon != 6 && icon != 7 && key_index_map[icon] != NO_ICON_LOCATION &&
            !key_table[key_index_map[icon]].bHasText())
            icons.push_back(char(icon));
    ASSERT_EQ(icons.size(), 14u);
    int stored = 0;
    for (const char a : icons)
        for (const char b : icons)
            for (const char c : icons) {
                // Leaves only the innermost loop. The outer two go on, but each new pass stops
                // here at once because stored stays at 2500.
                if (stored == WORDS) break;
                char word[16];
                // Four digits in each word, from w0000 to w2499, make the order by text the same
                // as the order of storing.
                std::snprintf(word, sizeof word, "w%04d ", stored++);
                ASSERT_EQ(Store(ORV_AREA, std::string{a, b, c}, word), DB_OK);
            }
    ASSERT_EQ(stored, WORDS);
    SetVocabSortDialogHook([](EMaskOrder*) { return true; });
    ASSERT_EQ(BuildMaskItemLists(0), 1);
    // The fixture's own words are in the list as well, so it is longer than the 2500 stored here
    // and well past the bound of the document.
    ASSERT_GT(LBActiveSeqs.size(), size_t(WORDS));
    testsupport::ScriptAnswers({plat::IDOK});
    RunDocumentCommand(32797);
    ASSERT_EQ(testsupport::GetShownBoxes().size(), 1u);
    EXPECT_EQ(testsupport::GetShownBoxes()[0].title, "Too many words");
    const std::string text = GetDocumentText(true);
    // Starts at 1 because the first line has no line break before it: 2000 lines are parted by
    // 1999 breaks.
    size_t lines = 1;
    for (size_t at = text.find("\r\n "); at != std::string::npos; at = text.find("\r\n ", at + 1))
        ++lines;
    EXPECT_EQ(lines, 2000u);
    EXPECT_LT(CountPictureResources(), CountDocumentPictures()) << "one resource per distinct key";
}

// "Vocabulary Management Setup" opens Vocabulary Management in its PC face even when the device face is
// preferred; what it saves decides the document's words, and the preference is left as it was.
TEST_F(DocumentTest, TheSortDialogsSetupChoosesTheDocumentsWordsInVocabularyManagement) {
    // Prefers the device face, so that the dialog hook below is reached only if the setup opens
    // the PC face regardless. The same value has to be found again at the end.
    SetPreference(PREF_VOCAB_MANAGEMENT_WINDOWS_STYLE, false);
    int openings = 0;
    // Acts as the user in Vocabulary Management: hides "eat" in the order the lists have now, then
    // sets both marks that report a changed masking. The check of VocabMasking below depends on
    // this change being saved.
    SetVocabManagementDialogHook([&] {
        ++openings;
        for (size_t i = 0; i < LBActiveSeqs.size(); ++i)
            if (std::string(LBActiveSeqs[i]->text) == "eat") MoveMaskItems(1, {int(i)}, GetVocabOrder());
        masking_changed = 1;
        pending_masking = 1;
        return 1;
    });
    // Calls the setup from inside the sort dialog, as its button does, so the words are chosen
    // before the dialog is accepted and the document is built.
    SetVocabSortDialogHook([](EMaskOrder* order) {
        RunVocabularyManagementSetup();
        *order = MASK_ORDER_WORDS;
        return true;
    });
    RunDocumentCommand(32797);
    SetVocabManagementDialogHook({});
    EXPECT_EQ(openings, 1);
    EXPECT_FALSE(GetPreference(PREF_VOCAB_MANAGEMENT_WINDOWS_STYLE));
    EXPECT_EQ(status.VocabMasking, 1) << "the masking was saved";
    const std::string text = GetDocumentText(true);
    EXPECT_NE(text.find("apple\t"), std::string::npos) << text;
    EXPECT_EQ(text.find("eat"), std::string::npos) << "hidden in Vocabulary Management";
}

TEST_F(DocumentTest, RecordingsOfTheShownSequencesFormTheSoundListUpToItsBound) {
    // Writes a recording file under the path built from the sequence's codes, which is how the
    // document later finds it. The bytes only have to differ between sequences, so that a copy
    // shows which file it came from.
    const auto record = [](const std::string& codes, int kind, const std::string& bytes) {
        ASSERT_TRUE(
            testsupport::WriteDataFile(BuildRecordingPath(codes.data(), int(codes.size()), kind, 0), bytes));
    };
    record("\x02", 'M', "RIFF-want");
    record("\x03\x04", 'M', "RIFF-want-two");
    // The recordings exist already, but the sound list is filled from the sequences a document
    // shows, and none has been shown yet.
    EXPECT_FALSE(bIsDocumentCommandAvailable(32706));
    ASSERT_EQ(FindVocabularyText("want", true, false), 1);
    ASSERT_EQ(GetSoundList().size(), 2u);
    EXPECT_EQ(GetSoundList()[1].codes, "\x03\x04");
    EXPECT_NE(GetDocumentText(false).find(BuildRecordingPath("\x03\x04", 2, 'M', 0)), std::string::npos)
        << "the recording's path follows its line";
    // The entry has to end with two blanks and the word: "  want" is six characters long, so it
    // begins six before the end.
    EXPECT_EQ(SoundEntryText(GetSoundList()[0]).find("  want"), SoundEntryText(GetSoundList()[0]).size() - 6);
    EXPECT_TRUE(bIsDocumentCommandAvailable(32706)) << "Play WAV File while the list holds an entry";

    // The process number keeps copies from runs at the same time apart.
    const std::filesystem::path copy =
        std::filesystem::temp_directory_path() / ("zeph-wav-" + std::to_string(::getpid()) + ".wav");
    plat::SetSaveFileHook([&](const plat::SSaveFileRequest& request, std::string* path) {
        EXPECT_EQ(request.title, "Save WAV File");
        *path = copy.string();
        return true;
    });
    testsupport::ScriptAnswers({plat::IDOK});
    // Entries count from 0, so 1 is the second one, the sequence of two keys, and its bytes are
    // expected in the copy.
    EXPECT_TRUE(SaveSoundFile(1));
    plat::SetSaveFileHook({});
    EXPECT_EQ(ReadHostFile(copy.string()), "RIFF-want-two")
        << "the second entry's recording, not the first's";
    std::filesystem::remove(copy);

    // "Play WAV File" lists the entries whose recording is still there; none left, it is greyed.
    std::vector<std::string> listed;
    SetDialogDriver([&listed](CShownDialog& dialog) {
        listed = dialog.ListItems();
        dialog.Reject();
    });
    // The recording's path is turned into the real path on the host, which the file system call
    // below needs.
    const std::string first = plat::ResolvePathOrEmpty(BuildRecordingPath("\x02", 1, 'M', 0));
    std::filesystem::remove(first);
    ShowPlayWavDialog();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0], SoundEntryText(GetSoundList()[0]));
    // Opening the dialog also takes entries without a file out of the list itself, so the sequence
    // of two keys has moved up to index 0.
    EXPECT_EQ(GetSoundList()[0].codes, "\x03\x04");
    std::filesystem::remove(plat::ResolvePathOrEmpty(BuildRecordingPath("\x03\x04", 2, 'M', 0)));
    // Emptied so that a dialog that is not opened can be told apart from one that repeats the
    // earlier items.
    listed.clear();
    ShowPlayWavDialog();
    EXPECT_TRUE(listed.empty()) << "nothing to play: no dialog";
    EXPECT_FALSE(bIsDocumentCommandAvailable(32706));
    SetDialogDriver({});
    // The recording was deleted above; without it AddKeySound would add nothing and the list could
    // not be filled to its bound.
    record("\x02", 'M', "RIFF-want");

    EXPECT_TRUE(AddKeySound("\x05", 'M', "eat").empty()) << "no recording, no entry";
    // The list is empty here, since both recordings were found missing, so exactly this many calls
    // fill it. The same sequence is added each time: repeated entries are kept and not merged.
    for (int i = 0; i < SOUND_LIST_MAX; ++i)
        AddKeySound("\x02", 'M', "again");
    EXPECT_EQ(int(GetSoundList().size()), SOUND_LIST_MAX) << "the list stops at its bound";
    EXPECT_TRUE(AddKeySound("\x02", 'M', "full").empty());
}

TEST_F(DocumentTest, AWordThatLinksToAPageIsCompletedFromTheKeyChosenThere) {
    Store(ORV_AREA, "\x11", "have \xA4\x8C(Food)");
    // The two bytes before " pie " delete one character of the written word: "have " loses its
    // blank, and adding " pie " gives "have pie ".
    StorePageKey(12, 4, "\xA4\x37 pie ");
    std::vector<std::string> offered;
    // An index into the offered choices, read by the hook at each call: 0 is the key with "apple
    // ", 1 the key with " pie ". Later -1 stands for a chooser left without a choice.
    int pick = 1;
    SetCompletionChooser([&](const SCompletionTarget& target, const std::vector<SCompletionChoice>& choices) {
        EXPECT_TRUE(target.page);
        EXPECT_EQ(target.number, 12);
        for (const SCompletionChoice& choice : choices)
            offered.push_back(choice.text);
        return pick;
    });
    TypeDocumentText("have ");
    EXPECT_EQ(offered, (std::vector<std::string>{"apple ", " pie "}));
    EXPECT_EQ(GetDocumentText(true), "have pie   [picture][picture]        ")
        << "the chosen key's picture follows, and its text completes the word";
    offered.clear();
    // The sequence of "apple " already holds both the link to the page and the key on it, so no
    // choice is left to make and the chooser is not called.
    TypeDocumentText("apple ");
    EXPECT_TRUE(offered.empty()) << "a sequence that went on into the page is complete";
    pick = -1;
    TypeDocumentText("have ");
    EXPECT_NE(GetDocumentText(true).find("apple   [picture][picture]        have   [picture]        "),
              std::string::npos)
        << "no key chosen: the word as typed";
}

TEST_F(DocumentTest, CompletionChoicesReachEveryKeyOfAPageGridAndAnActivityRow) {
    // A page of 7 rows of 12 keys: its last key has location 0x6B, past 84 counted as locations.
    WritePageRecord(14, 5, "Drinks", nullptr);
    // Locations hold the row in the upper four bits and the column in the lower: 0x5B is row 6,
    // column 12, and 0x6B is row 7, column 12. As a plain number 0x6B is 107, more than the 84
    // keys of the page.
    StorePageKey(14, 0x00, "tea ");
    StorePageKey(14, 0x5B, "milk ");
    StorePageKey(14, 0x6B, "juice ");
    SCompletionTarget target;
    target.found = target.page = true;
    target.number = 14;
    std::vector<std::string> offered;
    for (const SCompletionChoice& choice : CollectCompletionChoices(target))
        offered.push_back(choice.text);
    EXPECT_EQ(offered, (std::vector<std::string>{"tea ", "milk ", "juice "}));

    // An activity row lists every key of its frame, the MORE key among them, and goes on past it.
    ASSERT_EQ(WriteActivityHeader(40, 1, 0, 2, "", "Games", "", 0xFFFFFF), DB_OK);
    ASSERT_EQ(Store(ACT_AREA, std::string{char(40), 0, 0, 0}, "\xA4\x2C"), DB_OK);
    // The values are given in the order found, page, number: false for page makes 40 the number of
    // an activity. Both its keys are expected, the MORE key first and then "ball ".
    const std::vector<SCompletionChoice> row = CollectCompletionChoices({true, false, 40, 0});
    ASSERT_EQ(row.size(), 2u);
    EXPECT_EQ(row[0].item.frame, 0);
    EXPECT_EQ(row[1].text, "ball ");
}

TEST_F(DocumentTest, SequencesByIconListEveryCoreOrActivityLinkedSequenceWithTheIcon) {
    SetPreference(PREF_SHOW_LABELS, false);
    // The "Core Icons" choice offers the keys of the core key document, which starts at this layout's row 1.
    key_table[0x00].Contents.SetBytes(reinterpret_cast<const uint8_t*>(""));
    key_table[0x00].IconName.SetText("ROWZERO");
    for (const SCoreIconChoice& choice : ListCoreIcons())
        EXPECT_NE(choice.name, "ROWZERO");
    // The hook's answer is an icon code, read again at each command. Code 3 begins the sequence of
    // two keys for "want ", so that sequence and its word are expected.
    int chosen = 3;
    SetCoreIconDialogHook([&](const std::vector<SCoreIconChoice>& icons) {
        EXPECT_FALSE(icons.empty());
        return chosen;
    });
    RunDocumentCommand(32730);
    EXPECT_EQ(doc_state.kind, 32730);
    EXPECT_EQ(doc_state.read_only, 0) << "the sequences documents stay writable";
    EXPECT_NE(GetDocumentText(true).find(" - Core Vocabulary Sequences Starting With "), std::string::npos);
    EXPECT_NE(GetDocumentText(true).find("[picture][picture]\r\n want \r\n "), std::string::npos)
        << GetDocumentText(true);
    chosen = 9;
    RunDocumentCommand(32731);
    EXPECT_NE(GetDocumentText(true).find("[picture][picture]\r\n I want \r\n "), std::string::npos);

    // A category prompt for the codes 3 and 4 together. It gives the second key of "want " another
    // icon, HOUSE, which is drawn in place of the plain key when embellished icons are shown.
    const std::string prefix{char(196), 3, 4};
    ASSERT_EQ(
        StoreDbRecord(ORV_AREA, prefix.data(), 3, "x", 1, "HOUSE", nullptr, 0, 0xFFFFFF, nullptr, nullptr, 0),
        DB_OK);
    // The same document is built with the setting off and on. The line has to have the
    // embellishing part in the second round only, which the comparison with embellished == 1
    // checks in both directions.
    for (const int embellished : {0, 1}) {
        status.ShowEmbellished.SetClamped(embellished);
        chosen = 3;
        RunDocumentCommand(32730);
        EXPECT_EQ(GetDocumentText(true).find("[picture][picture] Embellishes... [picture]\r\n want \r\n ") !=
                      std::string::npos,
                  embellished == 1)
            << "the plain key a category prompt's icon embellishes, with embellished icons on";
    }

    testsupport::ScriptAnswers({plat::IDOK});
    RunDocumentCommand(32733);
    ASSERT_EQ(testsupport::GetShownBoxes().size(), 1u);
    EXPECT_EQ(testsupport::GetShownBoxes()[0].text, "No Dynamic Activities for Area 1");
    // Links the sequence 3, 4 to activity 40 by a spelling record whose key is '0' and the codes.
    // Stored only now, because the check before it needs an area without any linked sequence.
    Store(SPELL_AREA, std::string{'0', 3, 4}, std::string(1, char(40)));
    chosen = 4;
    RunDocumentCommand(32735);
    EXPECT_NE(GetDocumentText(true).find("[picture][picture] Activity Games [picture]\r\n "),
              std::string::npos)
        << GetDocumentText(true);

    testsupport::ScriptAnswers({plat::IDOK});
    // No stored sequence begins with code 20. The document was already begun when this is found
    // out, so after the message the window has to be closed again.
    chosen = 20;
    RunDocumentCommand(32730);
    ASSERT_EQ(testsupport::GetShownBoxes().size(), 2u);
    EXPECT_EQ(testsupport::GetShownBoxes()[1].text.rfind("No Core Vocabulary Sequences Starting With ", 0),
              0u);
    EXPECT_EQ(bWwIWindowExists(), 0) << "nothing found closes the window";
}

TEST_F(DocumentTest, TheWaitPointerLastsUntilTheDocumentIsShownOrClosed) {
    std::vector<plat::EBusyCursor> during_setup;
    // The hook runs while the document is being opened and logs the pointer at that moment. Its
    // answer follows this variable, so both ways out of the dialog are tried.
    bool bAccept = true;
    SetSetupDialogHook([&] {
        during_setup.push_back(plat::GetBusyCursor());
        return bAccept;
    });
    for (const bool accept : {true, false}) {
        bAccept = accept;
        // The document from SetUp, or from the round before, has to go first; otherwise the
        // command would find it and not ask for the setup again.
        CloseWwIWindow(0);
        RunDocumentCommand(IDM_WWI_COMMAND);
        EXPECT_EQ(bWwIShown(), accept ? 1 : 0);
        EXPECT_FALSE(plat::bWaitCursorShown()) << "accepted " << accept;
        EXPECT_EQ(plat::GetBusyCursor(), plat::BUSY_CURSOR_ARROW);
    }
    EXPECT_EQ(during_setup, std::vector<plat::EBusyCursor>(2, plat::BUSY_CURSOR_WAIT));

    // Takes the third way out: the document is begun, nothing is found for code 20, and it is
    // closed before it was ever shown. The wait pointer must be taken back here too.
    SetCoreIconDialogHook([](const std::vector<SCoreIconChoice>&) { return 20; });
    testsupport::ScriptAnswers({plat::IDOK});
    RunDocumentCommand(32730);
    ASSERT_EQ(testsupport::GetShownBoxes().size(), 1u) << "nothing found";
    EXPECT_EQ(bWwIWindowExists(), 0);
    EXPECT_FALSE(plat::bWaitCursorShown()) << "a document begun and closed unshown";
}

TEST_F(DocumentTest, PageAndActivityDefinitionsShowTheirKeysDetailsAndLinks) {
    SetPreference(PREF_SHOW_LABELS, false);
    int chosen = 12;
    SetNamedChoiceHook([&](bool, const std::vector<SNamedChoice>&) { return chosen; });
    RunDocumentCommand(32729);
    EXPECT_EQ(doc_state.kind, 32729);
    EXPECT_EQ(doc_state.read_only, 1);
    std::string text = GetDocumentText(false);
    EXPECT_NE(text.find(" - Page Food Definition"), std::string::npos);
    // Key 3 of the page is at R1C4, because locations count from 0 and the shown columns from 1.
    // An empty label and a missing icon still get their lines, the icon's with "none".
    EXPECT_NE(
        text.find("\r\n Page Name: Food\r\n Key Label: \r\n Icon File: none\r\n Location: (R1C4)\r\n apple "),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("Links to Page Food\r\n \r\n\r\nSet Page Food\r\n\r\n\r\nFound in Core Vocabulary:"),
              std::string::npos)
        << "the core key whose message sets the page";
    EXPECT_EQ(text.find("NO Links"), std::string::npos);
    chosen = 13;
    RunDocumentCommand(32729);
    EXPECT_NE(GetDocumentText(false).find("NO Links to Page Loose"), std::string::npos)
        << "nothing links to it";

    int games = -1;
    // Takes the activity's number from the choice offered and keeps it for the popups and records
    // below. The first argument tells pages from activities and must be false for this command.
    SetNamedChoiceHook([&games](bool pages, const std::vector<SNamedChoice>& offered) {
        EXPECT_FALSE(pages);
        EXPECT_EQ(offered.size(), 1u);
        games = offered.empty() ? -1 : offered[0].number;
        return games;
    });
    RunDocumentCommand(32728);
    EXPECT_EQ(doc_state.kind, 32728);
    text = GetDocumentText(false);
    EXPECT_NE(text.find(" - Activity Games Definition"), std::string::npos) << text;
    EXPECT_NE(
        text.find("\r\n Activity Name: Games\r\n Key Label: \r\n Icon File: none\r\n Row 2; Key 3\r\n ball "),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("NO Links to Activity Games"), std::string::npos);
    // The indexes 1 and 2 are shown as row 2 and key 3, counted from 1, just as in the document.
    EXPECT_EQ(DescribeKeyNodePopup({EKeyNode::ACTIVITY_KEY, games, 1, 2})
                  .rfind("Activity Name:Games\nKey Label:\nIcon File: none\nRow 2; Key 3\n ball", 0),
              0u);
    const std::string header = DescribeKeyNodePopup({EKeyNode::ACTIVITY_HEADER, games, 0, 0});
    EXPECT_EQ(header.rfind("Activity Name: Games\nActivity Position: ", 0), 0u) << header;
    EXPECT_NE(header.find("\nActivity ID: " + std::to_string(games) + "\nIcon File: "), std::string::npos)
        << header;

    // Core sequences linked to the activity are its first links, each under its own heading.
    for (const char* icons : {"\x02", "\x05"})
        ASSERT_EQ(Store(SPELL_AREA, std::string(1, '0') + icons, std::string(1, char(games))), DB_OK);
    RunDocumentCommand(32728);
    text = GetDocumentText(false);
    const std::string linked = "\r\n\r\n\r\n\r\nDynamic Activity\r\n \r\n ";
    const size_t first = text.find("Set Activity Games\r\n" + linked);
    ASSERT_NE(first, std::string::npos) << text;
    // Searches from the first heading onwards, so the match has to be the heading of the second
    // link. It follows the end of the first link's line, where the first heading followed the
    // title.
    EXPECT_NE(text.find(" Activity Games \r\n " + linked, first), std::string::npos) << text;
    EXPECT_EQ(text.find("NO Links"), std::string::npos);
}

TEST_F(DocumentTest, ARationaleIsStoredInItsTwoRecordsAndShownInTheKeysPopup) {
    // Reads one of the two records of icon 0 and gives "(none)" when there is none, so a missing
    // record is not mistaken for an empty text. The length 2 is passed because the second byte of
    // the key is itself zero.
    const auto record = [](char kind) {
        SDbRecordCopy copy;
        const char key[2] = {kind, 0};
        return FetchDbRecordCopy(SPELL_AREA, key, 2, &copy) ? copy.message : std::string("(none)");
    };
    ASSERT_TRUE(SaveIconRationale(0, std::string(127, 'a')));
    EXPECT_EQ(record('4'), std::string(127, 'a'));
    EXPECT_EQ(record('5'), "(none)") << "127 characters fit the first record";
    ASSERT_TRUE(SaveIconRationale(0, std::string(127, 'a') + "b"));
    EXPECT_EQ(record('5'), "b") << "the 128th character goes to the second";
    EXPECT_EQ(ReadIconRationale(0), std::string(127, 'a') + "b");
    // A shorter text after a longer one has to delete the second record. If the "b" stayed there,
    // reading would join it to the new text.
    ASSERT_TRUE(SaveIconRationale(0, "A person pointing at themselves"));
    EXPECT_EQ(record('5'), "(none)");
    const std::string popup = DescribeKeyNodePopup({EKeyNode::CORE, 0, 0, key_index_map[0]});
    EXPECT_EQ(popup.rfind("Icon Name:", 0), 0u);
    EXPECT_NE(popup.find("\nRationale:A person pointing at themselves\nLocation:(R"), std::string::npos)
        << popup;
    ASSERT_TRUE(SaveIconRationale(0, ""));
    EXPECT_EQ(record('4'), "(none)") << "an empty text removes the rationale";
    EXPECT_EQ(DescribeKeyNodePopup({EKeyNode::PAGE_KEY, 12, 0, 3}),
              "Page Name:Food\nKey Label:\nIcon File:none\nLocation:(R1C4)\napple ");
    KeyRecord& tool = key_table[0x12];
    // Gives the key contents of its own, which turns it from an icon key into a tool key. The
    // change needs no undoing here, as the next test's SetUp resets the key table.
    tool.Contents.SetBytes(reinterpret_cast<const uint8_t*>("x"));
    ASSERT_TRUE(SaveIconRationale(int(tool.Icon), "Stops the speech"));
    EXPECT_NE(
        DescribeKeyNodePopup({EKeyNode::CORE, 0, 0, 0x12}).find("Tool?:TOOL\nRationale:Stops the speech\n"),
        std::string::npos)
        << "a tool key has its rationale too";
}

TEST(WordCompletion, AKeysMessageCompletesTheWrittenWord) {
    // The blank after the word is part of it, so one deletion turns "walk " into "walk" before
    // "ing " is added. PLURAL changes the ending, and the bytes before "went " drop the whole
    // word. In the last row three deletions meet two characters, and the third does nothing. Its
    // "b" is a separate literal because b is a hex digit and would otherwise be read as part of
    // the escape before it.
    struct Case {
        const char* word;
        const char* message;
        const char* completed;
    } cases[] = {
        {"want ", "apple ", "want apple "},
        {"walk ", "\xA4\x37ing ", "walking "},
        {"baby ", "\xA4\x3F", "babies "},
        {"go ", "\xA4\x38went ", "went "},
        {"a ",
         "\xA4\x37\xA4\x37\xA4\x37"
         "b",
         "b"},  // more deletions than characters
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompleteWord(c.word, c.message), c.completed) << c.word << c.message;
}

// A key's details open at its picture, wrapped to end before the window's right edge; for a picture at or
// past that edge, to the left of the key.
TEST(KeyDetails, TheyOpenAtTheKeyOrLeftOfAKeyPastTheWindowsEdge) {
    // The window is 800 wide and the key 60. At 700 there is room for 799 - 700 = 99, so the text
    // is wrapped to that. At 820 the details go left of the key, to 548. At 800 with a text of 900
    // the same sum gives -172, which is held at 0.
    struct Case {
        int x, text_width;
        int left, width;
    } cases[] = {
        {100, 200, 100, 200},  // room enough
        {700, 200, 700, 99},   // wrapped before the edge at 799
        {820, 200, 820 - 60 - 4 - 200 - 8, 200},
        {800, 900, 0, 900},
    };
    for (const Case& c : cases) {
        const SKeyDetailsPlace place = PlaceKeyDetails(c.x, 40, 60, c.text_width, 800);
        EXPECT_EQ(place.left, c.left) << c.x;
        EXPECT_EQ(place.top, 40);
        EXPECT_EQ(place.width, c.width) << c.x;
    }
}

TEST(TypedWords, TheWordASeparatorEnds) {
    // The separator is added to the word, and CR is added as a blank, so one stored form serves
    // for both. With the marks 2 and 9 the characters from 2 up to but not including 9 are taken,
    // "want to", whatever the caret says. One mark alone gives nothing.
    struct Case {
        const char* text;
        int caret;
        char separator;
        SPhraseMarks marks;
        const char* word;  // nullptr: nothing happens
    } cases[] = {
        {"I want", 6, ' ', {}, "want "},
        {"I want", 6, '\r', {}, "want "},
        {"want", 4, ',', {}, "want,"},
        {"I want ", 7, ' ', {}, nullptr},                          // a separator directly after another
        {"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", 30, ' ', {}, nullptr},  // 30 characters, not at the start
        {"xxxxxxxxxxxxxxxxxxxxxxxxxxxxx yes", 33, ' ', {}, "yes "},
        {"I want to eat", 13, ' ', {2, 9}, "want to "},  // both marks: the marked text
        {"I want to eat", 13, ' ', {2, -1}, nullptr},    // only the start mark
        {"xxxxxxxxxxxxxxxxxxxxxxxxx", 25, ' ', {}, "xxxxxxxxxxxxxxxxxxxxxxxxx "},  // 25 from the start
    };
    for (const Case& c : cases) {
        const STypedWord typed = ExtractTypedWord(c.text, c.caret, uint8_t(c.separator), c.marks);
        EXPECT_EQ(typed.found, c.word != nullptr) << c.text;
        if (c.word && typed.found) {
            EXPECT_EQ(typed.word, c.word) << c.text;
        }
    }
    // The last argument is the document position at which the given text starts, and the caret is
    // a document position too: 34 - 30 = 4, the end of "want". With no separator before the word
    // its true start is unknown. In the next check the blank at 30 settles it, and the word starts
    // at 31.
    EXPECT_FALSE(ExtractTypedWord("want", 34, ' ', {}, 30).found)
        << "text read from 30: the word may begin before";
    EXPECT_EQ(ExtractTypedWord(" want", 35, ' ', {}, 30).start, 31);
}

TEST(TypedWords, ThePhraseBufferKeepsFiveWordsAndCorrectsItself) {
    CPhraseBuffer buffer;
    const char* words[] = {"a ", "b ", "c ", "d ", "e ", "f "};
    // Each word is two characters long, so it is added at 0, 2, 4 and so on up to 10. After the
    // first is dropped, the oldest word left is "b " at position 2.
    for (int i = 0; i < 6; ++i)
        buffer.Add(words[i], i * 2);
    EXPECT_EQ(buffer.Words(), (std::vector<std::string>{"b ", "c ", "d ", "e ", "f "}))
        << "the sixth drops the first";
    // Each candidate runs from one of the words to the last one, longest first, so a longer phrase
    // can be tried before a shorter one. Its start is the position of its first word, which tells
    // where a replacement has to begin.
    const std::vector<SPhraseCandidate> candidates = buffer.Candidates();
    ASSERT_EQ(candidates.size(), 5u);
    EXPECT_EQ(candidates[0].text, "b c d e f ");
    EXPECT_EQ(candidates[0].start, 2);
    EXPECT_EQ(candidates[4].text, "f ");
    buffer.Add("F ", 10);
    EXPECT_EQ(buffer.Count(), 5) << "the same word again at the same place is not stored";
    buffer.Add("g ", 10);
    EXPECT_EQ(buffer.Words().back(), "g ") << "a different word at the same place replaces it";
    // Position 4 lies before the last word, which was added at 10. The words kept so far no longer
    // describe the text before the caret, so all of them are dropped.
    buffer.Add("h ", 4);
    EXPECT_EQ(buffer.Words(), (std::vector<std::string>{"h "})) << "typing before the last word starts anew";
    buffer.KeepFrom(1);
    EXPECT_EQ(buffer.Count(), 0);
}

TEST(IconSizes, TheTableAndItsTexts) {
    // The unit changes only the text: size 4 reads 0.61 in or 15.49 mm, as 0.61 x 25.4 = 15.494,
    // with the same locations and scale. The key flag selects another measure for the text. Size
    // -1 has the same locations and scale as size 0.
    struct Case {
        int size;
        bool us, key;
        const char* text;
        int locations;
        double scale;
    } cases[] = {
        {4, true, false, "0.61 in", 1, 0.8},  {4, false, false, "15.49 mm", 1, 0.8},
        {0, true, true, "0.35 in", 5, 0.53},  {10, false, true, "50.8 mm", 2, 1.0},
        {12, true, false, "1.54 in", 2, 1.0}, {-1, true, false, "0.29 in", 5, 0.53},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IconSizeText(c.size, c.us, c.key), c.text) << c.size;
        EXPECT_EQ(GetIconSize(c.size).locations, c.locations) << c.size;
        EXPECT_DOUBLE_EQ(GetIconSize(c.size).scale, c.scale) << c.size;
    }
}

TEST(DocumentMenu, CommandsFollowTheWindowsState) {
    // The states are filled by position, so their values must follow the order of the struct's
    // members; a member added in the middle would shift the meaning of each of them.
    const SDocumentMenuInput none{}, hidden{true, false, true, false, false},
        shown{true, true, true, false, false}, read_only{true, true, false, false, true},
        hidden_in_menu{true, false, true, true, false};
    // Some commands need a document in view, such as 32702, while 40004 is the reverse: enabled
    // while the document is hidden and disabled while it is shown. 40010 is enabled even with no
    // document at all.
    struct Case {
        int command;
        SDocumentMenuInput state;
        bool enabled;
    } cases[] = {
        {32720, none, false},  {32720, hidden, true},    {32702, hidden, false},
        {32702, shown, true},  {32714, read_only, true}, {32707, read_only, false},
        {32710, shown, true},  {32706, shown, false},    {32706, read_only, true},
        {40004, shown, false}, {40004, hidden, true},    {40006, hidden_in_menu, false},
        {40010, none, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bIsDocumentCommandEnabled(c.command, c.state), c.enabled) << c.command;
}

// The document on the main window's screen, with a menu bar above it.
class DocumentInWindowTest : public WwiVocabularyTest {
protected:
    void SetUp() override {
        WwiVocabularyTest::SetUp();
        // One menu is enough, since the tests only open the first and close it again. It is set
        // before the window is created, so the window has its menu bar from the start.
        plat::SetMenuBar({plat::SMenuEntry::Submenu("&File", {plat::SMenuEntry::Item(32700, "&New...")})});
        plat::SMainWindowSetup setup;
        setup.auto_zoom = false;
        ASSERT_TRUE(plat::CreateMainWindow(setup));
        SetSetupDialogHook([] { return true; });
        RunDocumentCommand(32727);
        ASSERT_EQ(bWwIShown(), 1);
        // Lets the events from showing the window and the document be handled, so that the
        // keyboard focus has settled before a test types.
        Pump();
    }
    void TearDown() override {
        SetSetupDialogHook({});
        // The document is freed while the main window that shows it still exists; only then is the
        // window destroyed.
        FreeWwIResources();
        plat::DestroyMainWindow();
        plat::SetMenuBar({});
        WwiVocabularyTest::TearDown();
    }
    static void Pump() {
        // Pumps several times because handling one message can post others, which a single pass
        // might leave waiting.
        for (int i = 0; i < 5; ++i)
            plat::PumpMessages(0);
    }
};

TEST_F(DocumentInWindowTest, KeysTypedAfterEscClosedAMenuGoOnIntoTheDocument) {
    ASSERT_TRUE(plat::TypeText("abc"));
    // Makes sure first that typing reaches the document at all; otherwise a failure after the menu
    // would say nothing about the menu.
    ASSERT_NE(GetDocumentText(true).find("abc"), std::string::npos) << "the shown document has the keys";
    ASSERT_TRUE(plat::OpenTopMenu(0));
    ASSERT_TRUE(plat::PressKey("Esc"));
    Pump();
    ASSERT_TRUE(plat::TypeText("def"));
    // The letters have to stand together: this shows that none was lost to the menu and that the
    // caret was still where typing had stopped.
    EXPECT_NE(GetDocumentText(true).find("abcdef"), std::string::npos) << GetDocumentText(true);
}

// Without a window manager the main window is not made active again after a dialog: the application then
// tells no focus changes, yet the window still passes keys to the document it shows.
TEST_F(DocumentInWindowTest, KeysTypedAfterEscGoOnIntoTheDocumentOfAWindowThatIsNotActive) {
    // Hides the document, so that it can be shown again below while another window is the active
    // one. A document shown from the start would already have received the focus in SetUp.
    RunDocumentCommand(IDM_VOCAB_DISPLAY);
    Pump();
    ASSERT_EQ(bWwIShown(), 0) << "the device screen holds the keys";
    ASSERT_TRUE(plat::TurnToAnotherWindow());
    // Shows the document while the main window is not active, so no change of focus is reported
    // that could give it the keys. The typing after Esc has to reach it all the same.
    RunDocumentCommand(IDM_VOCAB_DISPLAY);
    Pump();
    ASSERT_EQ(bWwIShown(), 1);
    ASSERT_TRUE(plat::OpenTopMenu(0));
    ASSERT_TRUE(plat::PressKey("Esc"));
    Pump();
    ASSERT_TRUE(plat::TypeText("xyz"));
    EXPECT_NE(GetDocumentText(true).find("xyz"), std::string::npos) << GetDocumentText(true);
}

}  // namespace
