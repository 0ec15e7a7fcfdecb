// The dial pad, the text-message list and view, composing a message, and the phone function codes.
#include "links/phonemenus.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "base/GlobalSettings.h"
#include "base/fncodes.h"
#include "base/function_table.h"
#include "base/msgtext.h"
#include "base/paging.h"
#include "base/txt.h"
#include "links/btphone.h"
#include "links/phone.h"
#include "links/private/phonetexts.h"
#include "platform/app.h"
#include "runtime/globals.h"
#include "runtime/keyqueue.h"
#include "runtime/uimode.h"
#include "screen/fonts.h"
#include "screen/keydraw.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/msgbox.h"
#include "screen/page.h"
#include "screen/progress.h"
#include "screen/prompt.h"
#include "speech/speech.h"
#include "vocab/orvndl.h"

// Nonzero while the dial pad is up; SetDialText redraws the prompt line only then.
int phone_menu_open = 0;
// Set by OnGoToCore and acted on by ShowPhoneMenu once the pad's menu has ended.
int phone_menu_changed = 0;

namespace {

constexpr const char* NO_PHONE_MESSAGE =
    "No phone is connected. ZEPH on a PC connects to no phone, so it cannot call or send and read text "
    "messages.";

constexpr int NUMBER_MAX = 20;
constexpr int MESSAGE_MAX = 1024;
constexpr int SCRATCH_BYTES = 8192;
constexpr int MESSAGES_PER_PAGE = 12;
// Unread messages show on a light yellow face.
constexpr uint32_t UNREAD_FACE = 0xA0FFFF;

// The dial string: the main thread edits it, the Bluetooth event thread sets the caller's number.
std::recursive_mutex dial_mutex;
std::string phone_dial_text;

void ShowDialText() {
    ShowPrompt(TXT[TXT_PHONE_DIAL_PAD], DialText().c_str());
}

// The null test comes first, so handlers can call this with no phone open.
bool bPhoneReady() {
    return crnt_phone && crnt_phone->bReady();
}

// Calls and text messages with no phone connected (no phone, or no link to it): the user is told why nothing
// happens.
bool bPhoneReadyOrTold() {
    if (bPhoneReady() && crnt_phone->bLinkUp()) return true;
    DeviceMessageBox(MSGBOX_OK, NO_PHONE_MESSAGE);
    return false;
}

// ----- the dial pad -----

struct SDialKey {
    uint8_t key;
    char ch;
};
const SDialKey DIAL_KEYS[] = {{0x01, '1'}, {0x11, '4'}, {0x21, '7'}, {0x02, '2'}, {0x12, '5'},
                              {0x22, '8'}, {0x03, '3'}, {0x13, '6'}, {0x23, '9'}, {0x32, '0'},
                              {0x33, '*'}, {0x31, '#'}, {0x34, ','}};

// Returns 0 for a key that is not in the table.
char DialCharOf(int key) {
    for (const SDialKey& dial : DIAL_KEYS)
        if (dial.key == key) return dial.ch;
    return 0;
}

// Serves all thirteen dial keys: the key code picks the character, which is both the key's label
// and what a press sends and appends.
void OnDialKey(int action, int key) {
    const char ch = DialCharOf(key);
    if (action == MENU_DRAW) {
        const char text[2] = {ch, 0};
        DrawKeyText(key, SM_MENU_KEY, text, 1, 0, 0);
        return;
    }
    if (action != MENU_SELECT) return;
    // The tone is sent before the length check, so a press during a call still reaches the phone
    // when the dial string is full.
    if (bPhoneReady()) crnt_phone->SendToneInCall(ch);
    {
        std::lock_guard<std::recursive_mutex> lock(dial_mutex);
        if (phone_dial_text.size() < PHONE_DIAL_MAX) phone_dial_text += ch;
    }
    ShowDialText();
}

void OnGoToCore(int action, int) {
    if (action != MENU_SELECT) return;
    // Only leaves a mark and ends the menu; the mode change waits until RunMenu has returned in
    // ShowPhoneMenu.
    phone_menu_changed = 1;
    in_menu = 0;
}

void OnSend(int action, int) {
    if (action != MENU_SELECT) return;
    if (bPhoneReadyOrTold()) {
        // The local copy keeps the characters alive through Dial, even if the event thread changes
        // the dial string meanwhile. An empty string is passed as null, not as "".
        const std::string number = DialText();
        crnt_phone->Dial(number.empty() ? nullptr : number.c_str(), 0);
    }
    ShowDialText();
}

// Runs a screen of its own from inside the dial pad and comes back to the pad.
template <typename Screen>
void RunFromDialPad(Screen screen) {
    // The inner screen runs its own menu over the same menu globals, so the pad's state is saved
    // before it and put back after; the prompt line is then written again.
    MenuStateSaver saved;
    saved.Save(1);
    screen();
    saved.RestoreAndRedraw();
    ShowDialText();
}

void OnSendTextMessage(int action, int) {
    if (action != MENU_SELECT) return;
    const std::string number = DialText();
    // With a number on the pad the composer goes straight to the text; with null it asks for the
    // number first.
    RunFromDialPad([&] { ComposeTextMessage(number.empty() ? nullptr : number.c_str()); });
}

void OnEnd(int action, int) {
    if (action != MENU_SELECT) return;
    if (bPhoneReady()) crnt_phone->HangUp();
    ShowDialText();
}

void OnTextMessages(int action, int) {
    if (action != MENU_SELECT) return;
    RunFromDialPad([] { ShowTextMessages(); });
}

void OnClear(int action, int) {
    if (action != MENU_SELECT) return;
    {
        std::lock_guard<std::recursive_mutex> lock(dial_mutex);
        if (!phone_dial_text.empty()) phone_dial_text.pop_back();
    }
    ShowDialText();
}

void OnClearAll(int action, int) {
    if (action != MENU_SELECT) return;
    // Passes an empty string rather than null, which SetDialText would ignore.
    SetDialText("");
    ShowDialText();
}

// A select raises the level and a left select lowers it, within the setting's limits. A change
// during a call is applied at once, while a plain draw leaves the audio alone. The key shows the
// setting plus one, so 0 reads as 1.
void OnMicLevel(int action, int key) {
    if (action == MENU_SELECT) global_settings.PhoneMicPh.SetClamped(global_settings.PhoneMicPh + 1);
    if (action == MENU_SELECT_LEFT) global_settings.PhoneMicPh.SetClamped(global_settings.PhoneMicPh - 1);
    if (action != MENU_DRAW && crnt_phone && crnt_phone->bInCall()) crnt_phone->UpdateAudio(1, 0);
    DrawKeyNumber(key, global_settings.PhoneMicPh + 1);
}

// Works like the microphone level, but goes through Hook3 and shows the setting itself, with 0
// shown as off.
void OnHeadphoneLevel(int action, int key) {
    if (action == MENU_SELECT) global_settings.PhoneHeadPh.SetClamped(global_settings.PhoneHeadPh + 1);
    if (action == MENU_SELECT_LEFT) global_settings.PhoneHeadPh.SetClamped(global_settings.PhoneHeadPh - 1);
    if (action != MENU_DRAW && crnt_phone && crnt_phone->bInCall()) crnt_phone->Hook3(1);
    const int level = global_settings.PhoneHeadPh;
    DrawKeyValue(key, level ? std::to_string(level).c_str() : TXT[TXT_OFF]);
}

void OnMicrophone(int action, int key) {
    if (!crnt_phone) return;
    // A draw gives -1, which changes nothing and only paints the key. Pressing the side already
    // chosen does not set the mode again.
    const int mode = action == MENU_SELECT ? 1 : action == MENU_SELECT_LEFT ? 0 : -1;
    if (mode >= 0 && mode != crnt_phone->GetAudioMode()) crnt_phone->SetAudioMode(mode);
    DrawKeyOnOff(key, crnt_phone->GetAudioMode());
}

void OnPhoneConfiguration(int action, int) {
    if (action != MENU_SELECT || !crnt_phone) return;
    // Cleared while the configuration menu is up, so a caller's number arriving then does not
    // write the dial prompt over it.
    phone_menu_open = 0;
    RunFromDialPad([] { crnt_phone->ShowConfigMenu(); });
    phone_menu_open = 1;
}

// The rows with OnDialKey carry no label text; each of their key codes needs an entry in
// DIAL_KEYS, or the key would draw blank and append a zero character.
const MenuItem phone_rows[] = {
    {OnDialKey, -1, 1, 0x01, SM_MENU_KEY, 0, 0},
    {OnDialKey, -1, 1, 0x11, SM_MENU_KEY, 0, 0},
    {OnDialKey, -1, 1, 0x21, SM_MENU_KEY, 0, 0},
    {OnDialKey, -1, 1, 0x02, SM_MENU_KEY, 0, 0},
    {OnDialKey, -1, 1, 0x12, SM_MENU_KEY, 0, 0},
    {OnDialKey, -1, 1, 0x22, SM_MENU_KEY, 0, 0},
    {OnDialKey, -1, 1, 0x03, SM_MENU_KEY, 0, 0},
    {OnDialKey, -1, 1, 0x13, SM_MENU_KEY, 0, 0},
    {OnDialKey, -1, 1, 0x23, SM_MENU_KEY, 0, 0},
    {OnDialKey, -1, 1, 0x32, SM_MENU_KEY, 0, 0},
    {OnDialKey, -1, 1, 0x33, SM_MENU_KEY, 0, 0},
    {OnDialKey, -1, 1, 0x31, SM_MENU_KEY, 0, 0},
    {OnDialKey, -1, 1, 0x34, SM_MENU_KEY, 0, 0},
    {OnGoToCore, -1, 1, 0x00, SM_MENU_KEY, TXT_GO_TO_CORE, 0},
    {OnSend, -1, 1, 0x04, SM_MENU_KEY, TXT_SEND, 0},
    {OnSendTextMessage, -1, 1, 0x05, SM_MENU_KEY, TXT_SEND_TEXT_MESSAGE, 0},
    {OnEnd, -1, 1, 0x14, SM_MENU_KEY, TXT_END, 0},
    {OnTextMessages, -1, 1, 0x15, SM_MENU_KEY, TXT_TEXT_MESSAGES, 0},
    {OnClear, -1, 1, 0x24, SM_MENU_KEY, TXT_CLEAR, 0},
    {OnClearAll, -1, 1, 0x25, SM_MENU_KEY, TXT_CLEAR_ALL, 0},
    {OnMicLevel, TXT_MIC_LEVEL, 2, 0x06, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP},
    {OnHeadphoneLevel, TXT_HEADPHONE_LEVEL, 2, 0x16, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP},
    {OnMicrophone, TXT_MICROPHONE, 2, 0x26, SM_MENU_KEY, TXT_OFF, TXT_ON},
    {OnPhoneConfiguration, -1, 1, 0x36, PHONE_WIDE, TXT_PHONE_CONFIGURATION, 0},
    {CloseMenu, -1, 1, 0x47, SM_MENU_KEY, TXT_CANCEL, 0},
    {CloseMenu, -1, 1, 0x48, SM_MENU_KEY, TXT_OK, 0},
};
static_assert(std::size(phone_rows) == DIAL_PAD_ITEMS);
const MenuHeader phone_menu{MENU_ID_PHONE, phone_rows};

// ----- the message list and view -----

int msg_count = 0;
// List position of the first message on the page; paging moves it in steps of twelve, starting
// from 0.
int msg_first_shown = 0;
int msg_current = 0;
std::vector<char> msg_text_buf;
char msg_sender[sizeof PhoneMessageRecord::sender] = "";

// Number of menu rows in use: the three command keys plus the messages on this page. With 15
// messages and the second page shown, that is 3 + min(12, 15 - 12) = 6.
int MessageRows() {
    return MESSAGE_LIST_FIRST_SLOT + std::min(MESSAGES_PER_PAGE, msg_count - msg_first_shown);
}

void ShowListPage() {
    // The row count changes with the page, so it is set before the redraw; otherwise a short last
    // page would keep slots with no message behind them.
    menuitems = MessageRows();
    FlushKeyQueue();
    RefreshMenuScreen();
}

void OnMoreItems(int action, int) {
    if (action != MENU_SELECT || msg_count <= MESSAGES_PER_PAGE) return;
    msg_first_shown += MESSAGES_PER_PAGE;
    // Wraps to the first page: with 30 messages the starts run 0, 12, 24, and then 36 is past the
    // end and becomes 0.
    if (msg_first_shown >= msg_count) msg_first_shown = 0;
    ShowListPage();
}

void OnPreviousItems(int action, int) {
    if (action != MENU_SELECT || msg_count <= MESSAGES_PER_PAGE) return;
    // Going back from the first page wraps to the last one.
    msg_first_shown =
        msg_first_shown ? msg_first_shown - MESSAGES_PER_PAGE : LastPageStart(msg_count, MESSAGES_PER_PAGE);
    ShowListPage();
}

// Paints the message text in a frame, inset five pixels from the frame's left and top edges so the
// words do not touch it.
void OnViewDraw(int action, int) {
    if (action != MENU_DRAW) return;
    FillScreenRect(10, 172, 795, 504, plat::WHITE);
    DrawKeyFrame(10, 172, 786, 333);
    const plat::RECT rect{15, 177, 791, 500};
    DrawTextInRect(plat::WHITE, plat::BLACK, 4, msg_text_buf.data(), &rect,
                   plat::DT_LEFT | plat::DT_WORDBREAK, -1);
}

// The message text has no row of its own, so it is painted along with the Cancel key whenever that
// key is drawn.
void OnViewCancel(int action, int key) {
    OnViewDraw(action, key);
    if (action == MENU_SELECT) in_menu = 0;
}

void OnReply(int action, int) {
    if (action != MENU_SELECT || !crnt_phone) return;
    std::vector<char> text(SCRATCH_BYTES, 0);
    int length = 0;
    if (PromptForText(MESSAGE_MAX, text.data(), &length, FN_PROMPT_OK, TXT[TXT_ENTER_TEXT_MESSAGE])) {
        int sent;
        {
            // The popup lives only in this block, so it is gone before the result box appears.
            ProgressPopup sending(TXT_PLEASE_WAIT_SENDING_TEXT, 0, PROGRESS_PLAIN, nullptr);
            sent = crnt_phone->ReplyToMessage(msg_current, text.data());
        }
        DeviceMessageBoxById(MSGBOX_OK, sent ? TXT_MESSAGE_SENT_SUCCESSFULLY : TXT_MESSAGE_FAILED_TO_SEND);
    }
    // Reached after a cancelled entry too, since the text prompt has replaced both the prompt line
    // and the screen.
    ShowPromptById(TXT_SELECT_TEXT_MESSAGE_TO, 0);
    RefreshMenuScreen();
}

void OnDelete(int action, int) {
    if (action != MENU_SELECT || !crnt_phone) return;
    {
        ProgressPopup wait(TXT_PLEASE_WAIT, 0, PROGRESS_PLAIN, nullptr);
        crnt_phone->DeleteMessage(msg_current);
        msg_count = crnt_phone->ReadMessages();
    }
    // Ends the view, as its message is gone; ViewMessage then reads the list again and shows what
    // is left.
    in_menu = 0;
}

void OnSpeakMessage(int action, int) {
    if (action != MENU_SELECT) return;
    SpeechPutString(msg_text_buf.data());
    FlushSpeechText(1);
}

const MenuItem view_rows[] = {
    {OnViewCancel, -1, 1, 0x47, SM_MENU_KEY, TXT_CANCEL, 0},
    {OnReply, -1, 1, 0x40, SM_MENU_KEY, TXT_REPLY, 0},
    {OnDelete, -1, 1, 0x41, SM_MENU_KEY, TXT_DELETE, 0},
    {OnSpeakMessage, -1, 1, 0x42, SM_MENU_KEY, TXT_SPEAK_MESSAGE, 0},
};
static_assert(std::size(view_rows) == MESSAGE_VIEW_ITEMS);
const MenuHeader view_menu{MENU_ID_TEXT_MESSAGE, view_rows};

// Runs the view as a menu inside the list's menu, then reloads the list, since the view may have
// deleted a message. The caller must have checked crnt_phone. When the message cannot be read, the
// list stays as it was.
void ViewMessage(int index) {
    msg_current = index;
    // Allocated on first use and kept for later views; ShowTextMessages releases it. The extra
    // byte makes the 1025 that ReadMessage asks for.
    if (msg_text_buf.empty()) msg_text_buf.assign(MESSAGE_MAX + 1, 0);
    if (!crnt_phone->ReadMessage(msg_text_buf.data(), index, msg_sender)) return;
    {
        MenuStateSaver saved;
        saved.Save(1);
        RunMenu(&view_menu, int(std::size(view_rows)), JoinMessageLines(TXT[TXT_TEXT_MESSAGE_BY], msg_sender),
                0, 1, 0);
        saved.Restore();
    }
    // The old page start may lie past the end after a deletion, so the list goes back to its first
    // page.
    msg_first_shown = 0;
    {
        ProgressPopup wait(TXT_PLEASE_WAIT, 0, PROGRESS_PLAIN, nullptr);
        msg_count = crnt_phone->ReadMessages();
    }
    if (msg_count <= 0) {
        // The list menu is the one still running here, so this closes it when no messages remain.
        in_menu = 0;
        return;
    }
    ShowListPage();
    ShowPromptById(TXT_SELECT_TEXT_MESSAGE_TO, 0);
}

// The message a slot shows: the slots run down the columns, four to a column.
int SlotMessage(int key) {
    // The low digit of the key is the column (0, 3 or 6) and the high digit the row. Key 0x13
    // gives 4 * 1 + 1 = 5, so on the second page it shows message 12 + 5 = 17.
    return msg_first_shown + 4 * ((key & 0x0F) / 3) + (key >> 4);
}

void OnMessageSlot(int action, int key) {
    if (!crnt_phone) return;
    const int index = SlotMessage(key);
    if (action == MENU_DRAW) {
        // Holds 1024 bytes, the room MessagePreview requires.
        char preview[MESSAGE_MAX];
        const int unread = crnt_phone->MessagePreview(preview, index);
        DrawKeyText(key, PHONE_WIDE, preview, 1, unread ? UNREAD_FACE | 0x80000000u : 0, 0);
        return;
    }
    if (action == MENU_SELECT) ViewMessage(index);
}

// The slots come last and in SlotMessage's order, because a short page is made by cutting rows off
// the end of this table.
const MenuItem message_list_rows[] = {
    {OnMoreItems, -1, 1, 0x47, SM_MENU_KEY, TXT_MORE_ITEMS, 0},
    {OnPreviousItems, -1, 1, 0x46, SM_MENU_KEY, TXT_PREVIOUS_ITEMS, 0},
    {CloseMenu, -1, 1, 0x48, SM_MENU_KEY, TXT_CANCEL, 0},
    {OnMessageSlot, -1, 1, 0x00, PHONE_WIDE, 0, 0},
    {OnMessageSlot, -1, 1, 0x10, PHONE_WIDE, 0, 0},
    {OnMessageSlot, -1, 1, 0x20, PHONE_WIDE, 0, 0},
    {OnMessageSlot, -1, 1, 0x30, PHONE_WIDE, 0, 0},
    {OnMessageSlot, -1, 1, 0x03, PHONE_WIDE, 0, 0},
    {OnMessageSlot, -1, 1, 0x13, PHONE_WIDE, 0, 0},
    {OnMessageSlot, -1, 1, 0x23, PHONE_WIDE, 0, 0},
    {OnMessageSlot, -1, 1, 0x33, PHONE_WIDE, 0, 0},
    {OnMessageSlot, -1, 1, 0x06, PHONE_WIDE, 0, 0},
    {OnMessageSlot, -1, 1, 0x16, PHONE_WIDE, 0, 0},
    {OnMessageSlot, -1, 1, 0x26, PHONE_WIDE, 0, 0},
    {OnMessageSlot, -1, 1, 0x36, PHONE_WIDE, 0, 0},
};
static_assert(std::size(message_list_rows) == MESSAGE_LIST_FIRST_SLOT + MESSAGES_PER_PAGE);
const MenuHeader message_list_menu{MENU_ID_MESSAGE_LIST, message_list_rows};

// ----- function codes -----

int RunPhoneSendEnd(int, int bExecute) {
    if (bExecute && crnt_phone) crnt_phone->Dial(nullptr, 1);
    return 1;
}

int RunPhoneDialPad(int, int bExecute) {
    if (bExecute) ShowPhoneMenu();
    return 1;
}

// The code's text argument is the number; CleanDialNumber inside Dial keeps it to dial characters.
int RunPhoneDialNumber(int, int bExecute) {
    if (bExecute && crnt_phone) crnt_phone->Dial(fn_str, 0);
    return 1;
}

int RunPhoneSendTextMessage(int, int bExecute) {
    if (bExecute) ComposeTextMessage(nullptr);
    return 1;
}

int RunPhoneTextMessages(int, int bExecute) {
    if (bExecute) ShowTextMessages();
    return 1;
}

}  // namespace

