// The WORD PREDICTION MENU and dictionary editing.
#include "menus/wp_menu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/Settings.h"
#include "base/crt.h"
#include "base/fncodes.h"
#include "base/function_table.h"
#include "base/txt.h"
#include "base/upcalls.h"
#include "menus/vocreview.h"
#include "platform/gdi.h"
#include "runtime/globals.h"
#include "screen/Editor.h"
#include "screen/display.h"
#include "screen/fonts.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/msgbox.h"
#include "screen/prompt.h"
#include "speech/speech.h"
#include "vocab/wordpred.h"
#include "vocab/wp_displ.h"
#include "vocab/wpdbase.h"

namespace {

// The longest spelling or start text a prompt accepts; the buffers are one longer for the
// terminating zero.
constexpr int MAX_SPELLING = 32;
constexpr int MAX_SERIAL_DEL = 19;

// Joins the forms with ", ". An empty list gives an empty string, which ReviewLine takes as the
// sign that no forms column is needed.
std::string FormsText(const std::vector<std::string>& forms) {
    std::string text;
    for (const std::string& form : forms)
        text += (text.empty() ? "" : ", ") + form;
    return text;
}

// Pattern of the two-button rows: the right button (MENU_SELECT) switches on, the left one off,
// and any other action changes nothing. The value is redrawn from the setting in every case, so
// the row shows what was really stored.
void OnPrediction(int action, int key) {
    if (action == MENU_SELECT) SetWordPrediction(1);
    if (action == MENU_SELECT_LEFT) SetWordPrediction(0);
    DrawKeyOnOff(key, status.WpActive);
}

void OnOrvandel(int action, int key) {
    if (action == MENU_SELECT) status.OrvndlPred.SetClamped(1);
    if (action == MENU_SELECT_LEFT) status.OrvndlPred.SetClamped(0);
    DrawKeyOnOff(key, status.OrvndlPred);
}

// Each press moves the number by one. There is no range check here: SetClamped gets the raw sum or
// difference, and the row then shows the value that was kept.
void OnRecentWords(int action, int key) {
    if (action == MENU_SELECT) status.FirstWords.SetClamped(status.FirstWords + 1);
    if (action == MENU_SELECT_LEFT) status.FirstWords.SetClamped(status.FirstWords - 1);
    DrawKeyNumber(key, int(status.FirstWords));
}

// The prompt works on a local copy, cut to MAX_SERIAL_DEL characters, so a cancelled prompt leaves
// the stored command as it was.
void OnDeleteCommand(int action, int) {
    if (action != MENU_SELECT) return;
    char buffer[MAX_SERIAL_DEL + 1];
    std::snprintf(buffer, sizeof buffer, "%s",
                  reinterpret_cast<const char*>(static_cast<const uint8_t*>(status.SerialDel)));
    int length = 0;
    if (PromptForText(MAX_SERIAL_DEL, buffer, &length, FN_PROMPT_OK, TXT[TXT_ENTER_THE_COMPUTER_COMMAND], 0,
                      0, TXT[TXT_COMMAND_TO_SEND_TO]))
        status.SerialDel.SetBytes(reinterpret_cast<const uint8_t*>(buffer));
    ClearPredictionList(1);
    RefreshMenuScreen();
}

// The colours go through local ints because ChoosePredictionColors writes its results by pointer.
// They are stored only when it returns nonzero, so Cancel in the palette keeps both settings.
void OnColours(int action, int) {
    if (action != MENU_SELECT) return;
    int text = status.WpTxtColor, background = status.WpBkColor;
    if (ChoosePredictionColors(4, &text, &background)) {
        status.WpTxtColor.SetClamped(text);
        status.WpBkColor.SetClamped(background);
    }
    RefreshMenuScreen();
}

void OnAddWord(int action, int) {
    if (action != MENU_SELECT) return;
    AddWordToDictionary();
    RefreshMenuScreen();
}

void OnDeleteWord(int action, int) {
    if (action != MENU_SELECT) return;
    DeleteWordFromDictionary();
    RefreshMenuScreen();
}

// The user's own dictionary is replaced only after a Yes. The prediction list is cleared with it,
// since it may still hold words of the old dictionary.
void OnLoadDefault(int action, int) {
    if (action != MENU_SELECT) return;
    if (DeviceMessageBoxById(MSGBOX_YES_NO, TXT_ARE_YOU_SURE_YOU_WANT_TO_REPLACE_YOUR) == MSGBOX_YES) {
        LoadDefaultPredictionDict();
        ClearPredictionList(1);
    }
    RefreshMenuScreen();
}

void OnLargeArea(int action, int key) {
    if (action == MENU_SELECT) status.ExtSelArea.SetClamped(1);
    if (action == MENU_SELECT_LEFT) status.ExtSelArea.SetClamped(0);
    DrawKeyOnOff(key, status.ExtSelArea);
}

void OnLetterCase(int action, int key) {
    if (action == MENU_SELECT) status.LowerCase.SetClamped(1);
    if (action == MENU_SELECT_LEFT) status.LowerCase.SetClamped(0);
    DrawKeyValue(key, TXT[status.LowerCase ? TXT_LOWER_CASE : TXT_UPPER_CASE]);
}

// ---- the palette menu ----

constexpr int PALETTE_LEFT = 20, PALETTE_TOP = 170;
// 256 colours in 16 columns make 16 rows, so the palette is 16 * 27 = 432 pixels wide and 16 * 24
// = 384 high.
constexpr int CELL_WIDTH = 27, CELL_HEIGHT = 24, PALETTE_COLUMNS = 16;

// The state of the palette menu, shared by its row handlers, which receive only an action and a
// key. ChoosePredictionColors resets it before the menu runs and reads the result from it
// afterwards.
struct SPaletteChoice {
    int text = 0;  // palette indices
    int background = 0;
    // Which of the two indices the arrows move and the frame marks.
    bool setting_background = false;
    // False when the caller passed no background pointer; the row that switches between the
    // colours is then inactive.
    bool has_background = false;
    // Set by OK alone, so leaving the menu in another way discards the choice.
    bool chosen = false;
} palette_choice;

// Frames one cell with four thin strips. Index 35, for example, is column 35 % 16 = 3 and row 35 /
// 16 = 2, so its corner is at x = 20 + 3 * 27 = 101, y = 170 + 2 * 24 = 218.
void DrawCellFrame(int index, plat::COLORREF colour) {
    const int x = PALETTE_LEFT + index % PALETTE_COLUMNS * CELL_WIDTH;
    const int y = PALETTE_TOP + index / PALETTE_COLUMNS * CELL_HEIGHT;
    FillScreenRect(x, y, x + CELL_WIDTH - 1, y + 1, colour);
    FillScreenRect(x, y + CELL_HEIGHT - 2, x + CELL_WIDTH - 1, y + CELL_HEIGHT - 1, colour);
    FillScreenRect(x, y, x + 1, y + CELL_HEIGHT - 1, colour);
    FillScreenRect(x + CELL_WIDTH - 2, y, x + CELL_WIDTH - 1, y + CELL_HEIGHT - 1, colour);
}

// Repaints every cell before it frames the current one. The fill covers the same rectangle as a
// frame, so this also removes the frame from the previous position and nobody has to remember
// where that was.
void DrawPalette() {
    const auto& palette = plat::GetDevicePalette();
    DrawSmallTextAt(PALETTE_LEFT, PALETTE_TOP - 16, 0x000000, 0xDDDDDD, TXT[TXT_COLOR_PALETTE], 1, 2);
    for (int i = 0; i < 256; ++i) {
        const int x = PALETTE_LEFT + i % PALETTE_COLUMNS * CELL_WIDTH;
        const int y = PALETTE_TOP + i / PALETTE_COLUMNS * CELL_HEIGHT;
        FillScreenRect(x, y, x + CELL_WIDTH - 1, y + CELL_HEIGHT - 1, palette[size_t(i)]);
    }
    const int cursor = palette_choice.setting_background ? palette_choice.background : palette_choice.text;
    DrawCellFrame(cursor, 0x000000);
    char sample[32];
    std::snprintf(sample, sizeof sample, TXT[TXT_COLOR], cursor);
    // The sample lies to the right of the palette and shows both chosen colours together,
    // whichever is being set. Without a background choice the background index stays 0, and
    // palette entry 0 is used.
    const plat::RECT box{623, 362, 705, 389};
    DrawTextInRect(palette[size_t(palette_choice.background)], palette[size_t(palette_choice.text)], 3,
                   sample, &box, plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE, 0);
}

// Moves the active index and wraps at both ends. 256 is added because % keeps the sign of a
// negative number in C++: up from 5 gives (5 - 16 + 256) % 256 = 245, the same column in the last
// row, and right from 255 gives 0.
void MoveCursor(int step) {
    int& cursor = palette_choice.setting_background ? palette_choice.background : palette_choice.text;
    cursor = (cursor + step + 256) % 256;
}

void OnPaletteArrow(int action, int key) {
    // Nothing to draw for an arrow: OnWhichColour paints the palette when the menu is drawn.
    if (action == MENU_DRAW) return;
    if (action != MENU_SELECT) return;
    static constexpr int STEPS[] = {-PALETTE_COLUMNS, PALETTE_COLUMNS, -1, 1};
    // The four arrows share this handler and are told apart by their key in palette_rows; what is
    // not up, down or left counts as right. A key changed in the table must be changed here too.
    const int which = key == 0x17 ? 0 : key == 0x37 ? 1 : key == 0x26 ? 2 : 3;
    MoveCursor(STEPS[which]);
    DrawPalette();
}

// The label names what the next press will set, not what is being set now: while the background is
// active it offers the text colour. The palette is redrawn for every action, which moves the frame
// to the other index and also gives the menu its first picture.
void OnWhichColour(int action, int key) {
    if (action == MENU_SELECT && palette_choice.has_background)
        palette_choice.setting_background = !palette_choice.setting_background;
    if (palette_choice.has_background)
        DrawKeyText(key, 9,
                    TXT[palette_choice.setting_background ? TXT_SET_TEXT_COLOR : TXT_SET_BKGRND_COLOR], 1, 0,
                    0);
    DrawPalette();
}

// Records the choice and ends the menu by clearing in_menu; the colours themselves are written by
// ChoosePredictionColors.
void OnPaletteOk(int action, int) {
    if (action != MENU_SELECT) return;
    palette_choice.chosen = true;
    in_menu = 0;
}

void OnPaletteCancel(int action, int) {
    if (action == MENU_SELECT) in_menu = 0;
}

const MenuItem palette_rows[] = {
    {OnWhichColour, -1, 1, 0x07, BUTTON, TXT_SET_BKGRND_COLOR, 0, 0, 0, 0, 0},
    {OnPaletteArrow, -1, 1, 0x17, BUTTON, TXT_ARROW_UP, 0, 0, 0, 0, 0},
    {OnPaletteArrow, -1, 1, 0x26, BUTTON, TXT_ARROW_LEFT, 0, 0, 0, 0, 0},
    {OnPaletteArrow, -1, 1, 0x28, BUTTON, TXT_ARROW_RIGHT, 0, 0, 0, 0, 0},
    {OnPaletteArrow, -1, 1, 0x37, BUTTON, TXT_ARROW_DOWN, 0, 0, 0, 0, 0},
    {OnPaletteCancel, -1, 1, 0x47, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0},
    {OnPaletteOk, -1, 1, 0x48, BUTTON, TXT_OK, 0, 0, 0, 0, 0},
};
const MenuHeader palette_menu{MENU_ID_PREDICTION_COLORS, palette_rows};

// ---- reviewing the dictionary ----

constexpr int REVIEW_ITEMS = 12;
constexpr int REVIEW_LEFT = 20, REVIEW_TOP = 150, REVIEW_LINE_PX = 24;
constexpr int ROOT_COLUMN_CHARS = 21;

// The state of the review menu, filled by OnReview before the menu runs and shared by its
// handlers. Words are counted from 1, and page moves in steps of REVIEW_ITEMS from first.
struct SReview {
    int first = 1;           // the first word of the review
    int page = 1;            // the first word shown
    bool speak = false;      // also spoken
    bool automatic = false;  // AUTO stepping still to start
} review;

// One line of the review: the word, then its forms from column 22.
std::string ReviewLine(int number) {
    char word[WP_MAX_WORD + 1];
    uint32_t header = 0;
    if (!GetWordByNumber(number, &header, word)) return {};
    std::string line = word;
    // Only the shown root loses the part from the stem mark on. MakeWordForms below still gets the
    // whole word with its mark. Without a mark, find returns npos and substr keeps everything.
    line = line.substr(0, line.find(WP_STEM_MARK));
    const std::string forms = FormsText(MakeWordForms(word, header));
    // Pads the root to 21 characters: "walk" gets 17 blanks. A root of 21 or more still gets one
    // blank, so that it never runs into its forms.
    if (!forms.empty())
        line += std::string(size_t(std::max(1, ROOT_COLUMN_CHARS - int(line.size()))), ' ') + forms;
    return line;
}

// Clears the whole area for heading and twelve words first, so that a shorter last page leaves no
// lines of the page before.
void DrawReviewPage() {
    FillScreenRect(0, REVIEW_TOP - 4, 799, REVIEW_TOP + (REVIEW_ITEMS + 1) * REVIEW_LINE_PX, 0xDDDDDD);
    DrawSmallTextAt(REVIEW_LEFT, REVIEW_TOP, 0x000000, 0xDDDDDD, TXT[TXT_ROOT_WORD_DERIVATIVES], 0, 0);
    const int count = WordCount();
    for (int i = 0; i < REVIEW_ITEMS && review.page + i <= count; ++i)
        DrawSmallTextAt(REVIEW_LEFT, REVIEW_TOP + (i + 1) * REVIEW_LINE_PX, 0x000000, 0xDDDDDD,
                        ReviewLine(review.page + i).c_str(), 0, 0);
}

// Speaks the words shown; false when the user abandoned a full speech queue.
bool SpeakReviewPage() {
    const int count = WordCount();
    for (int i = 0; i < REVIEW_ITEMS && review.page + i <= count; ++i) {
        // The full stop closes each line, and the text is flushed word by word, so a failure ends
        // the page at that word.
        if (SpeechPutString((ReviewLine(review.page + i) + ".").c_str()) < 0) return false;
        if (FlushSpeechText(1) < 0) return false;
    }
    return true;
}

// Shows the next page; false at the end of the list.
bool NextReviewPage() {
    // Leaves page unchanged at the end, so a page is never empty. With 30 words the pages start at
    // 1, 13 and 25; 25 + 12 = 37 is past the end. With 24 words, 13 is the last start.
    if (review.page + REVIEW_ITEMS > WordCount()) return false;
    review.page += REVIEW_ITEMS;
    return true;
}

// The page as text for WaitForNextReviewScreen, which speaks it on the text-area key.
std::string ShownReviewText() {
    std::string text;
    for (int i = 0; i < REVIEW_ITEMS && review.page + i <= WordCount(); ++i)
        text += ReviewLine(review.page + i) + ".\n";
    return text;
}

// AUTO: the pages follow one another until the end of the list or a key that ends the review.
void StepReviewPages() {
    while (WaitForNextReviewScreen(ShownReviewText())) {
        // Speech of the old page must not run on under the next one.
        StopSpeech();
        // At the end of the list in_menu stays set, so the menu remains open on the last page. A
        // key that ends the wait, or abandoned speech, leaves the loop and closes the menu.
        if (!NextReviewPage()) return;
        DrawReviewPage();
        if (review.speak && !SpeakReviewPage()) break;
    }
    in_menu = 0;
}

// Serves both the first drawing of the menu, which shows the current page, and "More Items", which
// moves on first and closes the menu when there is no further page.
void OnReviewPage(int action, int) {
    if (action == MENU_SELECT && !NextReviewPage()) {
        in_menu = 0;
        return;
    }
    DrawReviewPage();
    if (review.speak && !SpeakReviewPage()) {
        in_menu = 0;
        return;
    }
    if (action == MENU_DRAW && review.automatic) {
        // Cleared before stepping starts, so that a later redraw of this row does not start the
        // stepping again.
        review.automatic = false;
        StepReviewPages();
    }
}

void OnReviewBack(int action, int) {
    if (action != MENU_SELECT) return;
    // Going back stops at the word the review began with. With first = 40, page 52 goes back to
    // 40, and a further press gives max(40, 28) = 40.
    review.page = std::max(review.first, review.page - REVIEW_ITEMS);
    DrawReviewPage();
    if (review.speak && !SpeakReviewPage()) in_menu = 0;
}

void OnReviewCancel(int action, int) {
    if (action == MENU_SELECT) in_menu = 0;
}

const MenuItem review_rows[] = {
    {OnReviewBack, -1, 1, 0x46, BUTTON, TXT_PREVIOUS_ITEMS, 0, 0, 0, 0, 0},
    {OnReviewPage, -1, 1, 0x47, BUTTON, TXT_MORE_ITEMS, 0, 0, 0, 0, 0},
    {OnReviewCancel, -1, 1, 0x48, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0},
};
const MenuHeader review_menu{MENU_ID_PREDICTION_REVIEW, review_rows};

// The first word of a review: the first word at or after the start letters; 0 when cancelled or none.
int AskReviewStart() {
    char buffer[MAX_SPELLING + 1] = "";
    int length = 0;
    if (!PromptForText(MAX_SPELLING, buffer, &length, FN_PROMPT_OK, TXT[TXT_ENTER_START_LETTER_S_THEN_OK]))
        return 0;
    std::string start(buffer, size_t(length));
    // OK without letters means the list from its beginning; an empty dictionary gives 0, as a
    // cancelled prompt does.
    if (start.empty()) return WordCount() > 0 ? 1 : 0;
    // The comparison below goes by character codes, and words are added to the dictionary in lower
    // case.
    for (char& c : start)
        c = char(ToLowerChar(uint8_t(c)));
    // The first word at or after the letters: walk from the first word of the letters' longest known prefix.
    for (size_t n = start.size(); n > 0; --n) {
        int found = 0;
        // The visitor returns true to go on and false to stop at its word. Take the start "cat"
        // and the words "car", "care" and "cow": "cat" matches no word, "ca" finds only words
        // before "cat", and "c" passes over these and stops at "cow".
        VisitWordsWithPrefix(start.substr(0, n).c_str(), [&](const WpWord& w) {
            std::string part = w.text;
            part = part.substr(0, part.find(WP_STEM_MARK));
            if (part < start) return true;
            found = w.number;
            return false;
        });
        if (found) return found;
    }
    return 0;
}

void OnReview(int action, int key) {
    if (action != MENU_SELECT) return;
    const int first = AskReviewStart();
    if (first > 0) {
        // The high digit of the key tells the three review rows apart: 0x23 shows, 0x33 shows and
        // speaks, 0x43 writes to the output. Moving these rows in prediction_rows changes what
        // they do.
        if ((key & 0xF0) == 0x40) {
            // The file must be begun first: that empties the old one and sets review_path, to
            // which the output is appended. If it fails the user has already been told, and
            // nothing is written.
            if (BeginReviewFile(REVIEW_WORD_PREDICTION)) ReviewToOutput(first);
        } else {
            const bool automatic = review_auto == REVIEW_AUTO;
            review = SReview{first, first, (key & 0xF0) == 0x30, automatic};
            // The review runs as a menu inside the prediction menu, and its handlers leave by
            // clearing in_menu, so the outer menu's state is saved before and restored after.
            MenuStateSaver saver;
            saver.Save(1);
            RunMenuById(&review_menu, int(std::size(review_rows)), TXT_WORD_PREDICTION_MENU, 0, 1, 1);
            saver.Restore();
        }
    }
    ClearPredictionList(1);
    RefreshMenuScreen();
}

// ---- the prediction menu ----

const MenuItem prediction_rows[] = {
    {OnPrediction, TXT_WORD_PREDICTION, 2, 0x00, SM_MENU_KEY, TXT_OFF, TXT_ON, 0, 0, 0, 0},
    {OnOrvandel, TXT_PREDICT_IN_ORVANDEL, 2, 0x10, SM_MENU_KEY, TXT_OFF, TXT_ON, 0, 0, 0, 0},
    {OnRecentWords, TXT_DISPLAY_RECENT_WORDS, 2, 0x20, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0},
    {OnDeleteCommand, -1, 1, 0x30, BUTTON, TXT_COMMAND_TO_SEND_TO, 0, 0, 0, 0, 0},
    {OnColours, -1, 1, 0x40, BUTTON, TXT_HIGHLIGHT_COLOR, 0, 0, 0, 0, 0},
    {OnAddWord, -1, 1, 0x03, BUTTON, TXT_ADD_A_WORD, 0, 0, 0, 0, 0},
    {OnDeleteWord, -1, 1, 0x05, BUTTON, TXT_DELETE_A_WORD, 0, 0, 0, 0, 0},
    {OnReviewMethod, TXT_REVIEW_METHOD, 2, 0x13, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0},
    {OnReview, -1, 1, 0x23, BUTTON, TXT_REVIEW_TO_DISPLAY, 0, 0, 0, 0, 0},
    {OnReview, -1, 1, 0x33, BUTTON, TXT_REVIEW_TO_DISPLAY_SPEAKER, 0, 0, 0, 0, 0},
    {OnReview, -1, 1, 0x43, BUTTON, TXT_REVIEW_TO_OUTPUT_METHOD, 0, 0, 0, 0, 0},
    {OnLoadDefault, -1, 1, 0x16, BUTTON, TXT_LOAD_DEFAULT_DICTIONARY, 0, 0, 0, 0, 0},
    {OnLargeArea, TXT_LARGE_SELECTION_AREA, 2, 0x26, SM_MENU_KEY, TXT_OFF, TXT_ON, 0, 0, 0, 0},
    {OnLetterCase, TXT_LETTER_CASE, 2, 0x36, SM_MENU_KEY, TXT_UPPER_CASE, TXT_LOWER_CASE, 0, 0, 0, 0},
    {CancelMenuChanges, -1, 1, 0x47, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0},
    {CloseMenu, -1, 1, 0x48, BUTTON, TXT_OK, 0, 0, 0, 0, 0},
};
const MenuHeader prediction_menu{MENU_ID_WORD_PREDICTION, prediction_rows};

// The text of id serves as the format, with word put in for its %s. A missing word becomes an
// empty string, because a null pointer must not reach %s. Longer messages are cut to
// MAX_MSGBOX_LEN.
void ShowTextMessage(int id, const char* word = nullptr) {
    char text[MAX_MSGBOX_LEN + 1];
    std::snprintf(text, sizeof text, TXT[id], word ? word : "");
    DeviceMessageBox(MSGBOX_OK, text);
}

// Asks for a spelling; an empty string when cancelled. Refused spellings are told and asked again.
std::string AskSpelling(int promptId) {
    for (;;) {
        char buffer[MAX_SPELLING + 1] = "";
        int length = 0;
        if (!PromptForText(MAX_SPELLING, buffer, &length, FN_PROMPT_OK, TXT[promptId])) return {};
        std::string word(buffer, size_t(length));
        // Trims blanks at both ends. Input of blanks only becomes empty, is refused as too short
        // and asked for again, so an empty result always means that the prompt was cancelled.
        word.erase(0, word.find_first_not_of(' '));
        word.erase(word.find_last_not_of(' ') + 1);
        const int refused = CheckDictionarySpelling(word.c_str());
        if (refused == 0) return word;
        ShowTextMessage(refused);
    }
}

}  // namespace

