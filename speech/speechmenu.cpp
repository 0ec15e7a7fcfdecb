// The speech function codes: the SPEECH MENU, speech on and off with its indicator, and speaking the
// message window (all of it, what is shown, the sentence at the caret, the selection).
#include <cstring>
#include <iterator>

#include "base/Settings.h"
#include "base/buffer.h"
#include "base/fncodes.h"
#include "base/function_table.h"
#include "base/txt.h"
#include "runtime/globals.h"
#include "runtime/io_screen.h"
#include "runtime/typedchar.h"
#include "screen/Editor.h"
#include "screen/display.h"
#include "screen/editcmds.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "speech/speech.h"

namespace {

// Answers nine function codes, which RegisterSpeechFunctions ties to RunSpeechCode. The menu's row
// handlers write into the settings at once and have ConfigureVoice rebuild the command string, so
// the test row speaks with the current choice; menu_voice_kind decides whether they touch the main
// or the prompt voice. The speaking functions first let bSpeakAfterOption use up a pending CTRL,
// then pass a range of the current editor's text to SpeakTextBuffer.
constexpr int TEST_SPEECH_TAG = 148;

// Returns a reference into status, so a change through it is a change of the setting itself. The
// offset is not checked and must be an EEditedValue.
CIntSetting& EditedSetting(int main_setting_offset) {
    CIntSetting* main[] = {&status.DecMainVoice, &status.DecMainPitch, &status.DecMainSpeed,
                           &status.DecMainRange};
    CIntSetting* prompt[] = {&status.DecPromptVoice, &status.DecPromptPitch, &status.DecPromptSpeed,
                             &status.DecPromptRange};
    return menu_voice_kind ? *prompt[main_setting_offset] : *main[main_setting_offset];
}
// The values index both arrays in EditedSetting, so their order must match: EDITED_RATE is 2 and
// picks DecMainSpeed or DecPromptSpeed.
enum EEditedValue { EDITED_VOICE, EDITED_PITCH, EDITED_RATE, EDITED_RANGE };

void RedrawValueRows();

void OnVoiceKind(int action, int key) {
    if (action == MENU_SELECT) menu_voice_kind = 0;
    if (action == MENU_SELECT_LEFT) menu_voice_kind = 1;
    DrawKeyValue(key, TXT[menu_voice_kind ? TXT_PROMPT_VOICE : TXT_MAIN_VOICE]);
    if (action == MENU_DRAW) {
        // With a definition pending and editing allowed, ConfigureVoice would open the definition
        // prompt, and it redraws the menu itself before clearing the flag; a draw must not start
        // that again.
        if (!user_voice_pending) ConfigureVoice(menu_voice_kind, 0);
        return;
    }
    RedrawValueRows();
}

void OnVoice(int action, int key) {
    CIntSetting& setting = EditedSetting(EDITED_VOICE);
    if (action != MENU_DRAW) {
        StopSpeech();
        // The user-defined voice can be stepped to only after ShowSpeechMenu has unlocked it;
        // otherwise the list ends one voice earlier.
        const int highest = voice_edit_allowed ? USER_VOICE : USER_VOICE - 1;
        const int voice = int(setting) + (action == MENU_SELECT ? 1 : -1);
        if (voice >= 0 && voice <= highest && voice != int(setting)) {
            // Choosing a voice also resets its speed, pitch and range to that voice's defaults,
            // which is why the value rows are redrawn below.
            if (menu_voice_kind)
                SetPromptVoiceDefaults(voice);
            else
                SetMainVoiceDefaults(voice);
            // Has to be set before ConfigureVoice, which reads it to decide whether to ask for a
            // definition.
            if (voice == USER_VOICE) user_voice_pending = 1;
            ConfigureVoice(menu_voice_kind, 0);
            RedrawValueRows();
        }
    }
    DrawKeyValue(key, TXT[TXT_PAUL + std::min(int(setting), USER_VOICE)]);
}

void StepValue(EEditedValue which, int action, int key) {
    CIntSetting& setting = EditedSetting(which);
    if (action != MENU_DRAW) {
        StopSpeech();
        const int value = int(setting) + (action == MENU_SELECT ? 1 : -1);
        // The steps stop at the ends instead of wrapping: from 9, a step up gives 10 and changes
        // nothing.
        if (value >= 0 && value <= 9) {
            setting.SetClamped(value);
            ConfigureVoice(menu_voice_kind, 0);
        }
    }
    const char digit[2] = {char('0' + std::min(int(setting), 9)), 0};
    DrawKeyValue(key, digit);
}
void OnAveragePitch(int action, int key) {
    StepValue(EDITED_PITCH, action, key);
}
void OnSpeechRate(int action, int key) {
    StepValue(EDITED_RATE, action, key);
}
void OnPitchRange(int action, int key) {
    StepValue(EDITED_RANGE, action, key);
}

void OnTestSpeech(int action, int) {
    if (action == MENU_DRAW) return;
    const char* sentence = TXT[TXT_THIS_IS_HOW_THE];
    char* text = AllocBuffer(TEST_SPEECH_TAG, int(std::strlen(sentence)) + 1);
    std::strcpy(text, sentence);
    SpeechBlock blk{};
    // Start and end in one block make the sentence an utterance of its own, separate from the text
    // gatherer.
    blk.flags = uint8_t(SB_START | SB_TEXT | SB_BUFFER | SB_END | (menu_voice_kind ? SB_PROMPT_VOICE : 0));
    // The length travels in one byte, so the sentence has to stay below 256 bytes.
    blk.len = uint8_t(std::strlen(text));
    blk.buf.sptr = text;
    QueueSpeechBlock(&blk);
}

const MenuItem speech_rows[] = {
    {OnVoiceKind, -1, 2, 0x03, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0},
    {OnVoice, TXT_VOICE, 2, 0x10, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0},
    {OnAveragePitch, TXT_AVERAGE_PITCH, 2, 0x20, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0},
    {OnSpeechRate, TXT_SPEECH_RATE, 2, 0x30, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0},
    {OnPitchRange, TXT_PITCH_RANGE, 2, 0x40, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0},
    {OnTestSpeech, -1, 1, 0x26, BUTTON, TXT_TEST_SPEECH, 0, 0, 0, 0, 0},
    {CloseMenu, -1, 1, 0x48, BUTTON, TXT_OK, 0, 0, 0, 0, 0},
    {CancelMenuChanges, -1, 1, 0x47, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0},
};
static_assert(std::size(speech_rows) == SPEECH_MENU_ITEMS);
const MenuHeader speech_menu{MENU_ID_SPEECH, speech_rows};

// Rows are found by handler, not by position, so reordering speech_rows does not affect this.
void RedrawValueRows() {
    for (MenuHandler handler : {OnVoice, OnAveragePitch, OnSpeechRate, OnPitchRange})
        RedrawItemByHandler(handler);
}

// CTRL before a speak function: cleared, and then only spoken while speech is on.
bool bSpeakAfterOption() {
    if (!opt_pending) return true;
    // Cleared whether or not speech is on, so the CTRL does not carry over to the next function.
    opt_pending = 0;
    DrawIndicatorLamps();
    return status.SpeechOn == 1;
}

int SpeakEditorRange(int start, int length) {
    if (length <= 0 || !crntedit) return 0;
    const char* text = crntedit->GetText();
    return SpeakTextBuffer(text + start, text + start + length);
}

}  // namespace

