#include "vocab/dbfiles.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/io.h"
#include "base/popups.h"
#include "base/txt.h"
#include "base/upcalls.h"
#include "platform/datafolder.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "runtime/globals.h"
#include "screen/activity.h"
#include "screen/keytable.h"
#include "vocab/dbase.h"
#include "vocab/masking.h"
#include "vocab/saveset.h"
#include "vocab/tutor.h"
#include "vocab/wpdbase.h"

char area_name[AREA_NAME_LEN + 1] = "";
int area_name_dirty = 0;
char db_subdir[DB_SUBDIR_LEN + 1] = "";

namespace {

constexpr int AREA_FILE_HEADER_BYTES = 3;
constexpr const char* OLD_DATABASE_TEXT = "Old database! Load aborted! Call HOC Service!";
constexpr const char* DATABASE_ERROR_TITLE = "Database Error!";
constexpr const char* SAVE_FAILED_TITLE = "Save Failed";

// The settings file that could not be read whole and that the user chose to keep as it is.
std::string kept_settings_file;

bool bSettingsFileKept(const std::string& name) {
    return !kept_settings_file.empty() && name == kept_settings_file;
}

// Keeps a settings file that was not read whole as NAME.BAD (copied when it was read, moved otherwise), so
// that the next save writes it whole; one that cannot be kept aside is left out of every save. What was done,
// in the user's words.
std::string KeepDamagedSettingsFileAside(const std::string& name, bool bRead) {
    const std::string aside = name + ".BAD";
    if (!bRead) plat::DeleteFile(aside);  // an older one is replaced, also by a folder
    if (bRead ? plat::CopyFile(name, aside, false) : plat::MoveFile(name, aside, true))
        return "The file was kept as " + aside + "; the settings are saved whole from now on.";
    kept_settings_file = name;
    return "It could not be kept aside (" + plat::GetLastFileError() +
           "), so it is left as it is and these settings are not saved.";
}

// Settings writers of a save set; a kept settings file is left out.
void AddSettingsWriter(CSaveSet& set, int userArea) {
    const std::string name = GetSettingsFileName(userArea);
    if (bSettingsFileKept(name)) return;
    set.AddWriter(name, [](const std::string& temp, std::string* message) {
        return WriteAllSettingsSections(temp.c_str(), message) == 1;
    });
}

// The file name of each area; a final ".X" takes the user-area digit.
const char* AreaFileBaseName(int area) {
    switch (area) {
        case ORV_AREA:
            return "ORVANDEL.X";
        case SPELL_AREA:
            return "SPELL.X";
        case DICT_AREA:
            return "PRONDICT";
        case IR_AREA:
            return "IR";
        case PAGE_AREA:
            return "PAGE.X";
        case ACT_AREA:
            return "ACT.X";
        default:
            return nullptr;
    }
}

void ShowDatabaseError(const std::string& text) {
    ZLOG_ERROR(plat::ELogChannel::VOCAB, "%s", text.c_str());
    plat::ShowMessageBox(text, DATABASE_ERROR_TITLE, plat::MB_OK | plat::MB_ICONERROR);
}

// Reads a whole file of at most maxBytes. 1 read, 0 missing, -1 unreadable or too large (reason in *message).
int ReadBoundedFile(const std::string& name, size_t maxBytes, std::string& bytes, std::string* message) {
    if (!plat::FileExists(name)) {
        // A folder, pipe or device in the file's place is no missing file.
        if (plat::GetFileAttributes(name) == plat::FILE_ATTR_INVALID) return 0;
        if (message) *message = plat::FolderExists(name) ? "it is a folder" : "it is not a file";
        return -1;
    }
    plat::FileHandle file = plat::OpenFile(name, plat::FILE_ACCESS_READ, plat::EFileCreation::OPEN_EXISTING);
    if (file == plat::INVALID_FILE) {
        if (message) *message = plat::GetLastFileError();
        return -1;
    }
    int64_t size = plat::GetFileSize(file);
    bool ok = size >= 0 && static_cast<uint64_t>(size) <= maxBytes;
    if (!ok && message) *message = "it is too large";
    if (ok) {
        bytes.resize(static_cast<size_t>(size));
        size_t got = 0;
        ok = plat::ReadFile(file, bytes.data(), bytes.size(), got) && got == bytes.size();
        if (!ok && message) *message = "it cannot be read";
    }
    plat::CloseFile(file);
    return ok ? 1 : -1;
}

bool IsAreaEmpty(int area) {
    return GetAreaSize(area) == MAIN_LINK_SIZE;
}

int CurrentUserArea() {
    return global_settings.Area;
}

}  // namespace