// Writes the heading and every word from first to the end. Returns the number of words written,
// without the heading, or 0 when the output failed.
int ReviewToOutput(int first) {
    // One append for the whole list: the file is rewritten safely at each append.
    std::string text = std::string(TXT[TXT_ROOT_WORD_DERIVATIVES]) + "\r\n";
    int lines = 0;
    for (int n = first; n <= WordCount(); ++n, ++lines)
        text += ReviewLine(n) + "\r\n";
    // The form feed that ends the list is sent only after the list itself was accepted.
    if (AppendToOutput(text.c_str()) <= 0) return 0;
    AppendToOutput("\f");
    return lines;
}

// Returns 0 for an acceptable spelling, otherwise the text id of the reason, which AskSpelling
// shows. Only the characters before the stem mark count towards the minimum length, so an ending
// after the mark cannot make a short stem valid.
int CheckDictionarySpelling(const char* word) {
    const char* mark = std::strchr(word, WP_STEM_MARK);
    const size_t part = mark ? size_t(mark - word) : std::strlen(word);
    if (part < size_t(WP_MIN_WORD)) return TXT_WORDS_MUST_BE_3;
    for (const char* p = word; *p; ++p) {
        // Unsigned, because a character above 0x7F would be negative as a signed char and would
        // match neither 0xA0 nor a letter.
        const uint8_t c = uint8_t(*p);
        if (c != uint8_t(WP_STEM_MARK) && c != 0xA0 && WpLetterIndex(uint8_t(ToLowerChar(c))) < 0)
            return TXT_ONLY_ALPHABET_CHARACTERS_AND;
    }
    return 0;
}