int ShowSpeechMenu() {
    // CTRL and SHIFT must both be pending to unlock the user-defined voice for this run of the
    // menu.
    if (opt_pending && shift_pending) {
        voice_edit_allowed = 1;
        opt_pending = 0;
        shift_pending = 0;
        DrawIndicatorLamps();
    }
    menu_voice_kind = 0;
    // Must come before RunMenu, because the row handlers change the settings while the menu is
    // still open.
    SaveSettingsBackup();
    RunMenu(&speech_menu, int(std::size(speech_rows)),
            JoinPromptsById(TXT_SPEECH_MENU, TXT_CHOOSE_VOICE_THEN_MODIFY), 1, 1, 0);
    // Locked again before the two calls below, so that they rebuild both commands from the final
    // settings without opening the definition prompt.
    voice_edit_allowed = 0;
    ConfigureVoice(0, 0);
    ConfigureVoice(1, 0);
    return 1;
}

int TurnSpeechOn() {
    speech_request = 1;
    // With CTRL pending, just the request is recorded; SpeechOn and its indicator keep their
    // state.
    if (opt_pending) {
        opt_pending = 0;
        DrawIndicatorLamps();
        return 1;
    }
    status.SpeechOn.SetClamped(1);
    DrawSpeechIndicator();
    return 1;
}