std::string MakeVocPath(const char* name, int userArea) {
    std::string path = "VOC\\";
    if (db_subdir[0] != 0) path += std::string(db_subdir) + "\\";
    path += name;
    if (path.size() >= 2 && path.compare(path.size() - 2, 2, ".X") == 0)
        path.back() = static_cast<char>('0' + userArea);
    return path;
}

bool SetDbSubdir(const char* subdir) {
    size_t len = std::strlen(subdir);
    // The folder is one name below VOC\: longer names and anything that could step out of it are refused.
    bool ok = len <= DB_SUBDIR_LEN && std::strpbrk(subdir, "\\/:") == nullptr &&
              std::strcmp(subdir, "..") != 0 && std::strcmp(subdir, ".") != 0;
    if (!ok) {
        ReportAssertion("strlen(subdir) < sizeof(db_subdir)-1", "\\dbfiles", __LINE__);
        return false;
    }
    std::memcpy(db_subdir, subdir, len + 1);
    return true;
}

std::string GetAreaFileName(int area, int userArea) {
    const char* base = AreaFileBaseName(area);
    return base ? MakeVocPath(base, userArea) : std::string();
}

std::string MakeAreaFileBytes(int area) {
    plat::CScopedLock lock(db_lock);
    int length = GetAreaSize(area) - MAIN_LINK_SIZE;
    std::string bytes = "DB1";
    if (length > 0)
        bytes.append(reinterpret_cast<const char*>(GetAreaStart(area)), static_cast<size_t>(length));
    return bytes;
}

namespace {

int FreeRoom(int area) {
    return area == IR_AREA ? IRDB_MAX_MEM - ir_mem_used : DB_MAX_MEM - mem_used;
}

// Checks an area file before it may touch the image, given the room the area's records may take. Returns ""
// when it may be loaded, else the reason for the user.
std::string CheckAreaFile(const std::string& bytes, int room) {
    if (bytes.size() < 2 || bytes.compare(0, 2, "DB") != 0) return OLD_DATABASE_TEXT;
    if (bytes.size() <= AREA_FILE_HEADER_BYTES)
        return "";  // an empty area (the version byte is not examined)
    size_t size = bytes.size() - AREA_FILE_HEADER_BYTES;
    if (size > static_cast<size_t>(room)) return "it does not fit in the vocabulary memory";
    const char* why = nullptr;
    if (!ValidateAreaBytes(reinterpret_cast<const uint8_t*>(bytes.data()) + AREA_FILE_HEADER_BYTES,
                           static_cast<int>(size), &why))
        return std::string("it is damaged (") + why + ")";
    return "";
}

// Puts checked area-file bytes into the empty area.
void InsertAreaBytes(int area, const std::string& bytes) {
    if (bytes.size() <= AREA_FILE_HEADER_BYTES) return;
    int size = static_cast<int>(bytes.size()) - AREA_FILE_HEADER_BYTES;
    uint8_t* start = GetAreaStart(area);
    uint8_t* usedEnd = area == IR_AREA ? EndOfIrDB : EndOfDB;
    MoveBlockUp(start, start + size, static_cast<int>(usedEnd - start));
    WriteDbBytes(start, bytes.data() + AREA_FILE_HEADER_BYTES, size);
    if (area == IR_AREA) {
        ir_mem_used += size;
    } else {
        mem_used += size;
    }
}

std::string LoadFailureText(const std::string& name, const std::string& reason) {
    const std::string why =
        reason == OLD_DATABASE_TEXT ? "it is damaged, or was written by another version of ZEPH" : reason;
    return "The vocabulary file " + name + " could not be loaded: " + why + ".";
}

}  // namespace

