// The device's pop-ups as the folders below the screen reach them: the busy pop-up of a long operation, the
// message boxes and the choice of a file to save into belong to screen/ (screen/progress.h,
// screen/msgbox.h, screen/savefile.h); a lower folder opens one through an upcall of base/upcalls.h
// (ShowBusyPopup, ConfirmOnDevice, TellOnDevice, ChooseSaveFileOnDevice) or is handed a busy pop-up by its
// caller.
//
//     std::unique_ptr<BusyPopup> busy = ShowBusyPopup(TXT_PLEASE_WAIT, 0, PROGRESS_STEPPED);
//     for (int done = 0; done < 100; ++done)
//         if (busy) busy->Step(done);
//
// Main thread only.
#pragma once

// Busy pop-up kinds.
constexpr int PROGRESS_PLAIN = 0;
constexpr int PROGRESS_STEPPED = 1;   // a progress text with the step value
constexpr int PROGRESS_ANIMATED = 2;  // animation frames

// The longest message box text, in characters.
constexpr int MAX_MSGBOX_LEN = 256;

// The kinds of file whose recent folder the device's file choosers keep (screen/filebrws.h).
constexpr int RECENT_FOLDER_MTI = 0;
constexpr int RECENT_FOLDER_GRAPHICS = 1;
constexpr int RECENT_FOLDER_NOTEBOOKS = 2;
constexpr int RECENT_FOLDER_SOUNDS = 3;
constexpr int RECENT_FOLDER_REVIEW = 4;
constexpr int RECENT_FOLDER_MP3 = 5;
constexpr int RECENT_FOLDER_RUV = 6;
constexpr int RECENT_FOLDER_PLAYLIST = 7;

// A busy pop-up shown over the device screen; it is taken away when the object is destroyed.
class BusyPopup {
public:
    virtual ~BusyPopup() = default;
    // Changes the message.
    virtual void SetText(const char* text) = 0;
    // Reports progress: the step value of a stepped pop-up, or (value >= 0) a sign of life that keeps an
    // animation going.
    virtual void Step(int value) = 0;
};
