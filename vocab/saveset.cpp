#include "vocab/saveset.h"

#include <set>

#include "platform/files.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace {

constexpr const char* INTENT_NAME = "VOC\\SAVESET.NEW";
constexpr const char* JOURNAL_NAME = "VOC\\SAVESET.JNL";
// A journal lists the files of one save set (a dozen names): anything larger is not a journal.
constexpr uint64_t MAX_JOURNAL_BYTES = 64 * 1024;
constexpr const char* JOURNAL_HEADER = "ZEPH SAVE SET";
constexpr const char* JOURNAL_END = "END";

std::string MakeJournalText(const std::vector<std::string>& targets) {
    std::string text = std::string(JOURNAL_HEADER) + "\r\n";
    for (const std::string& target : targets)
        text += target + "\r\n";
    return text + JOURNAL_END + "\r\n";
}

// The targets named in a journal; *pComplete tells whether it has its header and end line.
std::vector<std::string> ParseJournal(const std::string& text, bool* pComplete) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        if (end > start) lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    *pComplete = lines.size() >= 2 && lines.front() == JOURNAL_HEADER && lines.back() == JOURNAL_END;
    std::vector<std::string> targets;
    for (size_t i = 0; i < lines.size(); ++i) {
        bool isMarker =
            (i == 0 && lines[i] == JOURNAL_HEADER) || (i + 1 == lines.size() && lines[i] == JOURNAL_END);
        if (!isMarker) targets.push_back(lines[i]);
    }
    return targets;
}

void DeleteTemporaries(const std::vector<std::string>& targets) {
    for (const std::string& target : targets) {
        std::string temp = SaveSetTempName(target);
        if (plat::FileExists(temp)) plat::DeleteFile(temp);
    }
}

// The folder part of a DOS name ("" for a name in the data folder's top level).
std::string FolderPart(const std::string& dos_name) {
    const size_t split = dos_name.find_last_of('\\');
    return split == std::string::npos ? std::string() : dos_name.substr(0, split);
}

// Flushes the folders that hold the targets, once each: the new names last through a power cut.
bool FlushTargetFolders(const std::vector<std::string>& targets, std::string* message) {
    std::set<std::string> flushed;
    for (const std::string& target : targets) {
        if (!flushed.insert(FolderPart(target)).second) continue;
        if (!plat::FlushFolderOf(target)) {
            if (message) *message = plat::GetLastFileError();
            return false;
        }
    }
    return true;
}

// Renames every remaining new file over its target, then drops the journal once the new names are on disk.
bool FinishSwitch(const std::vector<std::string>& targets, std::string* message) {
    for (const std::string& target : targets) {
        std::string temp = SaveSetTempName(target);
        if (!plat::FileExists(temp)) continue;  // already switched
        // A folder in a file's place would refuse every save: it is kept aside, as the start keeps a file
        // it cannot read.
        if (plat::FolderExists(target) && plat::MoveFile(target, target + ".BAD", true))
            ZLOG_WARN(plat::ELogChannel::VOCAB, "folder %s kept as %s.BAD", target.c_str(), target.c_str());
        if (!plat::MoveFile(temp, target, true)) {
            if (message) *message = plat::GetLastFileError();
            return false;
        }
    }
    if (!FlushTargetFolders(targets, message)) return false;
    if (!plat::DeleteFile(JOURNAL_NAME)) {
        // Every file is in place; a journal left behind only makes the next start check them again.
        ZLOG_WARN(plat::ELogChannel::VOCAB, "save journal not deleted: %s", plat::GetLastFileError().c_str());
    }
    return true;
}

constexpr const char* ROLLED_BACK_TEXT =
    "ZEPH was closed in the middle of saving the vocabulary. The files are as they were before that save; "
    "changes made just before it were not kept.";

// Whether anything (a file, a folder, a pipe, a link) lies at the name.
bool IsAnythingAt(const char* dos_name) {
    return plat::FileExists(dos_name) || plat::GetFileAttributes(dos_name) != plat::FILE_ATTR_INVALID ||
           plat::FolderExists(dos_name);
}

enum class EJournal { ABSENT, WHOLE, DAMAGED };

// Reads a journal or intent list: its targets, or why it is damaged (not a readable file of journal size,
// or without its header and end line; the targets it names are still given).
EJournal ReadJournal(const char* dos_name, std::vector<std::string>* targets, std::string* why) {
    if (!IsAnythingAt(dos_name)) return EJournal::ABSENT;
    std::string text;
    if (!plat::FileExists(dos_name)) {
        *why = plat::FolderExists(dos_name) ? "it is a folder" : "it is not a file";
        return EJournal::DAMAGED;
    }
    if (!plat::ReadWholeFile(dos_name, text, MAX_JOURNAL_BYTES)) {
        *why = plat::GetLastFileError();
        return EJournal::DAMAGED;
    }
    bool complete = false;
    *targets = ParseJournal(text, &complete);
    if (complete) return EJournal::WHOLE;
    *why = text.empty() ? "it is empty" : "it is incomplete";
    return EJournal::DAMAGED;
}