int LoadAreaFileBytes(int area, const std::string& bytes, std::string* message) {
    auto refuse = [message](const std::string& text) {
        if (message) *message = text;
        return 0;
    };
    if (AreaFileBaseName(area) == nullptr) return refuse("there is no file for this area");
    plat::CScopedLock lock(db_lock);
    if (!IsAreaEmpty(area)) {
        ReportAssertion("area is empty before a load", "\\dbfiles", __LINE__);
        return refuse("the area is not empty");
    }
    std::string reason = CheckAreaFile(bytes, FreeRoom(area));
    if (!reason.empty()) return refuse(reason);
    InsertAreaBytes(area, bytes);
    if (int* dirty = GetAreaDirtyFlag(area)) *dirty = 0;
    return 1;
}

int SaveAreaFile(int area, std::string* message) {
    std::string name = GetAreaFileName(area, CurrentUserArea());
    if (name.empty()) {
        ReportAssertion("FALSE", "\\dbfiles", __LINE__);
        return 0;
    }
    CSaveSet set;
    set.AddBytes(name, MakeAreaFileBytes(area));
    if (!set.Commit(message)) return 0;
    if (int* dirty = GetAreaDirtyFlag(area)) *dirty = 0;
    return 1;
}

int LoadAreaFile(int area, int userArea, std::string* message) {
    std::string name = GetAreaFileName(area, userArea);
    std::string bytes;
    std::string reason;
    int read =
        ReadBoundedFile(name, static_cast<size_t>(DB_MAX_MEM) + AREA_FILE_HEADER_BYTES, bytes, &reason);
    if (read == 0) return 0;
    if (read > 0 && LoadAreaFileBytes(area, bytes, &reason) == 1) return 1;
    std::string text = LoadFailureText(name, reason);
    if (message) *message = text;
    ShowDatabaseError(text);
    return -1;
}

int WriteAreaName(int userArea, const char* name, std::string* message) {
    std::string text(name, strnlen(name, AREA_NAME_LEN));
    plat::CreateFolder("VOC");
    if (!plat::SaveFileAtomically(MakeVocPath("AREA.X", userArea), text)) {
        if (message) *message = plat::GetLastFileError();
        return 0;
    }
    return 1;
}

namespace {

// Why bytes cannot be a user area's name (control bytes, which no name holds); "" when they can. A longer
// name is cut to its first AREA_NAME_LEN characters.
std::string AreaNameDamage(const std::string& bytes) {
    for (const char c : bytes)
        if (uint8_t(c) < 0x20 || c == 0x7F) return "it holds bytes that are no letters";
    return "";
}

// A name file that cannot be used is kept aside and told once (the next start finds no file and says
// nothing).
void TellDamagedAreaName(const std::string& name, int userArea, const std::string& reason) {
    const std::string aside = name + ".BAD";
    plat::DeleteFile(aside);
    const bool kept = plat::MoveFile(name, aside, true);
    ShowDatabaseError("The name of user area " + std::to_string(userArea) + " (" + name +
                      ") could not be used: " + reason + ".\n" +
                      (kept ? "It was kept as " + aside + "; " : "") + "the area is called \"Area " +
                      std::to_string(userArea) + "\" until you name it again.");
}

}  // namespace

int ReadAreaName(int userArea, char* buf) {
    const std::string name = MakeVocPath("AREA.X", userArea);
    std::string bytes;
    std::string reason;
    const int read = ReadBoundedFile(name, 4096, bytes, &reason);
    if (read == 1) reason = AreaNameDamage(bytes);
    if (read == 1 && reason.empty()) {
        const size_t length = std::min(bytes.size(), size_t(AREA_NAME_LEN));
        std::memcpy(buf, bytes.data(), length);
        buf[length] = 0;
        return 1;
    }
    if (read != 0) TellDamagedAreaName(name, userArea, reason);
    std::snprintf(buf, AREA_NAME_LEN + 1, "Area %d", userArea);
    return 0;
}

std::string GetKeysFileName(int userArea) {
    return MakeVocPath("KEYS.X", userArea);
}

std::string GetSettingsFileName(int userArea) {
    return MakeVocPath("SETTINGS.X", userArea);
}

int SaveAreaSettings(std::string* message) {
    const std::string name = GetSettingsFileName(CurrentUserArea());
    if (bSettingsFileKept(name)) return 1;
    plat::CreateFolder("VOC");
    return WriteAllSettingsSections(name.c_str(), message);
}

