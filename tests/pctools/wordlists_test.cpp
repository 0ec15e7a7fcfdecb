// Word lists and sequence lists: names, importing text files, saving, loading and merging into the
// masking lists, and applying a sequence list with its error log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/GlobalSettings.h"
#include "pctools/SeqList.h"
#include "pctools/VocList.h"
#include "platform/paths.h"
#include "screen/overlay.h"
#include "tests/pctools/mask_fixture.h"

namespace {

using testsupport::HostFile;

// Takes word lists and sequence lists from the check of their names to their effect on masking.
// Word lists are text files under WordLists, while sequence lists are records in ORV_AREA. The
// import tests need files only; the MaskTest cases first fill a small vocabulary, and most then
// call BuildMaskItemLists, because loading and saving work on the visible and hidden items.
// ApplySequenceList needs no lists built beforehand: it writes the masks into the database and
// reports mismatches through its problem text and a log file.
TEST(WordListNames, OnlyPlainNamesOfOneTo32CharactersAreLists) {
    for (const std::string& bad :
         {std::string(""), std::string("..\\up"), std::string("a/b"), std::string("c:x"), std::string(".."),
          std::string("a*"), std::string(33, 'n'), std::string("t\x01")})
        EXPECT_FALSE(bIsValidListName(bad)) << bad;
    // A dot inside a name and a length of exactly 32 are allowed; 33 characters are refused above.
    for (const std::string& good : {std::string("Food"), std::string(32, 'n'), std::string("my list.v2")})
        EXPECT_TRUE(bIsValidListName(good)) << good;
    EXPECT_EQ(StripListExtension("Food.TXT"), "Food");
    // Deleting applies the name rule too, so a name with a path in it cannot reach a file outside
    // WordLists.
    EXPECT_FALSE(DeleteWordList("..\\VOC\\ORVANDEL"));
}

TEST(WordListImport, LinesAreCleanedSortedIgnoringCaseAndKeptOnce) {
    // The input mixes line ends: CR LF, a lone LF after the first hello and a lone CR after we're
    // each end a word. The first line holds just a space and gives no word.
    const std::string source = HostFile(
        "in.txt", " \r\nHello!\r\nhello\nwe\x92re\r\"quoted\r\nhello\r\n" + std::string(40, 'x') + "\r\n");
    const SWordListImport imported = ImportWordListFile(source, "Greetings");
    ASSERT_TRUE(imported.bSaved);
    EXPECT_FALSE(imported.bCapped);
    // Hello and hello both stay, since only exact repeats are dropped, although the sorting
    // ignores case. The curly apostrophe becomes a plain one, the outer marks go, and the 40 x's
    // are cut to 31 plus the one-byte ellipsis, 32 characters in all.
    EXPECT_EQ(testsupport::ReadDataFile("WordLists\\Greetings.txt"),
              "Hello\r\nhello\r\nquoted\r\nwe're\r\n" + std::string(31, 'x') + "\x85\r\n");

    // A shorter import over the list leaves nothing of the old words.
    ASSERT_TRUE(ImportWordListFile(HostFile("in2.txt", "one\r\n"), "Greetings").bSaved);
    EXPECT_EQ(testsupport::ReadDataFile("WordLists\\Greetings.txt"), "one\r\n");
}

TEST(WordListImport, OddFilesAreCappedConvertedOrRefused) {
    std::string many;
    // All the words differ, so dropping repeats cannot bring the count under the cap. Every third
    // line ends with CR LF, the others with LF.
    for (int i = 0; i < 100000; ++i)
        many += "w" + std::to_string(i) + (i % 3 ? "\n" : "\r\n");
    const SWordListImport capped = ImportWordListFile(HostFile("many.txt", many), "Many");
    EXPECT_TRUE(capped.bCapped);
    EXPECT_EQ(capped.words, MAX_LIST_WORDS);

    // The byte order mark must not end up in the first word, and the two bytes C3 A9 become the
    // single byte E9. The literal is split after the mark because the letters of caf are hex
    // digits and would be read as part of the escape. The last line has no line end and is far too
    // long, yet it is kept, shortened.
    const SWordListImport utf8 = ImportWordListFile(HostFile("utf8.txt",
                                                             "\xEF\xBB\xBF"
                                                             "caf\xC3\xA9\r\n" +
                                                                 std::string(5000, 'y')),
                                                    "Utf");
    ASSERT_TRUE(utf8.bSaved);
    EXPECT_EQ(testsupport::ReadDataFile("WordLists\\Utf.txt"),
              "caf\xE9\r\n" + std::string(31, 'y') + "\x85\r\n");

    EXPECT_FALSE(ImportWordListFile(HostFile("x.txt", "a\r\n"), "..\\..\\escape").bSaved);
    EXPECT_FALSE(ImportWordListFile("/no/such/file.txt", "Fine").bSaved);
    // The failed import must not leave an empty list behind.
    EXPECT_FALSE(bWordListExists("Fine"));
}

TEST_F(MaskTest, LoadShowsOnlyTheListsWordsAndMergeKeepsWhatWasVisible) {
    SmallVocabulary();
    ASSERT_EQ(BuildMaskItemLists(0), 1);
    // DOG has to match dog whatever its case, the empty line is skipped without being reported,
    // and unicorn matches no item.
    ASSERT_TRUE(testsupport::WriteDataFile("WordLists\\Pets.txt", "DOG\r\n\r\ncat\r\nunicorn\r\n"));
    // The 0 makes the list replace what is visible: apple and bird, which it does not name, are
    // hidden.
    SWordListLoad load = LoadWordListIntoMask("Pets", 0, MASK_ORDER_WORDS);
    ASSERT_TRUE(load.bRead);
    EXPECT_EQ(Texts(LBActiveSeqs), (std::vector<std::string>{"cat", "dog"}));
    EXPECT_EQ(load.not_found, (std::vector<std::string>{"unicorn"}));

    ASSERT_TRUE(testsupport::WriteDataFile("WordLists\\Fruit.txt", "apple\r\ncat\r\n"));
    // The 1 merges: apple comes back from the hidden items, and dog stays visible though Fruit
    // does not name it.
    load = LoadWordListIntoMask("Fruit", 1, MASK_ORDER_WORDS);
    EXPECT_EQ(Texts(LBActiveSeqs), (std::vector<std::string>{"apple", "cat", "dog"}));
    EXPECT_TRUE(load.not_found.empty()) << "cat is visible already";
    EXPECT_FALSE(LoadWordListIntoMask("Missing", 0, MASK_ORDER_WORDS).bRead);
    EXPECT_EQ(LBActiveSeqs.size(), 3u) << "a list that cannot be read changes nothing";

    // Starts as true so that the check below shows the save really sets it.
    bool over = true;
    ASSERT_TRUE(SaveVisibleAsWordList("Mine", &over));
    EXPECT_FALSE(over);
    EXPECT_EQ(testsupport::ReadDataFile("WordLists\\Mine.txt"), "apple\r\ncat\r\ndog\r\n");
}

TEST_F(MaskTest, WordsAfterTheThousandthLineAreNotMatched) {
    SmallVocabulary();
    ASSERT_EQ(BuildMaskItemLists(0), 1);
    std::string list;
    for (int i = 0; i < 1199; ++i)
        list += "filler" + std::to_string(i) + "\r\n";
    ASSERT_TRUE(testsupport::WriteDataFile("WordLists\\Long.txt", list + "apple\r\n"));
    const SWordListLoad load = LoadWordListIntoMask("Long", 0, MASK_ORDER_WORDS);
    EXPECT_TRUE(load.bCapped);
    EXPECT_TRUE(LBActiveSeqs.empty());
    // Words beyond the cap are still reported as not found, so the count is 1,200 and not 1,000.
    EXPECT_EQ(load.not_found.size(), 1200u);
    EXPECT_EQ(load.not_found.back(), "apple");
}

// The word count is told when a list runs past the cap: a load from the line after the thousandth on, empty
// lines counted; a save once more than 1,001 items are visible (all of them are written).
TEST_F(MaskTest, TheWordCapIsToldByLinesOnLoadAndByItemsOnSave) {
    SmallVocabulary();
    ASSERT_EQ(BuildMaskItemLists(0), 1);
    const std::string thousand = [] {
        std::string list;
        for (int i = 0; i < MAX_LIST_WORDS; ++i)
            list += "w" + std::to_string(i) + "\r\n";
        return list;
    }();
    ASSERT_TRUE(testsupport::WriteDataFile("WordLists\\Full.txt", thousand));
    EXPECT_FALSE(LoadWordListIntoMask("Full", 0, MASK_ORDER_WORDS).bCapped);
    ASSERT_TRUE(testsupport::WriteDataFile("WordLists\\Full.txt", thousand + "\r\n"));
    EXPECT_TRUE(LoadWordListIntoMask("Full", 0, MASK_ORDER_WORDS).bCapped) << "an empty line counts";

    // Copies of one real item are enough here, since only their number and text matter. The texts
    // repeat after 500, which shows that the cap on saving counts items and not different words.
    std::vector<SeqMaskItem> items(MAX_LIST_WORDS + 2, *all_items[0]);
    for (size_t i = 0; i < items.size(); ++i)
        std::snprintf(items[i].text, sizeof items[i].text, "w%zu", i % 500);
    for (const size_t visible : {size_t(MAX_LIST_WORDS) + 1, size_t(MAX_LIST_WORDS) + 2}) {
        LBActiveSeqs.clear();
        for (size_t i = 0; i < visible; ++i)
            LBActiveSeqs.push_back(&items[i]);
        bool over = false;
        ASSERT_TRUE(SaveVisibleAsWordList("Mine", &over));
        EXPECT_EQ(over, visible > size_t(MAX_LIST_WORDS) + 1) << visible;
    }
    // The list points into the local vector, so it is emptied before that vector is destroyed.
    LBActiveSeqs.clear();
}

TEST_F(MaskTest, ASequenceListIsSavedReplacedLoadedAndApplied) {
    SmallVocabulary();
    ASSERT_EQ(BuildMaskItemLists(0), 1);
    HideText("apple");
    // With apple hidden, the three sequences saved are those of bird, cat and dog.
    ASSERT_EQ(SaveVisibleAsSequenceList("Animals", nullptr), 3);
    // Without this apple would still be hidden, and the second save would hold cat alone.
    ShowAllItems(MASK_ORDER_WORDS);
    HideText("bird");
    HideText("dog");
    ASSERT_EQ(SaveVisibleAsSequenceList("ANIMALS", nullptr), 2) << "replaces the list of that name";
    // Names are matched ignoring case, so there is still one list, now under the spelling of the
    // last save.
    EXPECT_EQ(ListSequenceLists(), (std::vector<std::string>{"ANIMALS"}));
    int index = -1, chunks = 0;
    ASSERT_TRUE(FindSequenceList("animals", &index, &chunks));
    EXPECT_EQ(chunks, 1);

    // Everything is made visible first, so that bird and dog can only be hidden by the load
    // itself.
    ShowAllItems(MASK_ORDER_WORDS);
    const SSequenceListLoad load = LoadSequenceListIntoMask("Animals", 0, MASK_ORDER_WORDS);
    ASSERT_TRUE(load.bRead);
    EXPECT_FALSE(load.bOutOfDate);
    EXPECT_EQ(Texts(LBActiveSeqs), (std::vector<std::string>{"apple", "cat"}));

    // The question mark shows that a successful call clears the text.
    std::string problem = "?";
    ASSERT_EQ(ApplySequenceList("animals", &problem), 1);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(status.VocabMasking, 1);
    // apple and cat, the words in the list, are unmasked; dog, on the same page as cat, is masked.
    EXPECT_EQ(Masked(ORV_AREA, Key({3})), 0);
    EXPECT_EQ(Masked(PAGE_AREA, PageKey(4, 0x11)), 0);
    EXPECT_EQ(Masked(PAGE_AREA, PageKey(4, 0x10)), 1);
    EXPECT_EQ(Masked(PAGE_AREA, PageRecord(5)), 1) << "bird hidden: page 5 leads to nothing";
    // Applying leaves no item lists behind, so they must be built again before anything reads
    // them.
    EXPECT_FALSE(bMaskListsExist());
    EXPECT_FALSE(testsupport::DataFileExists(SEQ_LIST_ERROR_LOG)) << "every sequence matched the tutor";
    EXPECT_EQ(ApplySequenceList("nothing"), 0);
}

TEST_F(MaskTest, SequencesThatNoLongerMatchAreLoggedAndBrokenOnesSkipped) {
    SmallVocabulary();
    // Five sequences in one chunk: apple, dog, a page reference that breaks off, an icon without a
    // record, and cat. The chunk is stored directly because saving visible items would not produce
    // the broken ones.
    const std::string chunk = Icons({3}) + SEP + Icons({5}) + PageRef(4, 0x10) + SEP + "\x90\x05" + SEP +
                              Icons({9}) + SEP + Icons({5}) + PageRef(4, 0x11);
    Store(ORV_AREA, std::string{char(SEQ_LIST_CHUNK), 0, 0}, chunk);
    // This second record carries the list's name. Its key holds a zero byte, which is why the
    // length 2 is passed along with it.
    ASSERT_EQ(StoreDbRecord(ORV_AREA, "\xE0\x00", 2, "\x01", 1, nullptr, "Old", 0, DB_NO_COLOR, nullptr,
                            nullptr, 0),
              DB_OK);
    Tutor("cat", Icons({7}));  // the tutor no longer says cat this way
    orv_area_dirty = 0;        // (no save that would rebuild the tutor first)
    std::string problem;
    ASSERT_EQ(ApplySequenceList("Old", &problem), 1);
    char area[AREA_NAME_LEN + 1];
    GetAreaName(global_settings.Area, area);
    EXPECT_EQ(problem, std::string("Sequence List Old is out of date for ") + area);
    const std::string tail = std::string("\t") + area + "\r\n";
    // The log follows the order of the chunk, and apple and dog, which still match, get no line.
    // Each line gives the word, empty where none was found, then the kinds of icon in the sequence
    // and the area.
    EXPECT_EQ(testsupport::ReadDataFile(SEQ_LIST_ERROR_LOG), "\tPAGE " + tail +  // the truncated reference
                                                                 "\tCORE " + tail +  // icon 9 has no record
                                                                 "cat\tCORE PAGE " + tail);
    EXPECT_EQ(Masked(ORV_AREA, Key({3})), 0);
    EXPECT_EQ(Masked(PAGE_AREA, PageKey(4, 0x11)), 0) << "applied all the same";
}

TEST_F(MaskTest, WithCoreDynamicPhrasesASequenceIsCheckedAsThePhraseItsCoreAndTargetSay) {
    SmallVocabulary();
    StoreWord({8}, "big");
    // The tutor knows icon 8 followed by dog's page key only as the phrase "big dog".
    Tutor("big dog", Icons({8}) + PageRef(4, 0x10));
    Store(ORV_AREA, std::string{char(SEQ_LIST_CHUNK), 0, 0}, Icons({8}) + PageRef(4, 0x10));
    ASSERT_EQ(StoreDbRecord(ORV_AREA, "\xE0\x00", 2, "\x01", 1, nullptr, "Big", 0, DB_NO_COLOR, nullptr,
                            nullptr, 0),
              DB_OK);
    orv_area_dirty = 0;
    // The round with phrases on comes first, so its check that no log exists cannot meet the log
    // written by the other round.
    for (const int phrases : {1, 0}) {
        status.CoreDynamicPhrases.SetClamped(phrases);
        std::string problem;
        ASSERT_EQ(ApplySequenceList("Big", &problem), 1);
        // Applying changes the masks, so the flags are cleared again to keep the second round from
        // rebuilding the tutor first.
        orv_area_dirty = page_area_dirty = 0;
        // With phrases on, core and target together say "big dog" and the tutor agrees. With them
        // off the same sequence no longer matches, and the mismatch is reported.
        EXPECT_EQ(problem, phrases ? "" : "Icon Tutor is out of date for Sequence List Big") << phrases;
        EXPECT_EQ(testsupport::DataFileExists(SEQ_LIST_ERROR_LOG), phrases == 0);
        // The mismatch in the second round does not stop the list from being applied, so dog is
        // visible both times.
        EXPECT_EQ(Masked(PAGE_AREA, PageKey(4, 0x10)), 0);
    }
}

}  // namespace
