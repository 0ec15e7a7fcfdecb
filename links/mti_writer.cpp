// Memory transfer writer: one user area or the entire device as a stream, and the save to an ".mti" file.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "base/GlobalSettings.h"
#include "base/buffer.h"
#include "base/io.h"
#include "base/txt.h"
#include "base/upcalls.h"
#include "links/irlearn.h"
#include "links/mti.h"
#include "links/mti_link.h"
#include "links/private/mti_image.h"
#include "platform/filedialog.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "screen/filebrws.h"
#include "screen/icon.h"
#include "screen/keytable.h"
#include "screen/msgbox.h"
#include "screen/notebook.h"
#include "screen/page.h"
#include "screen/savefile.h"
#include "screen/vscene.h"
#include "vocab/dbase.h"
#include "vocab/dbfiles.h"
#include "vocab/wpdbase.h"

namespace {

constexpr uint8_t SCENE_RECORD_BYTE = 0xD0;
constexpr uint8_t HIDDEN_KEYS_BYTE = 0xE0;
constexpr size_t MAX_SENT_FILE_BYTES = 2u << 20;  // 65,536 blocks of 32 bytes

struct SKeyedRecord {
    std::string key;
    SMtiDbRecord fields;
};

// The spelled word or pronunciation that stopped the last save: too long for its record ("" when none).
std::string too_long_record;

// Calls visit(entry) for every record of an area (or the records under a prefix), in key order. The records
// of one first key byte are read under the database lock into entries that are reused from group to group;
// they are visited after the lock is released, as visiting may run the message pump. Stops at the first
// result of visit that is 0 or below, and returns it; 1 when every record was visited.
template <typename Visit>
int ForEachRecord(int area, const uint8_t* prefix, int prefixLen, Visit visit) {
    std::vector<SKeyedRecord> group;
    char* message = nullptr;
    auto read_group = [&](const char* start, int len) {
        size_t count = 0;
        plat::CScopedLock lock(db_lock);
        if (FindFirstDbPrefixMatch(start, len, nullptr, area) <= 0) return count;
        char key[DB_MAX_WORD + 1];
        int keyLen = 0;
        while (FindNextDbPrefixMatch(start, len, key, &keyLen) == 1) {
            if (count == group.size()) group.emplace_back();
            SKeyedRecord& entry = group[count++];
            const CDbRecord& rec = db_enum_last;
            entry.key.assign(key, size_t(keyLen));
            SMtiDbRecord& f = entry.fields;
            const int messageLen = rec.GetMessage(&message, area + 200, true);
            f.message.assign(message, size_t(std::max(messageLen, 0)));
            rec.GetIconName(f.icon_name);
            rec.GetLabel(f.label);
            f.has_recording = rec.m_rechdr.has_recording;
            f.colour = rec.GetColor();
            rec.GetFontDef(&f.font_def);
            f.pred[0] = f.pred[1] = 0;
            if (rec.m_rechdr.has_ppred) rec.GetPred(f.pred);
            f.masked = rec.m_rechdr.masked;
        }
        return count;
    };
    auto visit_group = [&](const char* start, int len) {
        const size_t count = read_group(start, len);
        for (size_t i = 0; i < count; ++i) {
            const int result = visit(group[i]);
            if (result <= 0) return result;
        }
        return 1;
    };
    int result = 1;
    if (prefix != nullptr) {
        result = visit_group(reinterpret_cast<const char*>(prefix), prefixLen);
    } else {
        const int last = area == IR_AREA ? 254 : 255;
        for (int first = 0; first <= last && result > 0; ++first) {
            const char start = char(first);
            result = visit_group(&start, 1);
        }
    }
    if (message != nullptr) FreeBuffer(&message);
    return result;
}

int SendDataFile(CMtiStreamWriter& out, int type, const std::string& fields, const std::string& dosName);

// The imported icons and scene pictures a save has written, each once. A save of one user area (or of pages
// and activities) sends those its keys, sequences and pages show, just before their first use.
struct SSentPictures {
    bool bForUse = false;
    std::set<std::string> icons;
    std::set<std::string> scenes;
    std::vector<SImportedIcon> imported;  // the list of imported icons, read once per save
} sent_pictures;

void StartPictures(bool bForUse) {
    sent_pictures.bForUse = bForUse;
    sent_pictures.icons.clear();
    sent_pictures.scenes.clear();
    sent_pictures.imported = ReadImportedIconList();
}

constexpr size_t MAX_CATEGORY_BYTES = 200;

int SendImportedIcon(CMtiStreamWriter& out, const std::string& name, const std::string& category) {
    const std::string stored = name.substr(0, ICON_NAME_BYTES);
    if (stored.empty() || !sent_pictures.icons.insert(stored).second) return 1;
    std::string fields = stored;
    fields.resize(ICON_NAME_BYTES, '\0');
    fields += category.substr(0, MAX_CATEGORY_BYTES);
    return SendDataFile(out, MTI_FILE_ICON, fields, IconLibraryPath(stored));
}

// An icon shown in the saved vocabulary, when it is an imported one.
int SendIconInUse(CMtiStreamWriter& out, const char* name) {
    if (!sent_pictures.bForUse || name[0] == '\0' || sent_pictures.icons.count(name)) return 1;
    for (const SImportedIcon& icon : sent_pictures.imported)
        if (bSameIconName(icon.name, name)) return SendImportedIcon(out, icon.name, icon.category);
    return 1;
}

int SendScene(CMtiStreamWriter& out, const std::string& name) {
    if (!bSceneExists(name.c_str()) || !sent_pictures.scenes.insert(name).second) return 1;
    return SendDataFile(out, MTI_FILE_SCENE, name, BuildSceneImagePath(name.c_str()));
}

// The picture of a page's scene record: its name follows the record's first two bytes.
int SendSceneInUse(CMtiStreamWriter& out, const std::string& sceneRecord) {
    if (!sent_pictures.bForUse || sceneRecord.size() < 3) return 1;
    const std::string field = sceneRecord.substr(2, SCENE_NAME_LEN + 2);
    return SendScene(out, field.substr(0, std::min(field.find('\0'), size_t(SCENE_NAME_LEN))));
}

// The imported icons and scenes a record shows, before the record itself.
int SendPicturesOf(CMtiStreamWriter& out, int area, const SKeyedRecord& entry) {
    if (area == PAGE_AREA && !entry.key.empty() && uint8_t(entry.key[0]) == SCENE_RECORD_BYTE)
        return SendSceneInUse(out, entry.fields.message);
    if (area == PAGE_AREA || area == ACT_AREA || area == ORV_AREA)
        return SendIconInUse(out, entry.fields.icon_name);
    return 1;
}

// The icons on the keys of a key file ("IconFile=" lines).
int SendKeyIconsInUse(CMtiStreamWriter& out, const std::string& keysFile) {
    static constexpr char MEMBER[] = "IconFile=";
    int result = 1;
    for (size_t at = keysFile.find(MEMBER); at != std::string::npos && result > 0;
         at = keysFile.find(MEMBER, at + 1)) {
        if (at > 0 && keysFile[at - 1] != '\n') continue;
        const size_t start = at + sizeof MEMBER - 1;
        const std::string name = keysFile.substr(start, keysFile.find_first_of("\r\n", start) - start);
        result = SendIconInUse(out, name.c_str());
    }
    return result;
}

// Every imported icon of the list, then every scene picture (the entire device).
int SendImportedIcons(CMtiStreamWriter& out) {
    for (const SImportedIcon& icon : sent_pictures.imported) {
        const int result = SendImportedIcon(out, icon.name, icon.category);
        if (result <= 0) return result;
    }
    return 1;
}

int SendScenes(CMtiStreamWriter& out) {
    plat::CFileFind find;
    plat::SFindEntry entry;
    std::vector<std::string> names;
    for (bool found = find.FindFirst(std::string("SCENES\\*.HOC"), entry); found;
         found = find.FindNext(entry))
        if (!(entry.attributes & plat::FILE_ATTR_DIRECTORY))
            names.push_back(entry.name.substr(0, entry.name.find('.')));
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const int result = name.empty() ? 1 : SendScene(out, name);
        if (result <= 0) return result;
    }
    return 1;
}