int LoadAreaSettings(int userArea) {
    std::string name = GetSettingsFileName(userArea);
    CSettings* const collections[CSettings::SECTION_COUNT] = {&status, &saved_settings1, &saved_settings2,
                                                              &saved_settings3};
    static const char* const SECTION_NAMES[CSettings::SECTION_COUNT] = {
        "the settings in use", "saved settings 1", "saved settings 2", "saved settings 3"};
    std::string kept;
    std::string lost;
    std::string reason;
    TakeRefusedSettingValues();
    if (bSettingsFileKept(name)) kept_settings_file.clear();
    for (int section = 0; section < CSettings::SECTION_COUNT; ++section) {
        std::string& list = collections[section]->Read(name.c_str(), section, &reason) ? kept : lost;
        list += std::string(list.empty() ? "" : ", ") + SECTION_NAMES[section];
    }
    const int refused = TakeRefusedSettingValues();
    std::string text;
    const bool read = ReadSettingsText(name.c_str(), text, &reason);
    const bool cut = read && !text.empty() && text.back() != '\n' && text.back() != '\r';
    if (!lost.empty() || refused > 0 || cut) {
        // Each section stands alone: a damaged one takes its defaults and the others keep their values.
        // What could not be read is kept aside before the next save writes the file whole.
        std::string told = name + " is damaged" + (cut ? " (it is cut short)" : "") +
                           ".\n\nKept: " + (kept.empty() ? "nothing" : kept) + ".";
        if (!lost.empty()) told += "\nSet to defaults: " + lost + ".";
        if (refused > 0) told += "\n" + std::to_string(refused) + " values were too long and were not read.";
        if (!reason.empty()) told += "\n" + reason;
        told += "\n\n" + KeepDamagedSettingsFileAside(name, read);
        plat::ShowMessageBox(told, DATABASE_ERROR_TITLE, plat::MB_OK | plat::MB_ICONEXCLAMATION);
    }
    return lost.find(SECTION_NAMES[0]) == std::string::npos ? 1 : 0;
}

int CopyMatchingFiles(const char* srcDir, const char* dstDir, const char* pattern) {
    int failures = 0;
    plat::CFileFind find;
    plat::SFindEntry entry;
    std::string src = std::string(srcDir) + "\\";
    std::string dst = std::string(dstDir) + "\\";
    for (bool more = find.FindFirst(src + pattern, entry); more; more = find.FindNext(entry)) {
        if (entry.attributes & plat::FILE_ATTR_DIRECTORY) continue;
        plat::CreateFolder(dstDir);
        std::string target = dst + entry.name;
        bool copied =
            plat::CopyFile(src + entry.name, target, false) &&
            plat::SetFileAttributes(target, plat::GetFileAttributes(target) & ~plat::FILE_ATTR_READONLY);
        if (!copied) {
            ReportAssertion("result", "\\dbfiles", __LINE__);
            ++failures;
        }
    }
    return failures;
}

void MarkAllAreasModified(int bKeepDictIr) {
    orv_area_dirty = spell_area_dirty = page_area_dirty = act_area_dirty = 1;
    area_name_dirty = 1;
    keys_dirty = 1;
    it_dirty = 1;
    if (!bKeepDictIr) wp_dict_dirty = dict_area_dirty = ir_area_dirty = 1;
}

bool bAnyAreaModified() {
    return orv_area_dirty || spell_area_dirty || page_area_dirty || act_area_dirty || dict_area_dirty ||
           ir_area_dirty || area_name_dirty || keys_dirty;
}

SAreaSaveFlags AddUserAreaFiles(CSaveSet& set, int bAll) {
    SAreaSaveFlags cleared{{}, 0};
    int userArea = CurrentUserArea();
    for (int area : {ORV_AREA, SPELL_AREA, PAGE_AREA, ACT_AREA, DICT_AREA, IR_AREA}) {
        int* dirty = GetAreaDirtyFlag(area);
        if (!bAll && !*dirty) continue;
        set.AddBytes(GetAreaFileName(area, userArea), MakeAreaFileBytes(area));
        cleared.flags[cleared.count++] = dirty;
    }
    if (bAll || area_name_dirty) {
        set.AddBytes(MakeVocPath("AREA.X", userArea),
                     std::string(area_name, strnlen(area_name, AREA_NAME_LEN)));
        cleared.flags[cleared.count++] = &area_name_dirty;
    }
    if (bAll || keys_dirty) {
        set.AddWriter(GetKeysFileName(userArea), [](const std::string& temp, std::string* message) {
            return WriteKeysFile(temp.c_str(), message) == 1;
        });
        cleared.flags[cleared.count++] = &keys_dirty;
    }
    AddSettingsWriter(set, userArea);
    return cleared;
}