int TurnSpeechOff() {
    speech_request = 0;
    status.SpeechOn.SetClamped(0);
    StopSpeech();
    DrawSpeechIndicator();
    return 1;
}

int ToggleSpeech() {
    // Switching on this way also obeys a pending CTRL, and then SpeechOn stays 0.
    return status.SpeechOn ? TurnSpeechOff() : TurnSpeechOn();
}

int SpeakVisibleText() {
    if (!bSpeakAfterOption() || !crntedit) return 0;
    const int start = crntedit->GetLineStart();
    return SpeakEditorRange(start, crntedit->GetLineEnd() - start);
}

int SpeakMessageWindow() {
    if (!bSpeakAfterOption() || !crntedit) return 0;
    return SpeakEditorRange(0, crntedit->iTextLen());
}

int SpeakTextAtCursor(int mode) {
    if (!bSpeakAfterOption() || !crntedit) return 0;
    if (mode == FN_SPEAK_NEXT_SENTENCE) {
        const int next = NextSentenceStart(*crntedit, crntedit->m_iCaretLoc);
        // An empty selection moves the caret to the next sentence, so GetCurrentSentence below
        // finds that one and repeated calls walk through the text.
        crntedit->SetSelection(next, next);
        crntedit->ScrollToCaret();
        crntedit->Draw();
    }
    int start = 0;
    int length = 0;
    if (!crntedit->GetCurrentSentence(&start, &length)) return 0;
    return SpeakEditorRange(start, length);
}

int SpeakSelection() {
    if (!bSpeakAfterOption() || !crntedit) return 0;
    int start = 0;
    int length = 0;
    if (!crntedit->GetSelection(&start, &length)) return 0;
    return SpeakEditorRange(start, length);
}

namespace {

// The handler of the speech codes; only asked (bExecute 0), each answers that it can run.
int RunSpeechCode(int code, int bExecute) {
    if (!bExecute) return 1;
    switch (code) {
        case FN_SPEECH_MENU:
            return ShowSpeechMenu();
        case FN_SPEECH_ON:
            return TurnSpeechOn();
        case FN_SPEECH_OFF:
            return TurnSpeechOff();
        case FN_SPEECH_ON_OFF:
            return ToggleSpeech();
        case FN_SPEAK_LAST_SELECTION:
            return SpeakSelection();
        case FN_SPEAK_DISPLAY:
            return SpeakVisibleText();
        case FN_SPEAK_ALL:
            return SpeakMessageWindow();
        default:
            // Takes FN_SPEAK_SENTENCE and FN_SPEAK_NEXT_SENTENCE, told apart by the code passed as
            // mode. A newly registered code without its own case would end up here too.
            return SpeakTextAtCursor(code);
    }
}

}  // namespace

void RegisterSpeechFunctions() {
    for (const int code :
         {FN_SPEECH_MENU, FN_SPEECH_ON, FN_SPEECH_OFF, FN_SPEECH_ON_OFF, FN_SPEAK_LAST_SELECTION,
          FN_SPEAK_DISPLAY, FN_SPEAK_SENTENCE, FN_SPEAK_ALL, FN_SPEAK_NEXT_SENTENCE})
        RegisterFunctionHandler(code, RunSpeechCode);
}