int SendRecordOf(CMtiStreamWriter& out, int area, const SKeyedRecord& entry, bool bToolbox) {
    const std::string& key = entry.key;
    const SMtiDbRecord& record = entry.fields;
    const auto* own = reinterpret_cast<const uint8_t*>(key.data());
    std::string data;
    std::string sentKey = key;
    switch (area) {
        case SPELL_AREA:
        case DICT_AREA:
            data = record.message;
            break;
        case ORV_AREA:
            data = EncodeStructured(record, false);
            break;
        case PAGE_AREA:
            if (!bToolbox && key.size() > 1 && DecodeLinkNumber(key.data()) == TOOLBOX_PAGE) return 1;
            data = bIsStructuredPageKey(own) ? EncodeStructured(record, false) : record.message;
            sentKey = char(MTI_PAGE_PREFIX) + key;
            break;
        case ACT_AREA:
            data = bIsStructuredActivityKey(own) ? EncodeStructured(record, true) : record.message;
            sentKey = char(MTI_ACT_PREFIX) + key;
            break;
        case IR_AREA:
            data = record.message;
            sentKey = char(MTI_IR_PREFIX) + key;
            break;
        default:
            return 1;
    }
    if (data.empty()) return 1;
    if (!bToolbox) {
        const int sent = SendPicturesOf(out, area, entry);
        if (sent <= 0) return sent;
    }
    const char letter = area == SPELL_AREA ? 'P' : area == DICT_AREA ? 'd' : 'm';
    if (letter != 'm' && (data.size() > size_t(MTI_MAX_PLAIN_RECORD_BYTES) ||
                          sentKey.size() > size_t(MTI_MAX_PLAIN_RECORD_BYTES))) {
        // Their record has one length value and no pieces: the save stops rather than cut the text.
        too_long_record = std::string(letter == 'P' ? "The spelled word \"" : "The pronunciation of \"") +
                          key.substr(0, 40) + "\" is " + std::to_string(std::max(data.size(), key.size())) +
                          " characters long; a memory image carries at most " +
                          std::to_string(MTI_MAX_PLAIN_RECORD_BYTES) + ", so the memory image was not saved.";
        return MTI_RECORD_TOO_LONG;
    }
    return out.SendKeyedRecord(letter, reinterpret_cast<const uint8_t*>(sentKey.data()), int(sentKey.size()),
                               reinterpret_cast<const uint8_t*>(data.data()), int(data.size()));
}