namespace {

// The pop-up a save steps after each file: the animated one already shown, or its own.
class CSaveProgress {
public:
    CSaveProgress(bool bShow, int steps) : m_steps(steps > 0 ? steps : 1) {
        if (!bShow) return;
        m_popup = ShownAnimatedBusyPopup();
        if (m_popup == nullptr) {
            m_own = ShowBusyPopup(TXT_SAVING_CHANGES_PLEASE_WAIT, 0, PROGRESS_STEPPED);
            m_popup = m_own.get();
        }
    }
    BusyPopup* Get() const { return m_popup; }
    void Step() {
        if (m_popup) m_popup->Step(++m_done * 100 / m_steps);
    }

private:
    std::unique_ptr<BusyPopup> m_own;
    BusyPopup* m_popup = nullptr;
    int m_steps;
    int m_done = 0;
};

bool bTutorSourceModified() {
    return orv_area_dirty || spell_area_dirty || page_area_dirty || act_area_dirty || keys_dirty;
}

// Whether the icon tutor is to be rebuilt by this save (asked before the modified flags are cleared).
bool bIsTutorRebuildDue(int bNoTutorRebuild, int bForceTutor) {
    const bool due =
        (!status.ITManualUpd || bForceTutor) && bTutorSourceModified() && !(bNoTutorRebuild && !bForceTutor);
    return due || (status.ITNeedsBuilt && !status.ITManualUpd && !bNoTutorRebuild);
}

// The tutor (rebuilt when due) and the files outside the user area's save set: the tutor file and the
// prediction dictionary. 1 when both were saved.
int SaveTutorAndDictionary(int bAll, bool bRebuildTutor, BusyPopup* progress, std::string* reason) {
    if (bRebuildTutor) RebuildIconTutor(progress);
    int saved = 1;
    if ((bAll || it_dirty) && SaveTutorFile(reason) != 1) saved = 0;
    if (wp_dict_dirty && SavePredictionDict(reason) != 1) saved = 0;
    return saved;
}

}  // namespace

int64_t GetSaveBytesNeeded() {
    const int userArea = CurrentUserArea();
    std::vector<std::string> names = {GetKeysFileName(userArea),
                                      GetSettingsFileName(userArea),
                                      MakeVocPath("AREA.X", userArea),
                                      MakeVocPath("TUTOR.X", userArea),
                                      "VOC\\WP_DICT",
                                      "VOC\\WP_REC",
                                      CGlobalSettings::FILE_NAME};
    for (int area : {ORV_AREA, SPELL_AREA, PAGE_AREA, ACT_AREA, DICT_AREA, IR_AREA})
        names.push_back(GetAreaFileName(area, userArea));
    int64_t total = 0;
    for (std::string name : names) {
        // Before its first save the user's prediction dictionary is the built-in one, which the save copies.
        if ((name == "VOC\\WP_DICT" || name == "VOC\\WP_REC") && !plat::FileExists(name))
            name = "VOC\\DEFAULT\\" + name.substr(4);
        if (!plat::FileExists(name)) continue;
        const plat::FileHandle file =
            plat::OpenFile(name, plat::FILE_ACCESS_READ, plat::EFileCreation::OPEN_EXISTING);
        if (file == plat::INVALID_FILE) continue;
        total += std::max<int64_t>(plat::GetFileSize(file), 0);
        plat::CloseFile(file);
    }
    return total;
}