// Keeps a damaged journal as NAME.BAD, so that it neither blocks the next save nor is read again; what was
// done, in the user's words. *failure gets the reason when it could not be moved.
std::string SetAsideDamagedJournal(const char* dos_name, const std::string& why, std::string* failure) {
    const std::string aside = std::string(dos_name) + ".BAD";
    const bool kept = plat::MoveFile(dos_name, aside, true);
    if (!kept) *failure = plat::GetLastFileError();
    ZLOG_ERROR(plat::ELogChannel::VOCAB, "damaged save journal %s (%s)%s", dos_name, why.c_str(),
               kept ? ", set aside" : "");
    return std::string("ZEPH found the record of an unfinished save of the vocabulary damaged: ") + dos_name +
           " (" + why + ")." + (kept ? " It was kept as " + aside + "." : "") +
           " The vocabulary files are used as they are; changes made just before ZEPH was closed may not "
           "have "
           "been kept.";
}

}  // namespace

std::string SaveSetTempName(const std::string& target) {
    return target + ".NEW";
}

void CSaveSet::AddBytes(const std::string& target, std::string bytes) {
    m_entries.push_back(SEntry{target, std::move(bytes), nullptr});
}

void CSaveSet::AddWriter(const std::string& target, Writer writer) {
    m_entries.push_back(SEntry{target, std::string(), std::move(writer)});
}

// Each new file is flushed as it is written; their folders are flushed once all are written.
bool CSaveSet::WriteTemporaries(std::string* message) {
    std::vector<std::string> temps;
    for (const SEntry& entry : m_entries) {
        std::string temp = SaveSetTempName(entry.target);
        std::string reason;
        bool ok = entry.writer ? entry.writer(temp, &reason)
                               : plat::SaveFileAtomically(temp, entry.bytes, plat::EFolderFlush::LATER);
        if (!ok) {
            if (message) *message = reason.empty() ? plat::GetLastFileError() : reason;
            return false;
        }
        temps.push_back(std::move(temp));
        if (m_step) m_step();
    }
    return FlushTargetFolders(temps, message);
}

void CSaveSet::Abandon() {
    std::vector<std::string> targets;
    for (const SEntry& entry : m_entries)
        targets.push_back(entry.target);
    DeleteTemporaries(targets);
    if (plat::FileExists(INTENT_NAME)) plat::DeleteFile(INTENT_NAME);
}

bool CSaveSet::Commit(std::string* message) {
    if (!RecoverInterruptedSave(message)) return false;
    std::vector<std::string> targets;
    for (const SEntry& entry : m_entries) {
        // A link to a missing place stands for the user's file: refused before anything is written, so no
        // switch is left half done.
        if (const std::string link = plat::GetMissingLinkTarget(entry.target); !link.empty()) {
            if (message)
                *message = entry.target + " is a link to " + plat::Utf8ToCp1252(link) +
                           ", which is missing; nothing was saved over it.";
            return false;
        }
        targets.push_back(entry.target);
    }
    plat::CreateFolder("VOC");
    if (!plat::SaveFileAtomically(INTENT_NAME, MakeJournalText(targets))) {
        if (message) *message = plat::GetLastFileError();
        return false;
    }
    if (!WriteTemporaries(message)) {
        Abandon();
        return false;
    }
    if (!plat::MoveFile(INTENT_NAME, JOURNAL_NAME, true)) {
        if (message) *message = plat::GetLastFileError();
        Abandon();
        return false;
    }
    // The journal is on disk before any target changes, so a start after a power cut rolls forward.
    if (!plat::FlushFolderOf(JOURNAL_NAME) || !FinishSwitch(targets, message)) {
        if (message && message->empty()) *message = plat::GetLastFileError();
        ZLOG_ERROR(plat::ELogChannel::VOCAB, "save committed but not completed; the next start completes it");
        return false;
    }
    return true;
}

std::string DescribeUnrecoveredSave(const std::string& reason) {
    return "ZEPH was closed in the middle of saving the vocabulary, and that save cannot be finished:\n" +
           reason +
           "\n\nSome vocabulary files may be as they were before that save. Changes to the vocabulary cannot "
           "be saved until this is put right.";
}

bool RecoverInterruptedSave(std::string* message, std::string* done) {
    std::string told;
    std::string failure;
    std::vector<std::string> targets;
    std::string why;
    switch (ReadJournal(JOURNAL_NAME, &targets, &why)) {
        case EJournal::ABSENT:
            break;
        case EJournal::WHOLE:
            ZLOG_INFO(plat::ELogChannel::VOCAB, "completing an interrupted save of %zu files",
                      targets.size());
            if (!FinishSwitch(targets, message)) return false;
            told = "ZEPH was closed in the middle of saving the vocabulary. The save has been completed.";
            break;
        case EJournal::DAMAGED:
            // A journal is renamed into place only when whole: a damaged one cannot be trusted to roll
            // forward, and its new files are dropped.
            DeleteTemporaries(targets);
            told = SetAsideDamagedJournal(JOURNAL_NAME, why, &failure);
            break;
    }
    targets.clear();
    switch (ReadJournal(INTENT_NAME, &targets, &why)) {
        case EJournal::ABSENT:
            break;
        case EJournal::WHOLE:
            ZLOG_INFO(plat::ELogChannel::VOCAB, "rolling back an unfinished save");
            DeleteTemporaries(targets);
            plat::DeleteFile(INTENT_NAME);
            if (told.empty()) told = ROLLED_BACK_TEXT;
            break;
        case EJournal::DAMAGED:
            DeleteTemporaries(targets);
            told += (told.empty() ? "" : "\n\n") + SetAsideDamagedJournal(INTENT_NAME, why, &failure);
            break;
    }
    if (done && !told.empty()) *done = told;
    const bool clean = !IsAnythingAt(JOURNAL_NAME) && !IsAnythingAt(INTENT_NAME);
    if (!clean && message && message->empty())
        *message = failure.empty() ? plat::GetLastFileError() : failure;
    return clean;
}
