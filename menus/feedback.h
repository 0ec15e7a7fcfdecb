// The FEEDBACK MENU (volumes, beeps, icon display, prediction, the icon tutor's hints, text settings) and the
// OUTPUT MENU (how message text leaves the device and the settings of each output method).
//
//     ShowFeedbackMenu();     // FEEDBACK-MENU
//     ShowOutputMenu();       // OUTPUT-MENU: the item set of status.OutMethod
//
// Every change takes effect at once; Cancel puts the user-area settings back as they were when the menu
// opened (the global ones, backlight and keyboard layout, stay changed). The PC has no backlight and no
// speaker switch: those values are kept and shown but change nothing audible or visible. Main thread only.
#pragma once

// The rows of the FEEDBACK MENU's first page, in table order (a menu key is the index of its row).
enum EFeedbackItem {
    FEEDBACK_PICTURE_PREDICTION,
    FEEDBACK_EAR_VOLUME,
    FEEDBACK_BACKLIGHT,
    FEEDBACK_ACTIVATION_BEEP,
    FEEDBACK_SCAN_BEEP,
    FEEDBACK_EMBELLISHED,
    FEEDBACK_MESSAGE_LABELS,
    FEEDBACK_SHOW_SELECTIONS,
    FEEDBACK_SPELL_ONE_WORD,
    FEEDBACK_ICON_PREDICTION,
    FEEDBACK_TEXT_SETTINGS,
    FEEDBACK_RASPBERRIES,
    FEEDBACK_SCAN_TEXT_AREA,
    FEEDBACK_EXTERNAL_SPEAKER,
    FEEDBACK_MORE_ITEMS,
    FEEDBACK_OK,
    FEEDBACK_CANCEL,
    FEEDBACK_PAGE1_ITEMS
};
// The rows of its second page; First Categories, the last, is shown only while Mid-Sequence Categories is on.
enum EFeedbackPage2Item {
    FEEDBACK2_ICON_TUTOR,
    FEEDBACK2_TUTOR_DELAY,
    FEEDBACK2_TUTOR_COUNT,
    FEEDBACK2_SPEAK_SPELL,
    FEEDBACK2_MID_SEQUENCE_CATEGORIES,
    FEEDBACK2_BLUETOOTH_SPEAKER,
    FEEDBACK2_MORE_ITEMS,
    FEEDBACK2_OK,
    FEEDBACK2_CANCEL,
    FEEDBACK2_FIRST_CATEGORIES,
    FEEDBACK_PAGE2_ITEMS
};
// The rows every item set of the OUTPUT MENU begins with.
enum EOutputMenuItem {
    OUTPUT_METHOD,
    OUTPUT_ON_OFF,
    OUTPUT_MODE,
    OUTPUT_AUTO_LINE_FEED,
    OUTPUT_HOST_TYPE,
    OUTPUT_CALIBRATE_MOUSE
};

int ShowFeedbackMenu();
int ShowOutputMenu();

// The "External Speaker" item (OFF / ON), also offered by the hardware diagnostics.
void OnExternalSpeakerItem(int action, int key);

// Registers FEEDBACK-MENU and OUTPUT-MENU (with CTRL pending, OUTPUT-MENU switches the output off).
void RegisterFeedbackFunctions();