namespace {

enum class ESaveOutcome {
    SAVED,
    DAMAGE_KEPT,  // the vocabulary in memory is damaged: only the settings were written (the device said so)
    FAILED,
};

// The changed (or, with bAll, every) file of the user area as one set, then the tutor and the prediction
// dictionary, then the global settings; the reason of a failure in *reason.
ESaveOutcome SaveUserArea(int bAll, int bProgress, int bNoTutorRebuild, int bForceTutor,
                          std::string* reason) {
    bool sound = CheckDbConsistency() == 1;
    CSaveSet set;
    SAreaSaveFlags written{{}, 0};
    const bool rebuild_tutor = sound && bIsTutorRebuildDue(bNoTutorRebuild, bForceTutor);
    const bool show_progress = bProgress && (bAnyAreaModified() || it_dirty || wp_dict_dirty);
    if (sound) {
        written = AddUserAreaFiles(set, bAll);
    } else {
        // A corrupt image must not replace good files: only the settings are written.
        AddSettingsWriter(set, CurrentUserArea());
        *reason = "The vocabulary in memory is damaged and was not saved.";
    }
    CSaveProgress progress(show_progress, set.GetCount());
    set.SetStepCallback([&progress] { progress.Step(); });
    bool saved = set.Commit(reason);
    if (saved) {
        for (int i = 0; i < written.count; ++i)
            *written.flags[i] = 0;
    }
    const bool build_was_due = status.ITNeedsBuilt != 0;
    if (saved && sound) saved = SaveTutorAndDictionary(bAll, rebuild_tutor, progress.Get(), reason) == 1;
    if (saved && build_was_due && !status.ITNeedsBuilt) {
        // The settings went out before the tutor was built: written again, they no longer ask for a build.
        CSaveSet settings;
        AddSettingsWriter(settings, CurrentUserArea());
        saved = settings.Commit(reason);
    }
    std::string globalReason;
    bool globalSaved = global_settings.Write(0, &globalReason) == 1;
    if (!globalSaved && reason->empty()) *reason = globalReason;
    if (saved && sound && globalSaved) return ESaveOutcome::SAVED;
    if (saved && globalSaved) return ESaveOutcome::DAMAGE_KEPT;
    if (reason->empty()) *reason = plat::GetLastFileError();
    return ESaveOutcome::FAILED;
}

}  // namespace

int SaveDatabase(int bAll, int bProgress, int bNoTutorRebuild, int bForceTutor, std::string* message) {
    std::string reason;
    const ESaveOutcome outcome = SaveUserArea(bAll, bProgress, bNoTutorRebuild, bForceTutor, &reason);
    if (outcome == ESaveOutcome::SAVED) return 1;
    if (outcome == ESaveOutcome::DAMAGE_KEPT &&
        !starting_up) {  // only the damage, which the device message told
        if (message) *message = reason;
        return 0;
    }
    ZLOG_ERROR(plat::ELogChannel::VOCAB, "vocabulary save failed: %s", reason.c_str());
    plat::ShowMessageBox("The vocabulary could not be saved.\n\n" + reason, SAVE_FAILED_TITLE,
                         plat::MB_OK | plat::MB_ICONERROR);
    if (message) *message = reason;
    return 0;
}

int SaveVocabularyChanges(std::string* message) {
    // The tutor is not rebuilt on the way; a rebuild the changes make due stays due for the next full save.
    if (bTutorSourceModified() && !status.ITManualUpd) status.ITNeedsBuilt.SetClamped(1);
    std::string reason;
    const ESaveOutcome outcome = SaveUserArea(0, 0, 1, 0, &reason);
    if (message) *message = reason;
    return outcome == ESaveOutcome::SAVED ? 1 : 0;
}

namespace {

bool AnyVocabularyFile(int userArea, int bAlsoDictIr) {
    for (int area : {ORV_AREA, SPELL_AREA, PAGE_AREA, ACT_AREA, DICT_AREA, IR_AREA}) {
        if ((area == DICT_AREA || area == IR_AREA) && !bAlsoDictIr) continue;
        if (plat::FileExists(GetAreaFileName(area, userArea))) return true;
    }
    return plat::FileExists(MakeVocPath("AREA.X", userArea));
}

const std::string* FindWrittenArea(const std::map<int, std::string>* writtenAreas, int area) {
    if (writtenAreas == nullptr) return nullptr;
    const auto found = writtenAreas->find(area);
    return found == writtenAreas->end() ? nullptr : &found->second;
}

// Puts the bytes of an area file into the area when they are sound; "" then, else why not.
std::string TakeAreaBytes(int area, const std::string& bytes) {
    plat::CScopedLock lock(db_lock);
    std::string reason = CheckAreaFile(bytes, FreeRoom(area) + GetAreaSize(area) - MAIN_LINK_SIZE);
    if (!reason.empty()) return reason;
    ClearArea(area);
    InsertAreaBytes(area, bytes);
    if (int* dirty = GetAreaDirtyFlag(area)) *dirty = 0;
    return "";
}

// Reads an area file into the area: 1 loaded, 0 missing, -1 damaged (why in *reason).
int ReadAreaFile(int area, const std::string& name, std::string* reason) {
    std::string bytes;
    const int read =
        ReadBoundedFile(name, static_cast<size_t>(DB_MAX_MEM) + AREA_FILE_HEADER_BYTES, bytes, reason);
    if (read <= 0) return read;
    *reason = TakeAreaBytes(area, bytes);
    return reason->empty() ? 1 : -1;
}

// The copy of a data-folder file among the files ZEPH came with ("" when there is none).
std::string BuiltInCopyOf(const std::string& dos_name) {
    std::string relative = dos_name;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    const std::string path = plat::GetBuiltInContentFolder() + "/" + relative;
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) ? path : "";
}

