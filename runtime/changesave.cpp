// Saving as the user goes (see changesave.h).
#include "runtime/changesave.h"

#include <cstdint>
#include <string>
#include <vector>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/io.h"
#include "base/timers.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "runtime/globals.h"
#include "screen/msgbox.h"
#include "screen/notebook.h"
#include "vocab/datalog.h"
#include "vocab/dbfiles.h"

namespace {

// The longest run note read back: a few lines, whatever lies there.
constexpr uint64_t MAX_RUN_NOTE_BYTES = 4096;
// The run note's lines: what is unsaved, one a line.
constexpr const char* VOCABULARY_LINE = "vocabulary";
constexpr const char* NOTEBOOK_LINE = "notebook ";
constexpr const char* DATA_LOG_LINE = "data log";

int save_timer = -1;
bool waiting = false;          // an unsaved change was seen and the timer runs for it
bool failure_told = false;     // a save failed and was told: the close saves what is left
std::string noted = "<none>";  // the run note's text as written ("<none>": no note)

// What is changed and not on disk, as the run note's lines.
std::string UnsavedLines() {
    std::string lines;
    if (bAnyAreaModified())
        lines += std::string(VOCABULARY_LINE) + " " + std::to_string(int(global_settings.Area)) + "\n";
    if (bNotebookChanged()) lines += NOTEBOOK_LINE + std::string(status.CrntNotebook) + "\n";
    if (data_log.bModified()) lines += std::string(DATA_LOG_LINE) + "\n";
    return lines;
}

void WriteRunNote(const std::string& lines) {
    if (lines == noted) return;
    if (plat::SaveFileAtomically(RUN_NOTE_FILE, lines))
        noted = lines;
    else
        ZLOG_WARN(plat::ELogChannel::RUNTIME, "the run note is not written: %s",
                  plat::GetLastFileError().c_str());
}

// Saves what changed; the reason of the first failure, "" when all went through.
std::string SaveChanges() {
    std::string reason;
    if (bAnyAreaModified() && !SaveVocabularyChanges(&reason) && reason.empty())
        reason = "The vocabulary could not be written.";
    if (bNotebookChanged()) SaveNotebook(1);
    if (bNotebookChanged() && reason.empty()) reason = "The notebook could not be written.";
    if (data_log.bModified() && data_log.Save(1) < 0 && reason.empty())
        reason = "The data log could not be written.";
    return reason;
}

void TellFailure(const std::string& reason) {
    ZLOG_ERROR(plat::ELogChannel::RUNTIME, "saving the changes failed: %s", reason.c_str());
    failure_told = true;
    DeviceMessageBox(MSGBOX_OK,
                     ("Your changes could not be saved:\n" + reason + "\nZEPH tries again when it closes.")
                         .substr(0, MAX_MSGBOX_LEN)
                         .c_str());
}

// A run note's line in words for the user; "" for a line no run note writes.
std::string DescribeLine(const std::string& line) {
    const std::string vocabulary = std::string(VOCABULARY_LINE) + " ";
    if (line.size() == vocabulary.size() + 1 && line.rfind(vocabulary, 0) == 0 && line.back() >= '1' &&
        line.back() <= '6')
        return std::string("changes to the vocabulary of user area ") + line.back();
    if (line.rfind(NOTEBOOK_LINE, 0) == 0) {
        const std::string name = line.substr(std::string(NOTEBOOK_LINE).size());
        if (bIsValidNotebookName(name.c_str())) return "the latest text of the notebook \"" + name + "\"";
    }
    if (line == DATA_LOG_LINE) return "the latest entries of the data log";
    return "";
}

}  // namespace

void StartRunNote() {
    if (AllocTimerOnce(&save_timer) >= 0) InitTimer(save_timer, SAVE_DELAY_UNITS, nullptr);
    waiting = false;
    failure_told = false;
    noted = "<none>";
    WriteRunNote("");
}

void SaveChangesWhenDue() {
    if (noted == "<none>" || starting_up || doing_mti || bIsDeviceQuitting() || save_timer < 0) return;
    const std::string unsaved = UnsavedLines();
    WriteRunNote(unsaved);
    // After a failure (a full or read-only disk) saving waits for the close: trying again every few seconds
    // would only fail again, and the writers' own reports would come back each time.
    if (failure_told) return;
    if (unsaved.empty()) {
        if (waiting) StopTimer(save_timer);
        waiting = false;
        return;
    }
    if (!waiting) {
        StartTimer(save_timer, SAVE_DELAY_UNITS);
        waiting = true;
        return;
    }
    if (!bTimerExpired(save_timer)) return;
    waiting = false;
    const std::string reason = SaveChanges();
    if (!reason.empty()) TellFailure(reason);
    WriteRunNote(UnsavedLines());
}

void EndRunNote() {
    if (noted == "<none>") return;
    if (!plat::DeleteFile(RUN_NOTE_FILE))
        ZLOG_WARN(plat::ELogChannel::RUNTIME, "the run note is not removed: %s",
                  plat::GetLastFileError().c_str());
    noted = "<none>";
}

bool ReadRunNote(std::vector<std::string>* unsaved) {
    std::string text;
    if (!plat::ReadWholeFile(RUN_NOTE_FILE, text, MAX_RUN_NOTE_BYTES) &&
        plat::GetFileAttributes(RUN_NOTE_FILE) == plat::FILE_ATTR_INVALID)
        return false;
    unsaved->clear();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string described = DescribeLine(text.substr(start, end - start));
        if (!described.empty()) unsaved->push_back(described);
        start = end + 1;
    }
    return true;
}