int ExportRecords(CMtiStreamWriter& out, int area, const uint8_t* prefix = nullptr, int prefixLen = 0,
                  bool bToolbox = false) {
    return ForEachRecord(area, prefix, prefixLen,
                         [&](const SKeyedRecord& entry) { return SendRecordOf(out, area, entry, bToolbox); });
}

// The recording of a page key (kind 'P', three key bytes) or activity key (kind 'A', four key bytes).
int SendKeyRecording(CMtiStreamWriter& out, int kind, const std::string& ownKey) {
    const int count = kind == 'P' ? 3 : 4;
    if (int(ownKey.size()) != count) return 1;
    const auto* codes = reinterpret_cast<const uint8_t*>(ownKey.data());
    std::string fields(1, char(kind));
    fields += char(count);
    std::string padded(ownKey);
    padded.resize(5, '\0');
    fields += padded;
    return SendDataFile(out, MTI_FILE_RECORDING, fields,
                        MtiRecordingPath(global_settings.Area, kind, codes, count));
}

// The records under the prefix of one chosen page or activity, each key's recording after it.
int ExportChosenRecords(CMtiStreamWriter& out, int area, const uint8_t* prefix, int prefixLen) {
    return ForEachRecord(area, prefix, prefixLen, [&](const SKeyedRecord& entry) {
        int result = SendRecordOf(out, area, entry, false);
        const auto* own = reinterpret_cast<const uint8_t*>(entry.key.data());
        const bool structured = area == PAGE_AREA ? bIsStructuredPageKey(own) : bIsStructuredActivityKey(own);
        if (result > 0 && structured && entry.fields.has_recording)
            result = SendKeyRecording(out, area == PAGE_AREA ? 'P' : 'A', entry.key);
        return result;
    });
}

