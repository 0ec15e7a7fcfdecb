// Save set: writes a group of files so that a later start finds either all of the old files or all of the
// new ones, never a mix, whenever the save fails or the program is killed.
//
// Usage:
//
//     CSaveSet set;
//     set.AddBytes("VOC\\ORVANDEL.3", bytes);                       // content ready in memory
//     set.AddWriter("VOC\\SETTINGS.3", [](const std::string& temp, std::string* message) {
//         return WriteAllSettingsSections(temp.c_str(), message) == 1;   // writes the temporary file
//     });
//     if (!set.Commit(&message)) ...                                  // old set kept (or restored at start)
//
// At start-up, before any file of a set is read, RecoverInterruptedSave() finishes or rolls back a save
// that was cut short.
//
// How: every new file is written to "<target>.NEW" (each through a flushed, renamed temporary). An intent
// list "VOC\SAVESET.NEW" names the targets before any of them is written; renaming it to "VOC\SAVESET.JNL"
// is the commit point. Then each "<target>.NEW" is renamed over its target and the journal is deleted.
// Recovery rolls forward when the journal exists (renaming the remaining new files) and rolls back when only
// the intent list exists (deleting the new files). Main thread only.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

class CSaveSet {
public:
    // Writes the temporary file of a target; false (with the reason in *message) abandons the save.
    using Writer = std::function<bool(const std::string& tempName, std::string* message)>;

    void AddBytes(const std::string& target, std::string bytes);
    void AddWriter(const std::string& target, Writer writer);
    bool IsEmpty() const { return m_entries.empty(); }
    int GetCount() const { return int(m_entries.size()); }
    // Called after each new file is written (to step a progress display).
    void SetStepCallback(std::function<void()> step) { m_step = std::move(step); }

    // Writes the set. true when every new file is in place. false with the reason in *message when the old
    // files were kept, or when the switch was committed but could not be completed now (the next start
    // completes it).
    bool Commit(std::string* message = nullptr);

private:
    struct SEntry {
        std::string target;
        std::string bytes;
        Writer writer;
    };
    std::vector<SEntry> m_entries;
    std::function<void()> m_step;

    bool WriteTemporaries(std::string* message);
    void Abandon();
};

// The temporary name a target's new content is written to before the switch.
std::string SaveSetTempName(const std::string& target);

// Completes or rolls back a save that was cut short; a damaged journal is kept aside as NAME.BAD. true when
// no unfinished save is left. *done gets what was done, in the user's words ("" when there was nothing to
// do), for the start to tell.
bool RecoverInterruptedSave(std::string* message = nullptr, std::string* done = nullptr);
// What the start tells when RecoverInterruptedSave could neither finish nor roll back a save, with its
// reason (which names the file): until it can, no save of the vocabulary succeeds.
std::string DescribeUnrecoveredSave(const std::string& reason);