// Adds a word whose derivatives are modelled on an example word already in the dictionary. Returns
// 1 when done and 0 when cancelled, already present or out of memory. The dictionary is touched
// only by the insertion near the end, so each earlier return leaves it as it was.
int AddWordToDictionary() {
    const std::string word = AskSpelling(TXT_ENTER_PROPER_SPELLING_THEN);
    if (word.empty()) return 0;
    if (GetWordNumber(word.c_str()) > 0) {
        ShowTextMessage(TXT_ALREADY_IN_DICTIONARY, word.c_str());
        return 0;
    }
    // A character without upper and lower case also equals its own upper case, so the letter index
    // is tested as well; indices 0 and 1 do not count as capitals.
    const bool caps = uint8_t(ToUpperChar(uint8_t(word[0]))) == uint8_t(word[0]) &&
                      WpLetterIndex(uint8_t(ToLowerChar(uint8_t(word[0])))) >= 2;
    uint32_t header = WpHeader(0, 0, caps, 0);
    for (;;) {
        const std::string example = AskSpelling(TXT_ENTER_A_WORD_WITH);
        if (example.empty()) return 0;
        uint32_t example_header = 0;
        const int number = GetWordNumber(example.c_str());
        if (number > 0) GetWordByNumber(number, &example_header, nullptr);
        if (number <= 0 || WpRuleSet(example_header) == 0) {
            ShowTextMessage(TXT_ADDING_WITH_NO_DERIVATIVES, word.c_str());
            break;
        }
        // Rule set and stem type come from the example, the capital flag from the new word. The
        // forms this gives are shown for approval; No asks for another example, and cancelling
        // that prompt abandons the word.
        header = WpHeader(WpRuleSet(example_header), WpStemType(example_header), caps, 0);
        const std::string question = std::string(TXT[TXT_ARE_THESE_WORD_DERIVATIVES]) + "\n" +
                                     FormsText(MakeWordForms(word.c_str(), header));
        if (DeviceMessageBox(MSGBOX_YES_NO, question.c_str()) == MSGBOX_YES) break;
    }
    // The word is stored in lower case; its capital lives on only as the flag in the header, which
    // is why caps was worked out from the original spelling.
    std::string lower = word;
    for (char& c : lower)
        c = char(ToLowerChar(uint8_t(c)));
    if (InsertPredictionWord(lower.c_str(), header) == -2) {
        ShowTextMessage(TXT_NOT_ENOUGH_MEMORY_TO);
        return 0;
    }
    ClearPredictionList(1);
    return 1;
}