// Where a memory image of the entire device in the folder Backups holds the area, the user is asked whether
// to put the area's file back as the newest such image kept it (it replaces what is there); the damaged file
// is kept as NAME.BAD. true when the file from the backup is in place and loaded; false when there is no
// backup, the user declined, or it could not be put back (the user was told).
bool bRestoredFromBackup(int area, int userArea, const std::string& name, const std::string& damage) {
    std::string bytes;
    std::string image;
    if (db_subdir[0] != 0 || ReadBackedUpAreaFile(area, userArea, &bytes, &image) != 1) return false;
    const std::string aside = name + ".BAD";
    const int answer = plat::ShowMessageBox(
        damage + "\n\nPut this part of the vocabulary back as it was kept in the backup \"" + image +
            "\" (folder Backups)? Changes made to it since then are lost. The damaged file is kept as " +
            aside + ".",
        DATABASE_ERROR_TITLE, plat::MB_YESNO | plat::MB_ICONQUESTION);
    if (answer != plat::IDYES) return false;
    std::string why;
    const bool restored = plat::MoveFile(name, aside, true) && plat::SaveFileAtomically(name, bytes) &&
                          ReadAreaFile(area, name, &why) == 1;
    if (!restored && why.empty()) why = plat::GetLastFileError();
    const std::string told = restored ? name + " was put back from the backup \"" + image +
                                            "\". The damaged file was kept as " + aside + "."
                                      : name + " could not be put back from the backup: " + why;
    ZLOG_WARN(plat::ELogChannel::VOCAB, "%s", told.c_str());
    plat::ShowMessageBox(told, DATABASE_ERROR_TITLE,
                         plat::MB_OK | (restored ? plat::MB_ICONINFORMATION : plat::MB_ICONERROR));
    return restored;
}

// A damaged area file is kept aside as NAME.BAD, so that no later save writes over what could not be read.
// The user is offered the area as a backup kept it; else, where ZEPH came with that file, the file it came
// with; otherwise the area stays empty. Either way the user is told, naming the file.
void RecoverDamagedAreaFile(int area, int userArea, const std::string& name, const std::string& reason) {
    const std::string damage = LoadFailureText(name, reason);
    if (bRestoredFromBackup(area, userArea, name, damage)) return;
    const std::string aside = name + ".BAD";
    if (BuiltInCopyOf(name).empty()) {
        const bool kept = plat::MoveFile(name, aside, true);
        ShowDatabaseError(damage +
                          (kept ? " It was kept as " + aside + "; this part of the vocabulary is empty."
                                : " This part of the vocabulary is empty."));
        return;
    }
    const int answer = plat::ShowMessageBox(
        damage + "\n\nPut the vocabulary ZEPH came with in its place? The damaged file is kept as " + aside +
            ".",
        DATABASE_ERROR_TITLE, plat::MB_YESNO | plat::MB_ICONQUESTION);
    std::string message;
    if (answer == plat::IDYES) {
        std::string again;
        if (plat::RestoreBuiltInFile(name, reason, &message) && ReadAreaFile(area, name, &again) == 1) return;
        ShowDatabaseError(message + (again.empty() ? "" : "\n" + again));
    } else if (!plat::MoveFile(name, aside, true)) {
        ShowDatabaseError(name + " could not be kept as " + aside + ": " + plat::GetLastFileError());
    }
}