int ExportPage(CMtiStreamWriter& out, int page) {
    const auto low = uint8_t(page & 0x3F);
    const auto high = uint8_t(page >> 6);
    const uint8_t record[3] = {PAGE_RECORD_KIND, low, high};
    const uint8_t scene[3] = {SCENE_RECORD_BYTE, low, high};
    const uint8_t keys[2] = {low, high};
    int result = ExportChosenRecords(out, PAGE_AREA, record, 3);
    if (result > 0) result = ExportChosenRecords(out, PAGE_AREA, scene, 3);
    if (result > 0) result = ExportChosenRecords(out, PAGE_AREA, keys, 2);
    return result;
}

int ExportActivity(CMtiStreamWriter& out, int activity) {
    const auto low = uint8_t(activity & 0x3F);
    const auto high = uint8_t(activity >> 6);
    const uint8_t header[3] = {'H', low, high};
    const uint8_t keys[2] = {low, high};
    const int result = ExportChosenRecords(out, ACT_AREA, header, 3);
    return result > 0 ? ExportChosenRecords(out, ACT_AREA, keys, 2) : result;
}

// A file of the data folder as an 'N' record and its blocks; a missing file is skipped.
int SendDataFile(CMtiStreamWriter& out, int type, const std::string& fields, const std::string& dosName) {
    if (!plat::FileExists(dosName)) return 1;
    std::string contents;
    if (!plat::ReadWholeFile(dosName, contents) || contents.size() > MAX_SENT_FILE_BYTES)
        return MTI_DISK_ERROR;
    return out.SendFile(type, fields, contents);
}

int SendNotebooks(CMtiStreamWriter& out, int userArea) {
    std::vector<std::string> names;
    ListNotebooks(&names, userArea);
    for (const std::string& name : names) {
        const std::string path = BuildNotebookPath(name.c_str(), userArea);
        std::string fields(2, '\0');
        fields[0] = 1;
        fields[1] = (plat::GetFileAttributes(path) & plat::FILE_ATTR_READONLY) ? 1 : 0;
        std::string padded = name.substr(0, NOTEBOOK_NAME_FIELD_BYTES);
        padded.resize(NOTEBOOK_NAME_FIELD_BYTES, '\0');
        const int result = SendDataFile(out, MTI_FILE_NOTEBOOK, fields + padded, path);
        if (result <= 0) return result;
    }
    return 1;
}

int SendRecordings(CMtiStreamWriter& out, int userArea) {
    const std::string folder = MtiRecordingFolder(userArea);
    plat::CFileFind find;
    plat::SFindEntry entry;
    std::vector<std::string> names;
    for (bool found = find.FindFirst(folder + "\\*.*", entry); found; found = find.FindNext(entry))
        if (!(entry.attributes & plat::FILE_ATTR_DIRECTORY)) names.push_back(entry.name);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        int kind = 0;
        int count = 0;
        uint8_t codes[5]{};
        if (!ParseRecordingName(name, &kind, codes, &count)) continue;
        std::string fields(1, char(kind));
        fields += char(count);
        fields.append(reinterpret_cast<const char*>(codes), 5);
        const int result = SendDataFile(out, MTI_FILE_RECORDING, fields, folder + "\\" + name);
        if (result <= 0) return result;
    }
    return 1;
}

