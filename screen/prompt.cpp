// The text prompt: the banner, the entry line on the spell page and the loop that takes its input.
#include "screen/prompt.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/Settings.h"
#include "base/fncodes.h"
#include "base/io.h"
#include "base/msgtext.h"
#include "base/txt_ids.h"
#include "runtime/function.h"
#include "runtime/getnext.h"
#include "runtime/globals.h"
#include "runtime/io_screen.h"
#include "runtime/uimode.h"
#include "screen/Editor.h"
#include "screen/dispfunc.h"
#include "screen/display.h"
#include "screen/editcmds.h"
#include "screen/fonts.h"
#include "screen/inserttool.h"
#include "screen/menu.h"
#include "screen/msgbox.h"
#include "screen/page.h"
#include "screen/store.h"
#include "vocab/orvndl.h"
#include "vocab/wp_displ.h"

namespace {

constexpr plat::COLORREF BANNER_GREY = 0xDDDDDD;

// The band under the message window left of the status panel: a menu shows the icons of the sequence it
// works on there, which a menu's redraw does not draw again.
constexpr int ICON_BAND_TOP = 69, ICON_BAND_WIDTH = 420, ICON_BAND_HEIGHT = 71;

PromptAnswerSource answer_source = nullptr;

// The banner of the prompt: a grey band over the message window with the prompt in a framed box; the
// entry line lies below the box.
void DrawTextBanner(const char* prompt) {
    constexpr int BANNER_FONT = 5;
    FillScreenRect(0, 0, 800, 68, BANNER_GREY);
    FillScreenRect(35, 2, 765, 34, 0x000000);
    const plat::RECT box{36, 3, 764, 33};
    DrawTextInRect(0xFFFFFF, 0x000000, BANNER_FONT, prompt ? prompt : "", &box,
                   plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE | plat::DT_END_ELLIPSIS, 1);
}

void ShowSecondText(const char* text) {
    FillScreenRect(4, 73, 384, 134, 0xFFFFFF);
    DrawSmallTextAt(8, 78, 0x000000, 0xFFFFFF, text, 0, 0);
}

// The editor's text as a stored text of at most maxLen bytes (function names encoded unless bNoEncode).
std::string AcceptedText(const CEditor& entry, int maxLen, int bEncode) {
    std::vector<char> text(size_t(entry.iTextLen()) + 1);
    std::memcpy(text.data(), entry.GetText(), size_t(entry.iTextLen()));
    text[size_t(entry.iTextLen())] = 0;
    int length = entry.iTextLen();
    if (bEncode) length = EncodeFunctionReferences(text.data(), int(text.size()));
    if (!ZEPH_ASSERT(length <= maxLen)) length = maxLen;
    return std::string(text.data(), size_t(length));
}

void InsertLink(int code) {
    if (code == FN_PAGE_LINK) {
        // "Do you want the linked page to close after you select a key?"
        const bool temporary = DeviceMessageBoxById(MSGBOX_YES_NO, TXT_DO_YOU_WANT_THE) == MSGBOX_YES;
        code = temporary ? FN_SET_PAGE_TEMPORARY : FN_SET_PAGE;
    } else if (code == FN_ACTIVITY_LINK) {
        code = FN_SET_ACTIVITY;
    } else {
        code = ShowInsertToolMenu();
        if (code == 0) return;
    }
    const char item[3] = {char(FUNC_MARK), char(code), 0};
    InsertFunctionCall(item);
}

// A chooser that covered the prompt (the tool menu, a page list) is gone: the keys of the spell page, the
// banner and the entry line come back, and the key chosen there does not paint itself back.
void RedrawPrompt(const char* prompt, const char* secondText) {
    StopKeyAnimation();
    key_image_pressed = 0;
    if (qwerty_shown)
        DrawSpellingKeyboard();
    else
        RedrawLiveScreen();
    DrawTextBanner(prompt);
    if (secondText) ShowSecondText(secondText);
    crntedit->Invalidate();
    crntedit->Draw();
}

// One item of input into the prompt; false once the prompt ends (*accepted tells how).
bool TakePromptInput(int endCode, int bAllowInsert, const char* prompt, const char* secondText,
                     bool* accepted) {
    const int item = GetNextInput(GET_NEXT_ANY);
    if (item < 0) return false;
    if (fn_code == 0) {
        const char c = char(fn_lead);
        if (c == '\r') {
            crntedit->InsertDisplayText("\r\n", 2);
        } else {
            crntedit->InsertDisplayText(&c, 1);
        }
        return true;
    }
    const int code = fn_code;
    if (code == endCode) {
        *accepted = true;
        return false;
    }
    if (code == FN_PROMPT_CANCEL) return false;
    if (code == FN_INSERT_TOOL || code == FN_PAGE_LINK || code == FN_ACTIVITY_LINK) {
        if (bAllowInsert) {
            InsertLink(code);
            RedrawPrompt(prompt, secondText);
        } else {
            ErrorBeep(0);
        }
        return true;
    }
    const int band_clears = MessageBandClears(), title_draws = PageTitleDraws();
    ExecuteFunction(1);
    // Help covered the prompt; it comes back as it was.
    if (code == FN_ONLINE_MANUAL) {
        RedrawPrompt(prompt, secondText);
    } else if (MessageBandClears() != band_clears || PageTitleDraws() != title_draws) {
        // Another screen came up under the prompt: its band (GOTO CORE) took the title and second text, or
        // a page's name area (a spelling page shown again) took the second text.
        DrawTextBanner(prompt);
        if (secondText) ShowSecondText(secondText);
        crntedit->Invalidate();
        crntedit->Draw();
    }
    return true;
}

int AnswerFromSource(int maxLen, char* buf, int* pLen, const char* prompt) {
    std::string answer = buf;  // the source sees the text the entry starts from
    if (!answer_source(prompt ? prompt : "", &answer)) return 0;
    answer.resize(std::min(answer.size(), size_t(maxLen)));
    std::memcpy(buf, answer.c_str(), answer.size() + 1);
    if (pLen) *pLen = int(answer.size());
    return 1;
}

}  // namespace