// Asks for the word, then for confirmation. Returns 0 when either is declined, otherwise the
// result of DeletePredictionWord. The prediction list is cleared because it may still offer the
// word.
int DeleteWordFromDictionary() {
    const std::string word = AskSpelling(TXT_ENTER_PROPER_SPELLING_THEN);
    if (word.empty()) return 0;
    char question[MAX_MSGBOX_LEN + 1];
    std::snprintf(question, sizeof question, TXT[TXT_ARE_YOU_SURE_YOU_WANT_TO_DELETE], word.c_str());
    if (DeviceMessageBox(MSGBOX_YES_NO, question) != MSGBOX_YES) return 0;
    const int deleted = DeletePredictionWord(word.c_str());
    ClearPredictionList(1);
    return deleted;
}

// Finds the nearest palette entry by the sum of the squared differences of the three colour bytes.
// For 0x102030 against 0x102233 these are -3, -2 and 0, a distance of 9 + 4 + 0 = 13. Of equally
// near entries the lowest index wins, and an exact match has distance 0.
int FindPaletteIndex(uint32_t colour) {
    const auto& palette = plat::GetDevicePalette();
    int best = 0;
    long best_distance = -1;
    for (int i = 0; i < int(palette.size()); ++i) {
        long distance = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            // Both bytes become signed before the subtraction; the difference of unsigned values
            // would wrap when negative.
            const long d = long(colour >> shift & 0xFF) - long(palette[size_t(i)] >> shift & 0xFF);
            distance += d * d;
        }
        if (best_distance < 0 || distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return best;
}

// Returns 1 and writes the colours when OK was pressed; otherwise returns 0 and leaves both values
// alone. pBackColor may be null to choose a text colour only, while pTextColor is required. The
// menu works with palette indices, so a colour that is not in the palette comes back as its
// nearest entry even if the cursor was not moved.
int ChoosePredictionColors(int, int* pTextColor, int* pBackColor) {
    // Also clears chosen, which would otherwise still be set from an earlier OK.
    palette_choice = SPaletteChoice{};
    palette_choice.text = FindPaletteIndex(uint32_t(*pTextColor));
    palette_choice.has_background = pBackColor != nullptr;
    if (pBackColor) palette_choice.background = FindPaletteIndex(uint32_t(*pBackColor));
    MenuStateSaver saver;
    saver.Save(1);
    RunMenuById(&palette_menu, int(std::size(palette_rows)), TXT_HIGHLIGHT_COLOR, 0, 1, 1);
    saver.Restore();
    if (!palette_choice.chosen) return 0;
    const auto& palette = plat::GetDevicePalette();
    *pTextColor = int(palette[size_t(palette_choice.text)]);
    if (pBackColor) *pBackColor = int(palette[size_t(palette_choice.background)]);
    return 1;
}

// The row handlers change the settings at once, so the backup has to be taken before the menu
// runs. wp_menu_open is set exactly while the menu is up, and the prediction bar is refilled from
// a cleared list afterwards, since the settings or the dictionary may have changed.
void ShowWordPredictMenu() {
    wp_menu_open = 1;
    SaveSettingsBackup();
    RunMenuById(&prediction_menu, int(std::size(prediction_rows)), TXT_WORD_PREDICTION_MENU, 1, 1, 0);
    wp_menu_open = 0;
    ClearPredictionList(1);
    FillPredictionBar();
}

void RegisterWordPredictMenuFunctions() {
    // The menu opens only when bExecute is set; a call without it has no effect and also returns
    // 1.
    RegisterFunctionHandler(FN_WORD_PREDICT_MENU, [](int, int bExecute) {
        if (bExecute) ShowWordPredictMenu();
        return 1;
    });
}
