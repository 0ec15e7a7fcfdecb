// The busy pop-up of long operations: a yellow panel with a message, optionally a progress text or an
// animation, and optionally a Cancel button. A scoped object: the constructor shows the panel, the
// destructor takes it away and puts back the screen under it and the device menu that was current. The
// folders below the screen see it as a BusyPopup (base/popups.h), opened through the upcall ShowBusyPopup.
//
//     {
//         ProgressPopup busy(TXT_PLEASE_WAIT, 0, PROGRESS_PLAIN, nullptr);
//         SaveEverything();
//     }
//     ProgressPopup copying(TXT_UPDATING_ICON_TUTOR_PLEASE, 1, PROGRESS_STEPPED, nullptr);   // with Cancel
//     for (int done = 0; done < 100 && !bCancelled; ++done) {
//         copying.Step(done);                                           // redrawn at most every 200 ms
//         bCancelled = PopKeyEvent(0) == 0;                             // the Cancel button is item 0
//     }
//
// The pop-up runs no loop of its own: a caller with a Cancel button polls the key queue, where a choice of
// the button arrives as key 0. Animation frames are the files "SYSTEM\PROGIND\<n>.HOC" (icon image
// records in the device palette, at most 230 x 75); the animation timer draws them from the timer thread.
// Everything else runs on the main thread.
#pragma once

#include "base/popups.h"
#include "screen/display.h"
#include "screen/keytable.h"
#include "screen/menu.h"

// The animation's frame period and the stepped text's redraw period.
constexpr int PROGRESS_PERIOD = 200;  // ms
// The widest animation frame beside a Cancel button, and the tallest.
constexpr int PROGRESS_FRAME_MAX_WIDTH = 230;
constexpr int PROGRESS_FRAME_MAX_HEIGHT = 75;

class ProgressPopup final : public BusyPopup {
public:
    // The pop-up with text textId; bCancel nonzero adds a Cancel button; progressText (nullptr: "%d%%
    // complete") is the format of a stepped pop-up.
    ProgressPopup(int textId, int bCancel, int kind, const char* progressText);
    ~ProgressPopup() override;
    ProgressPopup(const ProgressPopup&) = delete;
    ProgressPopup& operator=(const ProgressPopup&) = delete;

    // The same with a text instead of a text id.
    ProgressPopup(const char* text, int bCancel, int kind, const char* progressText);

    // Changes the message (a text of more than MAX_MENU_MSG characters is refused).
    void SetText(const char* text) override;
    // Reports progress: the step value of a stepped pop-up, or (value >= 0) a sign of life that keeps an
    // animation going. Pumps one window message.
    void Step(int value) override;
    // Takes the pop-up away before the object goes out of scope.
    void End();

    // The animation timer's step (timer thread).
    void StepAnimation();
    bool bIsActive() const { return m_bActive != 0; }
    const char* GetText() const { return m_text; }
    int GetValue() const { return m_value; }

private:
    void Begin(const char* text, int bCancel, int kind, const char* progressText);
    void DrawProgress();
    int GetTop() const;
    int GetHeight() const;

    char m_text[MAX_MENU_MSG + 1] = "";
    const MenuHeader* m_saved_menutab = nullptr;
    int m_saved_menuitems = 0;
    int m_saved_in_menu = 0;
    ProgressPopup* m_previous = nullptr;
    ProgressPopup* m_previous_shown = nullptr;
    CSavedBitmap m_under;
    int m_cancel = 0;
    int m_tall = 0;
    char m_format[256] = "";
    int m_kind = PROGRESS_PLAIN;
    int m_value = 0;
    int m_steps = 0;
    int m_cancel_key = 0x14;
    int m_timer = -1;
    int m_bActive = 0;
    int m_over_document = 0;  // the document window was shown when the pop-up began
    uint8_t m_saved_pred_keys[KEY_TABLE_SIZE] = {};
};

// The animated pop-up the timer advances (nullptr none); 1 while any pop-up is shown.
extern ProgressPopup* current_progress_popup;
extern int progress_popup_active;
// The message of the pop-up shown last and still up ("" when none is).
const char* GetShownProgressText();

// The animation frames, loaded with the first pop-up; freed at shutdown.
void LoadProgressImages();
void FreeProgressImages();
// The number of animation frames loaded.
int GetProgressFrameCount();