int edit_mode = 0;

void SetPromptAnswerSource(PromptAnswerSource source) {
    answer_source = source;
}

int PromptForText(int maxLen, char* buf, int* pLen, int endCode, const char* prompt, int bAllowInsert,
                  int bNoEncode, const char* secondText, int) {
    int initial = int(std::strlen(buf));
    if (!ZEPH_ASSERT(initial <= maxLen)) {
        initial = maxLen;
        buf[maxLen] = '\0';
    }
    if (answer_source) return AnswerFromSource(maxLen, buf, pLen, prompt);
    const int saved_masking = status.VocabMasking;
    status.VocabMasking.SetClamped(0);
    // A menu that asks for text steps aside while the spell page takes the key area, and comes back drawn
    // as it was.
    MenuStateSaver menu_state;
    menu_state.Save(in_menu ? 1 : 0);
    CSavedBitmap menu_icon_band;
    if (menu_state.bWasInMenu()) menu_icon_band.Capture(0, ICON_BAND_TOP, ICON_BAND_WIDTH, ICON_BAND_HEIGHT);
    in_menu = 0;
    SaveUiMode();
    const int outer_edit_mode = edit_mode;
    edit_mode = 1;
    EnterSpellMode(1);
    CEditor* const outer_return = prompt_return_editor;
    prompt_return_editor = crntedit;
    if (crntedit) crntedit->Hide();
    DrawTextBanner(prompt);
    if (secondText) ShowSecondText(secondText);
    int accepted_result = 0;
    {
        CEditor entry(EDITOR_TEXT_ENTRY, maxLen, buf);
        crntedit = &entry;
        entry.Draw();
        bool accepted = false;
        while (TakePromptInput(endCode, bAllowInsert, prompt, secondText, &accepted)) {
        }
        if (accepted) {
            const std::string text = AcceptedText(entry, maxLen, bAllowInsert && !bNoEncode);
            std::memcpy(buf, text.c_str(), text.size() + 1);
            if (pLen) *pLen = int(text.size());
            accepted_result = 1;
        }
        crntedit = prompt_return_editor;  // a user area switched meanwhile may have moved the focus
        prompt_return_editor = outer_return;
        // The words predicted for the entry line go with it; the editor shown again brings back its own.
        if (wp_visible) HidePredictionBar();
    }
    CEditor* const previous = crntedit;
    edit_mode = outer_edit_mode;
    RestoreUiMode();
    status.VocabMasking.SetClamped(saved_masking);
    if (previous) {
        // Drawn again only when this Show makes it visible: an editor a menu hides stays hidden.
        previous->Invalidate();
        previous->Show();
    }
    menu_state.RestoreAndRedraw();
    // The spell page's icons and word prediction bar covered the band: the menu gets back what it showed.
    menu_icon_band.Restore(0, ICON_BAND_TOP);
    return accepted_result;
}