std::string DialText() {
    // Returns a copy made under the lock, so callers can use it after the other thread has changed
    // the string.
    std::lock_guard<std::recursive_mutex> lock(dial_mutex);
    return phone_dial_text;
}

void SetDialText(const char* text) {
    std::lock_guard<std::recursive_mutex> lock(dial_mutex);
    // Null or a text longer than the limit leaves the old dial string in place; nothing is cut
    // short.
    if (text && std::strlen(text) <= PHONE_DIAL_MAX) {
        phone_dial_text = text;
        // The caller-number event comes from the Bluetooth event thread: the prompt line is drawn on the
        // main thread.
        if (phone_menu_open)
            plat::PostToMainThread([] {
                // Tested again because the pad may have closed between the post and this call. The
                // text is also read afresh, so the newest number is shown.
                if (phone_menu_open) ShowDialText();
            });
    }
}

// Runs the dial pad until its menu ends. Without a phone it returns at once and shows nothing.
void ShowPhoneMenu() {
    phone_menu_changed = 0;
    if (!crnt_phone) return;
    if (!crnt_phone->bInCall()) crnt_phone->SetAudioMode(0);
    // Clears what was left from earlier use, but keeps the number while bCallState1 holds. The pad
    // is not marked open yet, so this posts no redraw.
    if (!crnt_phone->bCallState1()) SetDialText("");
    phone_menu_open = 1;
    ShowDialText();
    RunMenu(&phone_menu, int(std::size(phone_rows)), nullptr, in_menu ? 0 : 1, 1, 0);
    phone_menu_open = 0;
    // Done after the menu has ended and phone_menu_open is cleared, so the mode changes with the
    // pad already closed.
    if (phone_menu_changed) {
        ClearPageReturn();
        EnterCommMode(0, 1);
    }
}