// Replaces the area with its file when the file is there and sound; a damaged file is recovered as far as
// it can be. written: the file's bytes when they were just written (they are not read again), else null.
void ReloadArea(int area, int userArea, const std::string* written) {
    const std::string name = GetAreaFileName(area, userArea);
    std::string reason;
    const int read = written != nullptr ? ((reason = TakeAreaBytes(area, *written)).empty() ? 1 : -1)
                                        : ReadAreaFile(area, name, &reason);
    if (read < 0) RecoverDamagedAreaFile(area, userArea, name, reason);
}

}  // namespace

int LoadUserAreaFiles(const char* vocabFolder, int bAlsoDictIr,
                      const std::map<int, std::string>* writtenAreas) {
    std::string recoverReason;
    std::string interrupted;
    if (!RecoverInterruptedSave(&recoverReason, &interrupted)) {
        ZLOG_ERROR(plat::ELogChannel::VOCAB, "unfinished save not recovered: %s", recoverReason.c_str());
        plat::ShowMessageBox(DescribeUnrecoveredSave(recoverReason), "Saving",
                             plat::MB_OK | plat::MB_ICONEXCLAMATION);
    } else if (!interrupted.empty()) {
        plat::ShowMessageBox(interrupted, "Saving", plat::MB_OK | plat::MB_ICONINFORMATION);
    }
    int userArea = CurrentUserArea();
    if (vocabFolder != nullptr) {
        if (!SetDbSubdir(vocabFolder)) return 0;
        userArea = 1;
    }
    // Anything in the settings file's place (a folder, a pipe) is read as a damaged settings file.
    bool hasSettings = plat::GetFileAttributes(GetSettingsFileName(userArea)) != plat::FILE_ATTR_INVALID;
    if (!hasSettings && !AnyVocabularyFile(userArea, bAlsoDictIr)) {
        db_subdir[0] = 0;
        return 0;
    }
    if (hasSettings) {
        LoadAreaSettings(userArea);
    } else {
        // The vocabulary is there without its settings: it is loaded with default settings rather than
        // treated as a missing user area (which a later save would overwrite with empty files).
        status.SetDefaults();
    }
    for (int area : {ORV_AREA, SPELL_AREA, DICT_AREA, IR_AREA, PAGE_AREA, ACT_AREA}) {
        if ((area == DICT_AREA || area == IR_AREA) && !bAlsoDictIr) continue;
        ReloadArea(area, userArea, FindWrittenArea(writtenAreas, area));
    }
    LoadKeysFile(userArea);
    masks_dirty = 1;
    ReadAreaName(userArea, area_name);
    area_name_dirty = 0;
    ResetItArea(0);
    LoadTutorFile(userArea);
    if (vocabFolder != nullptr) {
        // The folder's recordings and notebooks come along into the current user area.
        std::string folder = std::string("VOC\\") + db_subdir;
        std::string area = std::to_string(CurrentUserArea());
        CopyMatchingFiles((folder + "\\RSP").c_str(), ("RSP\\" + area).c_str(), "*.*");
        CopyMatchingFiles((folder + "\\Notebooks").c_str(), ("Notebooks\\" + area).c_str(), "*.*");
    }
    db_subdir[0] = 0;
    RebuildActivityTable();
    ReportDamagedActivities();
    FreeVocabularyMaskLists();
    return 1;
}

namespace {

void LoadDefaultArea(int area, const char* name) {
    ClearArea(area);
    std::string path = std::string("VOC\\DEFAULT\\") + name;
    std::string bytes;
    std::string reason;
    int read =
        ReadBoundedFile(path, static_cast<size_t>(DB_MAX_MEM) + AREA_FILE_HEADER_BYTES, bytes, &reason);
    if (read > 0 && LoadAreaFileBytes(area, bytes, &reason) != 1) ShowDatabaseError(path + ": " + reason);
    if (int* dirty = GetAreaDirtyFlag(area)) *dirty = 1;
}

}  // namespace

void LoadDefaultIrArea() {
    LoadDefaultArea(IR_AREA, "IR");
}

void LoadDefaultDictArea() {
    LoadDefaultArea(DICT_AREA, "PRONDICT");
}