// The prediction files as the dictionary is now: words learned since the last save are written first.
int SendPredictionFiles(CMtiStreamWriter& out) {
    if (wp_dict_dirty && SavePredictionDict(nullptr) != 1) return MTI_DISK_ERROR;
    if (!plat::FileExists("VOC\\WP_DICT")) return 1;
    const int result = SendDataFile(out, MTI_FILE_WP_DICT, "", "VOC\\WP_DICT");
    if (result <= 0) return result;
    ZEPH_ASSERT(plat::FileExists("VOC\\WP_REC"));
    return SendDataFile(out, MTI_FILE_WP_REC, "", "VOC\\WP_REC");
}

// The sections of one user area, which the image holds now.
int SendUserArea(CMtiStreamWriter& out, int userArea, int sentNumber, bool bCurrent) {
    char name[AREA_NAME_LEN + 1]{};
    if (bCurrent) {
        std::memcpy(name, area_name, sizeof name);
        SaveAreaSettings();
        SaveKeysFile();
    } else {
        ReadAreaName(userArea, name);
    }
    int result = out.SendAreaRecord(sentNumber, name);
    if (result > 0) result = SendDataFile(out, MTI_FILE_SETTINGS, "", GetSettingsFileName(userArea));
    if (result > 0) result = SendDataFile(out, MTI_FILE_KEYS, "", GetKeysFileName(userArea));
    if (result > 0 && sent_pictures.bForUse) {
        std::string keys;
        plat::ReadWholeFile(GetKeysFileName(userArea), keys);
        result = SendKeyIconsInUse(out, keys);
    }
    if (result > 0) result = ExportRecords(out, SPELL_AREA);
    if (result > 0) result = ExportRecords(out, ORV_AREA);
    if (result > 0) result = SendNotebooks(out, userArea);
    if (result > 0) result = ExportRecords(out, PAGE_AREA);
    if (result > 0) result = ExportRecords(out, ACT_AREA);
    if (result > 0) result = SendRecordings(out, userArea);
    return result;
}

// Puts another user area's saved areas into the image (the current one is held aside by the caller).
void BringUserAreaIn(int userArea) {
    for (int area : USER_AREA_DB_AREAS) {
        ClearArea(area);
        LoadAreaFile(area, userArea);
    }
}

}  // namespace

int WriteMemoryImage(CMtiStreamWriter& out, int oneArea) {
    const int current = global_settings.Area;
    StartPictures(oneArea != 0);
    int result = out.WriteHeader("CORVALE", oneArea != 0 ? 1 : NUM_USER_AREAS);
    const int first = oneArea != 0 ? oneArea : 1;
    const int last = oneArea != 0 ? oneArea : NUM_USER_AREAS;
    SAreaSnapshot held;
    bool bHeld = false;
    for (int userArea = first; userArea <= last && result > 0; ++userArea) {
        const bool bCurrent = userArea == current;
        if (!bCurrent) {
            out.SignalBusy();
            if (!bHeld) held = TakeAreaSnapshot(USER_AREA_DB_AREAS);
            bHeld = true;
            BringUserAreaIn(userArea);
        } else if (bHeld) {
            RestoreAreaSnapshot(held);
        }
        result = SendUserArea(out, userArea, oneArea != 0 ? 1 : userArea, bCurrent);
    }
    if (bHeld) RestoreAreaSnapshot(held);
    if (result > 0) result = ExportRecords(out, DICT_AREA);
    if (oneArea == 0) {
        if (result > 0) result = ExportRecords(out, IR_AREA);
        if (result > 0) result = SendImportedIcons(out);
        if (result > 0) result = SendScenes(out);
        if (result > 0) result = SendPredictionFiles(out);
    }
    return result;
}

int WriteToolboxImage(CMtiStreamWriter& out) {
    int result = out.WriteHeader("CORVALE", 1);
    const uint8_t prefixes[][3] = {{PAGE_RECORD_KIND, TOOLBOX_PAGE, 0},
                                   {SCENE_RECORD_BYTE, TOOLBOX_PAGE, 0},
                                   {HIDDEN_KEYS_BYTE, TOOLBOX_PAGE, 0},
                                   {TOOLBOX_PAGE, 0, 0}};
    for (const auto& prefix : prefixes) {
        const int len = prefix[0] == TOOLBOX_PAGE ? 2 : 3;
        if (result > 0) result = ExportRecords(out, PAGE_AREA, prefix, len, true);
    }
    return result;
}