// Asks for whatever is missing, sends the message and returns the send result; 0 also stands for
// no link, no message support or a cancelled prompt.
int ComposeTextMessage(const char* number) {
    if (!bPhoneReadyOrTold() || !crnt_phone->bSupportsMessages()) return 0;
    // Only a call from outside any menu saves the screen mode here; callers inside a menu look
    // after their own state. The early return above comes before the save, so it has nothing to
    // restore.
    const bool snapshot = !in_menu;
    if (snapshot) SaveUiMode();
    // Declared at this level because number may point into it until the message is sent.
    char entered[NUMBER_MAX + 1] = "";
    int length = 0;
    int sent = 0;
    // A cancelled or empty entry leaves number null, which skips the text prompt and the sending
    // below.
    if (!number &&
        PromptForText(NUMBER_MAX, entered, &length, FN_PROMPT_OK, TXT[TXT_ENTER_PHONE_NUMBER_ADDRESS]) &&
        length)
        number = entered;
    std::vector<char> text(SCRATCH_BYTES, 0);
    if (number &&
        PromptForText(MESSAGE_MAX, text.data(), &length, FN_PROMPT_OK, TXT[TXT_ENTER_TEXT_MESSAGE])) {
        {
            ProgressPopup sending(TXT_PLEASE_WAIT_SENDING_TEXT, 0, PROGRESS_PLAIN, nullptr);
            sent = crnt_phone->SendTextMessage(text.data(), number);
        }
        DeviceMessageBoxById(MSGBOX_OK, sent ? TXT_MESSAGE_SENT_SUCCESSFULLY : TXT_MESSAGE_FAILED_TO_SEND);
        // After a failure the number stays on the pad, ready for another try.
        if (sent) SetDialText("");
    }
    if (snapshot) RestoreUiMode();
    return sent;
}

