// The editor tests' fixture: a fresh screen and both editors, and texts written with "|" for the caret.
#pragma once

#include <string>

#include "base/buffer.h"
#include "platform/beep.h"
#include "runtime/keyqueue.h"
#include "runtime/typedchar.h"
#include "screen/Editor.h"
#include "screen/fonts.h"
#include "screen/msgbox.h"
#include "tests/support/screen_fixture.h"

class EditorTest : public ScreenTest {
public:
    void SetUp() override {
        ScreenTest::SetUp();
        InitBufferPools();
        edit_step = 0;
        // Device message boxes see no input and end at once with the answer given last.
        SetReturnWhenIdle(true);
        AnswerBoxesWith(MSGBOX_RESULT_OK);
        InitEditors(1);
        plat::ClearSoundLog();
    }
    void TearDown() override {
        DestroyEditors();
        SetReturnWhenIdle(false);
        ScreenTest::TearDown();
    }

    static std::string Text(const CEditor& editor) {
        return std::string(editor.GetText(), size_t(editor.iTextLen()));
    }
    // Replaces the editor's text by text, the caret where "|" stands (at the end without one).
    static void Put(CEditor& editor, std::string text) {
        const size_t bar = text.find('|');
        if (bar != std::string::npos) text.erase(bar, 1);
        editor.SetBlockMarking(false);
        editor.SetSelection(0, -1);
        editor.DeleteSelection();
        editor.InsertDisplayText(text.data(), int(text.size()));
        const int caret = bar == std::string::npos ? int(text.size()) : int(bar);
        editor.SetSelection(caret, caret);
        editor.ClearUndoBuffers();
    }
    // The text with "|" at the caret.
    static std::string WithCaret(const CEditor& editor) {
        std::string text = Text(editor);
        text.insert(size_t(editor.m_iCaretLoc), "|");
        return text;
    }
    // The answer of the device message boxes to come: MSGBOX_RESULT_OK (YES) or MSGBOX_RESULT_CANCEL (NO).
    static void AnswerBoxesWith(int result) { msgbox_result = result; }
    static int Width(int font, char c) { return (*font_set.GetCharWidths(font))[uint8_t(c)]; }
    static size_t Beeps() { return plat::GetSoundLog().size(); }
};