int SendIrTransferHeader(CMtiStreamWriter& out) {
    return out.WriteHeader("CORVALE IR", 1);
}

int ExportIrDevice(CMtiStreamWriter& out, int device) {
    const uint8_t name[2] = {IR_DEVICE_KEY, uint8_t(device)};
    const uint8_t functions[1] = {uint8_t(device)};
    const int result = ExportRecords(out, IR_AREA, name, 2);
    return result > 0 ? ExportRecords(out, IR_AREA, functions, 1) : result;
}

const char* PagesKindText(const SMtiPagesChoice& choice) {
    if (choice.bSingle) return choice.pages.empty() ? "CORVALE ACTIVITY" : "CORVALE PAGE";
    if (choice.activities.empty()) return "CORVALE PAGES";
    if (choice.pages.empty()) return "CORVALE ACTIVITIES";
    return "CORVALE PAGES/ACTIVITIES";
}

int WritePagesImage(CMtiStreamWriter& out, const SMtiPagesChoice& choice) {
    StartPictures(true);
    int result = out.WriteHeader(PagesKindText(choice), 1);
    for (int activity : choice.activities)
        if (result > 0) result = ExportActivity(out, activity);
    for (int page : choice.pages)
        if (result > 0) result = ExportPage(out, page);
    return result;
}

namespace {

// Writes the stream that write() produces into a host file, through a temporary file that replaces it only
// when the whole stream is written. 1 saved, else 0 with the result in *pError (MTI_CANNOT_CREATE when the
// file could not be made at all).
template <typename Write>
int SaveStreamToHostFile(const std::string& hostPath, int* pError, Write write) {
    // The image goes to a hidden temporary file beside it, in a folder no start looks into: the note names
    // the image while the save runs, so that the start after a kill removes what the save left.
    const bool noted = plat::SaveFileAtomically(IMAGE_SAVE_NOTE_FILE, hostPath);
    int result = MTI_CANNOT_CREATE;
    const bool replaced = plat::ReplaceHostFileAtomically(hostPath, [&](plat::FileHandle handle) {
        CMtiFileChannel file(handle);
        CMtiStreamWriter out(file);
        doing_mti = 1;
        result = write(out);
        doing_mti = 0;
        const int flushed = result > 0 ? file.Flush() : 0;
        if (flushed != 0) result = flushed;
        return result > 0;
    });
    if (result > 0 && !replaced) result = MtiWriteError();
    if (noted) plat::DeleteFile(IMAGE_SAVE_NOTE_FILE);
    if (pError) *pError = result > 0 ? 0 : result;
    return result > 0 ? 1 : 0;
}

// Where a memory image is saved: the PC save dialog, or the device's own choice (which spells the name
// without its extension). Both start in the recent "MTI" folder and offer the proposed name.
bool ChooseMtiSavePath(const std::string& proposedName, std::string* path) {
    if (!WindowsFilePickerWanted()) {
        const size_t n = proposedName.size();
        const bool bExtension = n >= 4 && proposedName.compare(n - 4, 4, ".mti") == 0;
        return ChooseSaveFile(path, ".mti", RECENT_FOLDER_MTI,
                              proposedName.substr(0, bExtension ? n - 4 : n)) == 1;
    }
    const plat::SSaveFileRequest request{TXT[TXT_SELECT_AN_MTI_FILE],
                                         {{TXT[TXT_MTI_FILES], "*.mti"}, {"All Files", "*.*"}},
                                         "mti",
                                         GetRecentFolder(RECENT_FOLDER_MTI),
                                         proposedName};
    return plat::AskSaveFileName(request, path);
}

// The whole save: the stream to the link when the transfer method sends over one, else to the file the user
// chooses, under the progress pop-up; then the beeps and the message. A saved file becomes the recent file
// that "E-mail MTI" offers.
template <typename Write>
int SaveTransfer(const std::string& proposedName, Write write) {
    std::string path;
    const bool by_link = bTransferByLink();
    if (!by_link && !ChooseMtiSavePath(proposedName, &path)) return 0;
    SaveNotebook(1);
    int error = 0;
    int saved = 0;
    {
        CMtiProgress progress;
        if (by_link) {
            CMtiLinkChannel link(mti_link_kind);
            saved = SendStreamOverLink(link, write, &error);
        } else {
            saved = SaveStreamToHostFile(path, &error, write);
        }
    }
    if (saved && !by_link) {
        SetRecentFolder(RECENT_FOLDER_MTI, path.substr(0, path.find_last_of('/')));
        NoteRecentTransferFile(path);
    }
    if (error == MTI_CANNOT_CREATE) {
        char text[MAX_MSGBOX_LEN + 1];
        std::snprintf(text, sizeof text, TXT[TXT_ERROR_OPENING_FILE], plat::Utf8ToCp1252(path).c_str());
        DeviceMessageBox(MSGBOX_OK, text);
        return 0;
    }
    if (!saved) MtiErrorBeeps(3);
    if (error == MTI_RECORD_TOO_LONG) {
        DeviceMessageBox(MSGBOX_OK, too_long_record.c_str());
        return 0;
    }
    const int text = saved                     ? TXT_MEMORY_TRANSFER_COMPLETE
                     : error == MTI_DISK_FULL  ? TXT_THERE_IS_NOT_ENOUGH
                     : error == MTI_DISK_ERROR ? TXT_A_DISK_ERROR_HAS
                                               : TXT_AN_ERROR_OCCURRED_DURING;
    DeviceMessageBox(MSGBOX_OK, TXT[text]);
    return saved;
}

int WriteIrDevice(CMtiStreamWriter& out, int device) {
    const int result = SendIrTransferHeader(out);
    return result > 0 ? ExportIrDevice(out, device) : result;
}

}  // namespace