// Loads the messages and runs the list until it is closed. Returns 1 even when there are none, in
// which case no menu opens.
int ShowTextMessages() {
    if (!bPhoneReadyOrTold() || !crnt_phone->bSupportsMessages()) return 0;
    msg_first_shown = 0;
    {
        ProgressPopup wait(TXT_PLEASE_WAIT, 0, PROGRESS_PLAIN, nullptr);
        msg_count = crnt_phone->ReadMessages();
    }
    if (msg_count > 0)
        RunMenu(&message_list_menu, MessageRows(), TXT[TXT_SELECT_TEXT_MESSAGE_TO], in_menu ? 0 : 1, 1, 0);
    // clear alone would keep the memory, so shrink_to_fit asks for its release; the empty buffer
    // also makes the next view allocate again.
    msg_text_buf.clear();
    msg_text_buf.shrink_to_fit();
    return 1;
}

// Ties the phone function codes to their handlers; each code has no effect through this table
// until this has run.
void RegisterPhoneFunctions() {
    RegisterFunctionHandler(FN_PHONE_SEND_END, RunPhoneSendEnd);
    RegisterFunctionHandler(FN_PHONE_DIAL_PAD, RunPhoneDialPad);
    RegisterFunctionHandler(FN_PHONE_DIAL_NUMBER, RunPhoneDialNumber);
    RegisterFunctionHandler(FN_PHONE_SEND_TEXT_MESSAGE, RunPhoneSendTextMessage);
    RegisterFunctionHandler(FN_PHONE_TEXT_MESSAGES, RunPhoneTextMessages);
}
