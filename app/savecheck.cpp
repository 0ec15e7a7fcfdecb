// What the start tells about saving (see savecheck.h).
#include "app/savecheck.h"

#include <cstdint>
#include <string>
#include <vector>

#include "platform/datafolder.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "runtime/changesave.h"
#include "vocab/dbfiles.h"

namespace {

constexpr const char* SAVING_TITLE = "Saving";
// What a save writes besides the user area's files (notebooks, the data log, the preferences).
constexpr int64_t SAVE_MARGIN_BYTES = 64 * 1024;
// The longest reason kept in the file.
constexpr uint64_t MAX_UNSAVED_FILE_BYTES = 4096;
// The longest reason a box shows.
constexpr size_t MAX_REASON_SHOWN = 300;

// The reason a close noted, as the box shows it: its printable text (a damaged file may hold anything), cut
// so that the box keeps its last sentence.
std::string ShownReason(const std::string& noted) {
    std::string reason;
    for (const char c : noted)
        if (uint8_t(c) >= 0x20 || c == '\n') reason += c;
    if (reason.size() > MAX_REASON_SHOWN) reason = reason.substr(0, MAX_REASON_SHOWN) + "...";
    return reason;
}

void TellUnsavedClose() {
    std::string noted;
    if (!plat::ReadWholeFile(UNSAVED_CLOSE_FILE, noted, MAX_UNSAVED_FILE_BYTES) &&
        plat::GetFileAttributes(UNSAVED_CLOSE_FILE) == plat::FILE_ATTR_INVALID)
        return;
    const std::string reason = ShownReason(noted);
    plat::ShowMessageBox("When ZEPH was last closed, the vocabulary could not be saved" +
                             (reason.empty() ? std::string(".") : ":\n" + reason) +
                             "\n\nThe changes made in that session were not kept.",
                         SAVING_TITLE, plat::MB_OK | plat::MB_ICONEXCLAMATION);
    // Told once: what cannot be deleted (a folder, a read-only file) is kept aside.
    if (!plat::DeleteFile(UNSAVED_CLOSE_FILE) &&
        !plat::MoveFile(UNSAVED_CLOSE_FILE, std::string(UNSAVED_CLOSE_FILE) + ".BAD", true))
        plat::LogMessage(plat::ELogLevel::WARNING, plat::ELogChannel::RUNTIME, "%s",
                         plat::GetLastFileError().c_str());
}

// A run note left behind: the last run ended without its close (killed, crashed, the power gone).
void TellUncleanEnd() {
    std::vector<std::string> unsaved;
    if (!ReadRunNote(&unsaved)) return;
    std::string text =
        "ZEPH did not close properly the last time it ran (it was stopped, it failed, or the "
        "power went off).";
    if (unsaved.empty()) {
        text += "\n\nEverything you changed had been saved.";
    } else {
        text += "\n\nThese changes could not be kept:";
        for (const std::string& item : unsaved)
            text += "\n- " + item;
    }
    plat::ShowMessageBox(text, SAVING_TITLE, plat::MB_OK | plat::MB_ICONEXCLAMATION);
}

void TellFullDisk() {
    const int64_t free_bytes = plat::GetHostFreeBytes(plat::GetDataFolder());
    const int64_t needed = GetSaveBytesNeeded() + SAVE_MARGIN_BYTES;
    if (free_bytes < 0 || free_bytes >= needed) return;
    plat::ShowMessageBox("The disk of the data folder " + plat::Utf8ToCp1252(plat::GetDataFolder()) +
                             " is full: it has " + std::to_string(free_bytes / 1024) +
                             " KB free, and saving the vocabulary needs about " +
                             std::to_string(needed / 1024) +
                             " KB.\n\nMake room on the disk, or the changes you make cannot be saved.",
                         SAVING_TITLE, plat::MB_OK | plat::MB_ICONEXCLAMATION);
}

}  // namespace

void NoteUnsavedClose(const std::string& reason) {
    if (!plat::SaveFileAtomically(UNSAVED_CLOSE_FILE, reason))
        plat::LogMessage(plat::ELogLevel::ERROR, plat::ELogChannel::RUNTIME,
                         "the failed save is not noted: %s", plat::GetLastFileError().c_str());
}

void TellSavingFindings() {
    TellUncleanEnd();
    StartRunNote();
    TellUnsavedClose();
    TellFullDisk();
}