void RemoveInterruptedImageSave() {
    constexpr uint64_t MAX_NOTE_BYTES = 4096;
    std::string hostPath;
    if (!plat::ReadWholeFile(IMAGE_SAVE_NOTE_FILE, hostPath, MAX_NOTE_BYTES)) return;
    if (!hostPath.empty() && hostPath[0] == '/') plat::RemoveInterruptedHostSaveFiles(hostPath);
    plat::DeleteFile(IMAGE_SAVE_NOTE_FILE);
}

int SaveMtiToHostFile(const std::string& hostPath, int oneArea, int* pError) {
    return SaveStreamToHostFile(hostPath, pError,
                                [oneArea](CMtiStreamWriter& out) { return WriteMemoryImage(out, oneArea); });
}

int SavePagesToHostFile(const std::string& hostPath, const SMtiPagesChoice& choice, int* pError) {
    return SaveStreamToHostFile(hostPath, pError,
                                [&choice](CMtiStreamWriter& out) { return WritePagesImage(out, choice); });
}

int SaveIrDeviceToHostFile(const std::string& hostPath, int device, int* pError) {
    return SaveStreamToHostFile(hostPath, pError,
                                [device](CMtiStreamWriter& out) { return WriteIrDevice(out, device); });
}

int SaveIrDevice(int device) {
    if (test_mode == RANDOM_KEYS_TEST) return 0;
    char name[IR_NAME_LEN + 1];
    GetIRDeviceName(device, name);
    return SaveTransfer(std::string(name) + ".mti",
                        [device](CMtiStreamWriter& out) { return WriteIrDevice(out, device); });
}

int SaveMtiFile(int oneArea) {
    return SaveTransfer("", [oneArea](CMtiStreamWriter& out) { return WriteMemoryImage(out, oneArea); });
}

int SavePagesMtiFile(const SMtiPagesChoice& choice, const std::string& proposedName) {
    return SaveTransfer(proposedName,
                        [&choice](CMtiStreamWriter& out) { return WritePagesImage(out, choice); });
}
