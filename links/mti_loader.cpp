// Memory transfer loader: reads a stream, checks it, and stores it all-or-nothing.
//
// A load (erasing first) stores each record as it is read: the records of an area that was emptied are
// built into the area's bytes in place while they come in key order. Nothing is written before the end of
// the stream, and a bad record, a cut file or a hostile name found on the way puts the database image back
// from its snapshot, so the load changes nothing. A merge reads the whole stream first (its page and
// activity numbers depend on all of it), then stores it. The records are stored user area by user area into
// the database image; each user area's areas become area files, and every file of the load is written as
// one save set. The image then takes the current user area from the bytes just written, or gets its old
// user areas back.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "base/GlobalSettings.h"
#include "base/io.h"
#include "base/txt.h"
#include "base/upcalls.h"
#include "links/irlearn.h"
#include "links/mti.h"
#include "links/mti_link.h"
#include "links/private/mti_image.h"
#include "links/private/mti_old.h"
#include "platform/datafolder.h"
#include "platform/filedialog.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "screen/activity.h"
#include "screen/filebrws.h"
#include "screen/icon.h"
#include "screen/menu.h"
#include "screen/msgbox.h"
#include "screen/notebook.h"
#include "screen/overlay.h"
#include "screen/page.h"
#include "screen/progress.h"
#include "screen/vscene.h"
#include "vocab/dbase.h"
#include "vocab/dbfiles.h"
#include "vocab/saveset.h"
#include "vocab/wpdbase.h"

namespace {

constexpr size_t MAX_MTI_FILE_BYTES = 256u << 20;
constexpr int MAX_NUMBER = 4000;  // pages and activities
constexpr int NOT_BY_NAME = -2;
constexpr size_t COMPARE_PIECE_BYTES = size_t(64) << 10;

// One stored item of the stream: a record, or a whole file with its contents.
struct SItem {
    SMtiRecord record;
    std::string contents;  // 'N': the file gathered from its blocks
};

// The stream's items held whole (a merge looks ahead through all of them).
struct SStream {
    std::deque<SItem> items;  // a deque: a large stream grows without moving what it holds
    bool old_format = false;
    int version = 0;
};

// The message of a load's result; NO_MESSAGE when the peer cancelled (the load ends silently).
constexpr int NO_MESSAGE = -1;
int MessageForResult(int result) {
    switch (result) {
        case MTI_CANCELLED:
            return NO_MESSAGE;
        case MTI_TOO_MANY_AREAS:
            return TXT_THIS_MTI_FILE_CONTAINS;
        case MTI_NOT_COMPATIBLE:
            return TXT_THIS_FILE_IS_NOT;
        case MTI_WRONG_KIND:
            return TXT_THE_FILE_BEING_LOADED;
        case MTI_NEWER_VERSION:
            return TXT_THE_FILE_YOU_ARE;
        case MTI_NOT_TEXT:
        case MTI_CUT_SHORT:
        case 0:
            return TXT_NOT_A_VALID_MTI;
        case MTI_DISK_ERROR:
            return TXT_A_DISK_ERROR_HAS;
        default:
            return TXT_AN_ERROR_OCCURRED_DURING;
    }
}

// A name that arrives in a stream and becomes part of a path: no folder parts, drive letters, parent
// steps or characters that file names cannot hold.
bool bIsSafeName(const std::string& name, size_t maxLen) {
    if (name.empty() || name.size() > maxLen || name == "." || name == "..") return false;
    for (char c : name) {
        const auto b = uint8_t(c);
        if (b < 32 || std::strchr("\\/:*?\"<>|", c) != nullptr) return false;
    }
    return name.find("..") == std::string::npos;
}

std::string CutAtNul(const std::string& bytes) {
    return bytes.substr(0, bytes.find('\0'));
}

// Checks what a record will become on disk; false refuses the whole stream.
bool bIsSoundFileRecord(const SMtiRecord& record) {
    switch (record.number) {
        case MTI_FILE_NOTEBOOK:
            return bIsSafeName(CutAtNul(record.data), 31) &&
                   bIsValidNotebookName(CutAtNul(record.data).c_str());
        case MTI_FILE_SCENE:
            return bIsSafeName(CutAtNul(record.data).substr(0, SCENE_NAME_LEN), SCENE_NAME_LEN);
        case MTI_FILE_ICON:
            return bIsSafeName(CutAtNul(record.data.substr(0, ICON_NAME_BYTES)), ICON_NAME_BYTES) &&
                   std::none_of(record.data.begin() + std::min(record.data.size(), ICON_NAME_BYTES),
                                record.data.end(), [](char c) { return c != 0 && uint8_t(c) < 32; });
        case MTI_FILE_RECORDING:
            return record.recording_kind >= 'A' && record.recording_kind <= 'Z';
        default:
            return true;
    }
}

// Gives the items of a stream in order, one at a time.
class CItemSource {
public:
    virtual ~CItemSource() = default;
    // 1 with the next item in *item (valid until the next call), END_OF_TX after the last one, else the
    // result that refuses the stream.
    virtual int Next(SItem** item) = 0;
    // The older-format rules apply to the items given so far.
    virtual bool bOldFormat() const = 0;
    virtual int Version() const = 0;
};

// The items as they are read from a channel: a record as soon as it is read, a file once its blocks are
// gathered (at the next file or area record, or at the end). Only the file being gathered is held.
class CStreamItems : public CItemSource {
public:
    CStreamItems(CMtiChannel& channel, int mode, int oneArea, bool bCautionOlder)
        : m_channel(channel), m_reader(channel, mode, oneArea), m_one_area(oneArea) {
        if (bCautionOlder) m_reader.CautionOlderVersion();
    }

    int Next(SItem** item) override;
    bool bOldFormat() const override { return m_reader.bOldFormat(); }
    int Version() const override { return m_reader.Version(); }
    int AreaCount() const { return m_reader.AreaCount(); }

private:
    CMtiChannel& m_channel;
    CMtiStreamReader m_reader;
    int m_one_area;
    size_t m_counted = 0;
    bool m_have_header = false;
    bool m_ended = false;
    bool m_refused = false;  // once refused, the stream gives nothing more
    int m_refusal = 0;
    bool m_has_file = false;  // m_file is being gathered
    bool m_has_held = false;  // m_held, read after the file it closed, is the next item
    SMtiRecord m_record;
    SMtiRecord m_held;
    SItem m_file;
    SItem m_out;

    int NextItem(SItem** item);
    int ReadRecord();
    int GiveRecord(SMtiRecord& record, SItem** item);
    bool bGiveFile(SItem** item);
};

int CStreamItems::GiveRecord(SMtiRecord& record, SItem** item) {
    std::swap(m_out.record, record);
    m_out.contents.clear();
    *item = &m_out;
    return 1;
}

bool CStreamItems::bGiveFile(SItem** item) {
    if (!m_has_file) return false;
    m_has_file = false;
    std::swap(m_out, m_file);
    *item = &m_out;
    return true;
}

int CStreamItems::Next(SItem** item) {
    if (m_has_held) {
        m_has_held = false;
        return GiveRecord(m_held, item);
    }
    if (m_refused) return m_refusal;
    const int result = NextItem(item);
    if (result != 1 && result != END_OF_TX) {
        m_refused = true;
        m_refusal = result;
    }
    return result;
}

// The next good record. On a link the sender is answered: a bad record with MTI_NAK (it is sent again), a
// good one with MTI_ACK, after MTI_BUSY when a user area begins.
int CStreamItems::ReadRecord() {
    for (;;) {
        const int result = m_reader.ParseRecord(m_record);
        const size_t position = m_channel.Position();
        MtiAddProgress(int64_t(position - m_counted));
        m_counted = position;
        if (m_channel.bIsFile() || result < 0) return result;
        if (result == 0) {
            m_channel.SendSignal(MTI_NAK);
            continue;
        }
        if (m_record.letter == 'a' || m_record.letter == 'A') m_channel.SendSignal(MTI_BUSY);
        m_channel.SendSignal(MTI_ACK);
        return result;
    }
}

int CStreamItems::NextItem(SItem** item) {
    while (!m_ended) {
        const int result = ReadRecord();
        if (result == END_OF_TX) {
            m_ended = true;
            if (!m_have_header) return MTI_NOT_COMPATIBLE;
            break;
        }
        if (result <= 0) return result;
        const char letter = m_record.letter;
        if (letter == 'v' || letter == 'V') {
            m_have_header = true;
            continue;
        }
        if (!m_have_header) return MTI_NOT_COMPATIBLE;
        if (letter == 'n') {
            if (!m_has_file) continue;
            std::string& contents = m_file.contents;
            const size_t offset = size_t(m_record.block) * MTI_BLOCK_BYTES;
            const std::string& block = m_record.data;
            if (contents.size() < offset + block.size()) contents.resize(offset + block.size());
            contents.replace(offset, block.size(), block);
            continue;
        }
        if (letter == 'x') continue;
        if (letter == 'N') {
            if (!bIsSoundFileRecord(m_record)) return MTI_NOT_COMPATIBLE;
            const bool gave = bGiveFile(item);
            std::swap(m_file.record, m_record);
            m_file.contents.clear();
            m_has_file = true;
            if (gave) return 1;
            continue;
        }
        if ((letter == 'a' || letter == 'A') && m_one_area == 0 &&
            (m_record.number < 1 || m_record.number > NUM_USER_AREAS))
            return 0;
        if ((letter == 'a' || letter == 'A') && bGiveFile(item)) {
            std::swap(m_held, m_record);
            m_has_held = true;
            return 1;
        }
        return GiveRecord(m_record, item);
    }
    return bGiveFile(item) ? 1 : END_OF_TX;
}

// The items of a stream read whole beforehand; the item given last leaves the stream at the next call.
class CHeldItems : public CItemSource {
public:
    explicit CHeldItems(SStream& stream) : m_stream(stream) {}

    int Next(SItem** item) override {
        if (m_started && !m_stream.items.empty()) m_stream.items.pop_front();
        m_started = true;
        if (m_stream.items.empty()) return END_OF_TX;
        *item = &m_stream.items.front();
        return 1;
    }
    bool bOldFormat() const override { return m_stream.old_format; }
    int Version() const override { return m_stream.version; }

private:
    SStream& m_stream;
    bool m_started = false;
};

// Reads the whole stream. 1, or the result that refuses it.
int ReadStream(CMtiChannel& channel, int mode, int oneArea, bool bCautionOlder, SStream* stream) {
    CStreamItems items(channel, mode, oneArea, bCautionOlder);
    SItem* item = nullptr;
    int result = 0;
    while ((result = items.Next(&item)) == 1)
        stream->items.push_back(std::move(*item));
    if (result != END_OF_TX) return result;
    stream->old_format = items.bOldFormat();
    stream->version = items.Version();
    return 1;
}

// Reads a stream to its end after its storing failed: END_OF_TX, or the result that refuses the stream
// (which the user is told rather than the failure to store it).
int ReadToEnd(CItemSource& source) {
    SItem* item = nullptr;
    int result = 0;
    while ((result = source.Next(&item)) == 1) {
    }
    return result;
}

using SFileList = std::vector<std::pair<std::string, std::string>>;

// An infrared device load: the device byte of an incoming key (after 254 in a name record) becomes the
// device being loaded; the internal devices 0 and 1 stay as they are.
void PutIntoLoadedIrDevice(std::string& own) {
    const size_t at = !own.empty() && uint8_t(own[0]) == IR_DEVICE_KEY ? 1 : 0;
    if (own.size() > at && uint8_t(own[at]) >= IR_INTERNAL_DEVICES) own[at] = char(mti_ir_device);
}

// The imported icons and scene pictures of a load: their files, and the lines the list of imported icons
// gains. An icon of the icon libraries and a scene picture that exists already are left as they are.
class CMtiPictures {
public:
    CMtiPictures() : m_listed(ReadImportedIconList()) {}

    // bOldStream: a stream older than version 350, whose icons may still be raw device icons.
    void Add(const SItem& item, SFileList& files, bool bOldStream) {
        const SMtiRecord& r = item.record;
        if (r.number == MTI_FILE_SCENE) {
            const std::string name = CutAtNul(r.data).substr(0, SCENE_NAME_LEN);
            if (!bSceneExists(name.c_str()) && m_scenes.insert(name).second)
                files.emplace_back(BuildSceneImagePath(name.c_str()), item.contents);
            return;
        }
        const std::string name = CutAtNul(r.data.substr(0, ICON_NAME_BYTES));
        const std::string category = CutAtNul(r.data.substr(std::min(r.data.size(), ICON_NAME_BYTES)));
        if (icon_store.bIconExists(name.c_str())) return;
        std::string contents = item.contents;
        if (bOldStream && !ConvertOldMemoryImageIcon(contents)) return;  // a broken raw icon is left out
        for (const SImportedIcon& icon : m_listed)
            if (bSameIconName(icon.name, name)) {
                if (m_icons.insert(icon.name).second)
                    files.emplace_back(IconLibraryPath(icon.name), contents);
                return;
            }
        m_icons.insert(name);
        files.emplace_back(IconLibraryPath(name), contents);
        m_listed.push_back({name, category});
        m_new_lines += category.empty() ? name + "\r\n" : name + "\t" + category + "\r\n";
    }

    // The list of imported icons with its new lines, when it has any.
    void Finish(SFileList& files) const {
        if (m_new_lines.empty()) return;
        std::string list;
        plat::ReadWholeFile(IMPORTED_ICONS_LIST, list);
        if (!list.empty() && list.back() != '\n') list += "\r\n";
        files.emplace_back(IMPORTED_ICONS_LIST, list + m_new_lines);
    }

private:
    std::vector<SImportedIcon> m_listed;
    std::set<std::string> m_icons;
    std::set<std::string> m_scenes;
    std::string m_new_lines;
};

// true when the file holds exactly these bytes (read piece by piece: the old file is not held whole).
bool bFileHolds(const std::string& path, const std::string& bytes) {
    if (!plat::FileExists(path)) return false;
    const plat::FileHandle file =
        plat::OpenFile(path, plat::FILE_ACCESS_READ, plat::EFileCreation::OPEN_EXISTING);
    if (file == plat::INVALID_FILE) return false;
    bool same = plat::GetFileSize(file) == int64_t(bytes.size());
    char piece[COMPARE_PIECE_BYTES];
    for (size_t at = 0; same && at < bytes.size();) {
        size_t got = 0;
        same = plat::ReadFile(file, piece, std::min(sizeof piece, bytes.size() - at), got) && got > 0 &&
               std::memcmp(piece, bytes.data() + at, got) == 0;
        at += got;
    }
    plat::CloseFile(file);
    return same;
}

// A file whose content does not change is left alone (each file of a save set costs a flush to disk).
void AddChangedFile(CSaveSet& set, const std::string& path, std::string bytes) {
    if (bFileHolds(path, bytes)) return;
    plat::SetFileAttributes(path, 0);
    set.AddBytes(path, std::move(bytes));
}

// The same for bytes the caller keeps until the set is committed: they are written from where they are.
void AddChangedHeldFile(CSaveSet& set, const std::string& path, const std::string& bytes) {
    if (bFileHolds(path, bytes)) return;
    plat::SetFileAttributes(path, 0);
    set.AddWriter(path, [&bytes](const std::string& temp, std::string*) {
        return plat::SaveFileAtomically(temp, bytes, plat::EFolderFlush::LATER);
    });
}

// Writes the files of a load as one save set; false when it could not be written (nothing has changed).
bool CommitLoadedFiles(const SFileList& files, CSaveSet& set) {
    for (const auto& [path, bytes] : files) {
        const size_t split = path.find_last_of('\\');
        if (split != std::string::npos) plat::CreateFolder(path.substr(0, split));
        AddChangedFile(set, path, bytes);
    }
    std::string reason;
    return set.IsEmpty() || set.Commit(&reason);
}

// Stores one user area after another into the image and gathers the files to write.
class CMtiStorer {
public:
    // The storer takes the items as it stores them; a merge also looks ahead through the whole stream.
    CMtiStorer(int mode, int oneArea, CItemSource& source, const SStream* whole)
        : m_mode(mode),
          m_one_area(oneArea),
          m_source(source),
          m_whole(whole),
          m_current(global_settings.Area) {
        m_page_map.resize(MAX_NUMBER);
        m_act_map.resize(MAX_NUMBER);
        for (int i = 0; i < MAX_NUMBER; ++i)
            m_page_map[size_t(i)] = m_act_map[size_t(i)] = i;
    }

    // 1 stored; 0 with the text id of the message in *textId. *note: what the user should know besides.
    int Store(int* textId, std::string* note);
    // Store only reads: it keeps the area files of this user area and of the shared areas (AreaFilesRead),
    // then puts the image back as it was, and writes nothing.
    void OnlyRead(int userArea) { m_read_user_area = userArea; }
    const std::map<int, std::string>& AreaFilesRead() const { return m_area_files_read; }

private:
    int m_mode;
    int m_one_area;
    CItemSource& m_source;
    const SStream* m_whole;
    int m_current;
    int m_open_area = 0;
    std::string m_open_name;
    std::set<int> m_written_areas;
    SFileList m_files;
    CMtiPictures m_pictures;
    std::vector<std::string> m_read_only_notebooks;
    std::vector<int> m_page_map;
    std::vector<int> m_act_map;
    bool m_ir_loaded = false;
    bool m_prediction_files = false;
    // Areas that were empty when the load began filling them: their records are built into area bytes as
    // they come in key order (the stream's own order) and put in at once. Once a record comes out of order
    // the area takes what was built and the rest is stored one by one, a later record replacing an earlier
    // one of its key.
    std::map<int, CSortedAreaBuilder> m_gathering;
    std::set<int> m_stored_singly;
    // The area files of the current user area, by area (declared before the save set that writes them).
    std::map<int, std::string> m_current_area_files;
    bool m_no_room = false;
    CSaveSet m_set;
    SAreaSnapshot m_live;
    int m_read_user_area = 0;  // OnlyRead
    std::map<int, std::string> m_area_files_read;

    bool bMerging() const { return m_mode != MTI_MODE_LOAD; }
    void AddFile(const std::string& path, std::string bytes);
    void OpenArea(int userArea);
    void CloseArea();
    std::string PutInGathered(int area);
    void BuildMaps();
    int StoreRecord(const SMtiRecord& record);
    int StoreKeyed(int area, const std::string& key, SMtiDbRecord fields, bool bStructured, bool bReplace);
    int StoreDbItem(const SMtiRecord& record);
    int StoreFile(const SItem& item);
    int StoreOldPageFile(const SItem& item);
    int TakeOldActivityHeader(const SItem& item);
    int TakeOldFrameFile(const SItem& item);
    void StoreOldActivities();
    void ConvertAllOldLinks();
    void ConvertOldKeyLayout();
    int OpenAreaLayout() const;
    std::string OldLinkName(int number, bool bActivity) const;
    // Activities of an older stream, stored once their area is complete (their frames come as files).
    struct SOldActivityLoad {
        SOldActivity header;
        int frames = 1;
        std::vector<std::pair<int, SOldFrameKey>> keys;  // frame, key
    };
    std::vector<SOldActivityLoad> m_old_activities;
    bool m_old_activity_open = false;  // frame files belong to the last activity header
    COldKeyLayout m_old_layout;        // the old key layout of the open user area
    bool RenumberPageKey(std::string& own);
    int MapByName(const std::string& data, bool bActivity);
    void OrderLoadedActivities();
    std::vector<std::pair<int, int>> m_loaded_activities;  // number, order position (-1: at the end)
    bool RenumberActivityKey(std::string& own);
    int AreaBeforeAreaRecord(bool bFile) const;
    void ReloadPredictionDict(std::string* note) const;
    std::string LeftOutNote() const;
    // What an older stream held that was left out: keys of old pages below the key grid; the key entries
    // ('I') and settings blocks ('U') of the oldest streams.
    int m_old_keys_off_grid = 0;
    bool m_old_entries_left_out = false;
    int KeepSharedAreaFiles();
};

void CMtiStorer::AddFile(const std::string& path, std::string bytes) {
    AddChangedFile(m_set, path, std::move(bytes));
}

void CMtiStorer::OpenArea(int userArea) {
    if (m_open_area == userArea) return;
    CloseArea();
    m_open_area = userArea;
    for (int area : USER_AREA_DB_AREAS)
        ClearArea(area);
    if (!bMerging())
        for (int area : USER_AREA_DB_AREAS)
            m_gathering.try_emplace(area, size_t(DB_MAX_MEM));
    if (bMerging()) {
        if (userArea == m_current) {
            for (const auto& [area, bytes] : m_live.areas)
                if (std::find(USER_AREA_DB_AREAS.begin(), USER_AREA_DB_AREAS.end(), area) !=
                    USER_AREA_DB_AREAS.end())
                    LoadAreaFileBytes(area, bytes, nullptr);
        } else {
            for (int area : USER_AREA_DB_AREAS)
                LoadAreaFile(area, userArea);
        }
    }
    char name[AREA_NAME_LEN + 1]{};
    if (userArea == m_current)
        std::memcpy(name, area_name, sizeof name);
    else
        ReadAreaName(userArea, name);
    m_open_name = name;
    BuildMaps();
}

// The records gathered for an area go into it at once; when they do not fit, the load has no room. Returns
// the bytes put in ("" when none were gathered).
std::string CMtiStorer::PutInGathered(int area) {
    const auto gathered = m_gathering.find(area);
    if (gathered == m_gathering.end()) return "";
    std::string bytes = gathered->second.Take();
    m_gathering.erase(gathered);
    if (GetAreaSize(area) != int(sizeof(MainLinkSTRUCT)) || LoadAreaFileBytes(area, bytes, nullptr) != 1) {
        m_no_room = true;
        return "";
    }
    return bytes;
}

void CMtiStorer::CloseArea() {
    if (m_open_area == 0) return;
    OrderLoadedActivities();
    if (m_source.bOldFormat()) {
        // The area complete in the image: old activities go in, and links by number become links by name.
        for (int area : USER_AREA_DB_AREAS)
            PutInGathered(area);
        if (!m_no_room) StoreOldActivities();
        if (!m_no_room && m_old_layout.bAny()) ConvertOldKeyLayout();
        if (!m_no_room) ConvertAllOldLinks();
    }
    for (int area : USER_AREA_DB_AREAS) {
        // An area put in whole from its gathered records has those bytes as its file.
        std::string bytes = PutInGathered(area);
        if (bytes.empty()) bytes = MakeAreaFileBytes(area);
        const std::string name = GetAreaFileName(area, m_open_area);
        if (m_read_user_area != 0) {
            if (m_open_area == m_read_user_area) m_area_files_read[area] = std::move(bytes);
            continue;
        }
        if (m_open_area != m_current) {
            AddFile(name, std::move(bytes));
            continue;
        }
        // The current user area's files are kept: the image takes them again once they are saved.
        std::string& kept = m_current_area_files[area];
        kept = std::move(bytes);
        AddChangedHeldFile(m_set, name, kept);
    }
    AddFile(MakeVocPath("AREA.X", m_open_area), m_open_name);
    m_written_areas.insert(m_open_area);
    m_open_area = 0;
}

// Merging: incoming pages and activities whose numbers are taken in the user area get free numbers. The
// whole stream is known, so every record of a page is renumbered, whichever comes first.
void CMtiStorer::BuildMaps() {
    if (!bMerging()) return;
    std::vector<bool> page_taken(MAX_NUMBER), act_taken(MAX_NUMBER);
    for (int n = 0; n < MAX_NUMBER; ++n) {
        const char page_key[3] = {char(PAGE_RECORD_KIND), char(n & 0x3F), char(n >> 6)};
        const char act_key[3] = {'H', char(n & 0x3F), char(n >> 6)};
        page_taken[size_t(n)] = n < FIRST_USER_PAGE || (FindDbSequence(PAGE_AREA, page_key, 3) & 2);
        act_taken[size_t(n)] = FindDbSequence(ACT_AREA, act_key, 3) & 2;
    }
    auto allocate = [](std::vector<bool>& taken, int from) {
        for (int n = from; n < MAX_NUMBER; ++n)
            if (!taken[size_t(n)]) {
                taken[size_t(n)] = true;
                return n;
            }
        return -1;
    };
    m_loaded_activities.clear();
    bool in_area = m_one_area != 0;
    for (const SItem& item : m_whole->items) {
        const SMtiRecord& r = item.record;
        if (r.letter == 'a' || r.letter == 'A') in_area = (m_one_area != 0) || r.number == m_open_area;
        if (in_area && m_whole->old_format && r.letter == 'N' && r.number == MTI_FILE_OLD_ACT_HEADER &&
            r.key.size() >= 2) {
            const int number = uint8_t(r.key[1]);
            m_act_map[size_t(number)] = act_taken[size_t(number)] ? allocate(act_taken, 1) : number;
            act_taken[size_t(number)] = true;
            continue;
        }
        if (!in_area || (r.letter != 'm' && r.letter != 'X') || r.key.size() != 4) continue;
        const auto* k = reinterpret_cast<const uint8_t*>(r.key.data());
        const int number = (k[2] & 0x3F) | (k[3] & 0x3F) << 6;
        if (k[0] == MTI_PAGE_PREFIX && k[1] == PAGE_RECORD_KIND && number >= FIRST_USER_PAGE) {
            int mapped = m_mode == MTI_MODE_PAGES ? MapByName(r.data, false) : NOT_BY_NAME;
            if (mapped == NOT_BY_NAME)
                mapped = page_taken[size_t(number)] ? allocate(page_taken, FIRST_USER_PAGE) : number;
            m_page_map[size_t(number)] = mapped;
            if (mapped >= 0) page_taken[size_t(mapped)] = true;
        } else if (k[0] == MTI_ACT_PREFIX && k[1] == 'H') {
            int mapped = m_mode == MTI_MODE_PAGES ? MapByName(r.data, true) : NOT_BY_NAME;
            if (mapped == NOT_BY_NAME) mapped = act_taken[size_t(number)] ? allocate(act_taken, 1) : number;
            m_act_map[size_t(number)] = mapped;
            if (mapped < 0) continue;
            act_taken[size_t(mapped)] = true;
            if (m_mode == MTI_MODE_PAGES) {
                const int position = GetActivityPosition(mapped);
                m_loaded_activities.emplace_back(mapped, position);
                if (position >= 0) DeleteActivity(mapped);
            }
        }
    }
}

// Loading pages and activities: an incoming page or activity whose name the user area has already is
// loaded in its place when the user agrees (its old records go), and dropped (-1) when not; NOT_BY_NAME
// when the name is new.
int CMtiStorer::MapByName(const std::string& data, bool bActivity) {
    SMtiDbRecord fields;
    if (!DecodeStructured(data, bActivity, &fields) || !fields.label[0]) return NOT_BY_NAME;
    const int existing = bActivity ? FindActivityByName(fields.label) : FindPageByName(fields.label);
    if (existing < (bActivity ? 0 : FIRST_USER_PAGE)) return NOT_BY_NAME;
    char question[MAX_MSGBOX_LEN];
    std::snprintf(question, sizeof question, TXT[TXT_ALREADY_EXISTS_REPLACE_IT], fields.label);
    if (DeviceMessageBox(MSGBOX_YES_NO, question) != MSGBOX_YES) return -1;
    if (!bActivity) DeletePageRecords(existing);
    return existing;
}

// Loaded activities take their old place in the activity order, new ones go to its end.
void CMtiStorer::OrderLoadedActivities() {
    for (const auto& [activity, position] : m_loaded_activities)
        InsertActivityInOrder(activity, position);
    m_loaded_activities.clear();
}

bool CMtiStorer::RenumberPageKey(std::string& own) {
    const auto first = uint8_t(own[0]);
    const size_t at = first >= 64 ? 1 : 0;
    if (own.size() < at + 2) return true;
    const int number = DecodeLinkNumber(own.data());
    if (number == 3) return true;
    const int mapped = m_page_map[size_t(number)];
    if (mapped < 0) return false;
    own[at] = char(mapped & 0x3F);
    own[at + 1] = char(mapped >> 6);
    return true;
}

bool CMtiStorer::RenumberActivityKey(std::string& own) {
    const size_t at = own[0] == 'H' ? 1 : 0;
    if (own.size() < at + 2 || (at == 0 && uint8_t(own[0]) > 63)) return true;
    const int number = (own[at] & 0x3F) | (own[at + 1] & 0x3F) << 6;
    const int mapped = m_act_map[size_t(number)];
    if (mapped < 0) return false;
    own[at] = char(mapped & 0x3F);
    own[at + 1] = char(mapped >> 6);
    return true;
}

// Stores one record: an existing key is replaced only with bReplace. 1 stored or kept, DB_NO_ROOM.
int CMtiStorer::StoreKeyed(int area, const std::string& key, SMtiDbRecord f, bool bStructured,
                           bool bReplace) {
    const int keyLen = int(key.size());
    // Only pronunciations have keys longer than an icon sequence.
    if (keyLen < 1 || keyLen > (area == DICT_AREA ? DB_MAX_KEY : DB_MAX_ICONS)) return 1;
    // The toolbox page's records go to the toolbox area, never into the page area's file (the next start
    // reads the toolbox from its own file again).
    const bool bToolbox = area == PAGE_AREA && keyLen >= 2 && DecodeLinkNumber(key.data()) == TOOLBOX_PAGE;
    const auto gathering = bToolbox ? m_gathering.end() : m_gathering.find(area);
    if (gathering != m_gathering.end()) {
        CSortedAreaBuilder& builder = gathering->second;
        if (builder.bAdd(key, f, bStructured, bStructured && area == ACT_AREA))
            return builder.AreaBytes() > size_t(area == IR_AREA ? IRDB_MAX_MEM : DB_MAX_MEM) ? DB_NO_ROOM : 1;
        PutInGathered(area);
        if (m_no_room) return DB_NO_ROOM;
        m_stored_singly.insert(area);
    }
    if (!bToolbox && m_stored_singly.count(area)) bReplace = true;
    if (FindDbSequence(area, key.data(), keyLen) & 2) {
        if (!bReplace) return 1;
        DeleteDbRecord(area, key.data(), keyLen);
    }
    const int result = bStructured
                           ? StoreDbRecord(area, key.data(), keyLen, f.message.data(), int(f.message.size()),
                                           f.icon_name, f.label, f.has_recording, f.colour, &f.font_def,
                                           area == ACT_AREA ? f.pred : nullptr, f.masked)
                           : StoreDbRecord(area, key.data(), keyLen, f.message.data(), int(f.message.size()),
                                           nullptr, nullptr, 0, DB_NO_COLOR, nullptr, nullptr, 0);
    return result == DB_NO_ROOM ? DB_NO_ROOM : 1;
}

int CMtiStorer::StoreDbItem(const SMtiRecord& record) {
    if (record.key.empty() || record.key.size() > size_t(DB_MAX_ICONS)) return 1;
    const auto first = uint8_t(record.key[0]);
    SMtiDbRecord fields;
    std::string own = record.key.substr(1);
    if (first == MTI_IR_PREFIX) {
        fields.message = record.data;
        m_ir_loaded = true;
        if (m_mode == MTI_MODE_IR_DEVICE) PutIntoLoadedIrDevice(own);
        return StoreKeyed(IR_AREA, own, std::move(fields), false,
                          m_mode == MTI_MODE_LOAD || m_mode == MTI_MODE_IR_DEVICE);
    }
    if (first == MTI_ACT_PREFIX || first == MTI_PAGE_PREFIX) {
        if (own.empty()) return 1;
        const bool act = first == MTI_ACT_PREFIX;
        const auto* ownBytes = reinterpret_cast<const uint8_t*>(own.data());
        const bool structured = act ? bIsStructuredActivityKey(ownBytes) : bIsStructuredPageKey(ownBytes);
        if (bMerging() && !(act ? RenumberActivityKey(own) : RenumberPageKey(own))) return 1;
        const int area = act ? ACT_AREA : PAGE_AREA;
        if (!structured) {
            fields.message = record.data;
            return StoreKeyed(area, own, std::move(fields), false, m_mode == MTI_MODE_LOAD);
        }
        if (!DecodeStructured(record.data, act, &fields)) return 0;
        if (fields.message.empty() && !fields.label[0] && !fields.icon_name[0] && !fields.has_recording)
            return 1;
        return StoreKeyed(area, own, std::move(fields), true, m_mode != MTI_MODE_LOAD);
    }
    if (!DecodeStructured(record.data, false, &fields)) return 0;
    return StoreKeyed(ORV_AREA, record.key, std::move(fields), true, m_mode == MTI_MODE_LOAD);
}

// Whether a file's bytes can be a settings-style text (KEYS.n, SETTINGS.n): lines of text, with no control
// byte besides TAB, CR, LF, NUL (a stray one ends its line) and the end-of-file mark 0x1A.
bool bIsSettingsText(const std::string& bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) {
        const auto byte = uint8_t(c);
        return byte >= 0x20 || byte == '\t' || byte == '\r' || byte == '\n' || byte == 0 || byte == 0x1A;
    });
}

int CMtiStorer::StoreFile(const SItem& item) {
    const SMtiRecord& r = item.record;
    const int userArea = m_open_area != 0 ? m_open_area : m_current;
    switch (r.number) {
        case MTI_FILE_SETTINGS:
            if (!bIsSettingsText(item.contents)) return 0;
            m_files.emplace_back(GetSettingsFileName(userArea), m_source.bOldFormat()
                                                                    ? ResetOldColourSettings(item.contents)
                                                                    : item.contents);
            break;
        case MTI_FILE_KEYS:
            if (!bIsSettingsText(item.contents)) return 0;
            m_files.emplace_back(GetKeysFileName(userArea), item.contents);
            break;
        case MTI_FILE_NOTEBOOK: {
            const std::string name = CutAtNul(r.data);
            const std::string path = BuildNotebookPath(name.c_str(), userArea);
            if (m_mode != MTI_MODE_LOAD && plat::FileExists(path)) break;
            m_files.emplace_back(path, item.contents);
            if (r.key.size() == 2 && r.key[1] != 0) m_read_only_notebooks.push_back(path);
            break;
        }
        case MTI_FILE_RECORDING: {
            uint8_t codes[5];
            std::memcpy(codes, r.codes, sizeof codes);
            if (bMerging() && (r.recording_kind == 'A' || r.recording_kind == 'P') && r.code_count >= 2) {
                const int number = (codes[0] & 0x3F) | (codes[1] & 0x3F) << 6;
                const int mapped = (r.recording_kind == 'A' ? m_act_map : m_page_map)[size_t(number)];
                if (mapped < 0) break;
                codes[0] = uint8_t(mapped & 0x3F);
                codes[1] = uint8_t(mapped >> 6);
            }
            m_files.emplace_back(MtiRecordingPath(userArea, r.recording_kind, codes, r.code_count),
                                 item.contents);
            break;
        }
        case MTI_FILE_WP_DICT:
            m_prediction_files = true;
            m_files.emplace_back("VOC\\WP_DICT", item.contents);
            break;
        case MTI_FILE_WP_REC:
            if (item.contents.size() != size_t(TOTAL_RECENCY_LIST_SIZE)) return 0;
            m_files.emplace_back("VOC\\WP_REC", item.contents);
            break;
        case MTI_FILE_ICON:
        case MTI_FILE_SCENE:
            m_pictures.Add(item, m_files, m_source.bOldFormat());
            break;
        case MTI_FILE_OLD_PAGE:
            if (m_source.bOldFormat()) return StoreOldPageFile(item);
            break;
        case MTI_FILE_OLD_ACT_HEADER:
            if (m_source.bOldFormat()) return TakeOldActivityHeader(item);
            break;
        case MTI_FILE_OLD_FRAME:
            if (m_source.bOldFormat()) return TakeOldFrameFile(item);
            break;
        default:
            break;
    }
    return 1;
}

// An old page file: the page record under the page's name, then its keys. 1 stored or skipped, 0 bad,
// DB_NO_ROOM.
int CMtiStorer::StoreOldPageFile(const SItem& item) {
    const int number = item.record.block;
    if (number < 1 || number >= MAX_NUMBER || number == TOOLBOX_PAGE) return 1;
    const int page = m_page_map[size_t(number)];
    m_old_activity_open = false;
    if (page < 0) return 1;
    SOldPage old;
    if (!ConvertOldPageFile(item.contents, m_source.Version(), &old)) return 0;
    m_old_keys_off_grid += old.keys_off_grid;
    SMtiDbRecord record;
    record.message = std::string(1, char(old.locations));
    const std::string name = CutAtNul(item.record.key).substr(0, PAGE_NAME_LEN);
    std::memcpy(record.label, name.data(), name.size());
    const std::string page_bytes{char(page & 0x3F), char(page >> 6)};
    int result = StoreKeyed(PAGE_AREA, char(PAGE_RECORD_KIND) + page_bytes, std::move(record), true,
                            m_mode == MTI_MODE_LOAD);
    for (SOldPageKey& key : old.keys) {
        if (result != 1) break;
        result =
            StoreKeyed(PAGE_AREA, page_bytes + key.key, std::move(key.fields), true, m_mode == MTI_MODE_LOAD);
    }
    return result;
}

// An old activity header: the activity is made when its area is complete, under the number it maps to
// (none when the user area has no room for another activity). 1 taken or skipped, 0 bad.
int CMtiStorer::TakeOldActivityHeader(const SItem& item) {
    SOldActivityLoad load;
    if (!ConvertOldActivityHeader(item.record.key, &load.header)) return 0;
    const int number = m_act_map[size_t(load.header.number)];
    m_old_activity_open = number >= 1 && number < MAX_ACTIVITIES;
    if (!m_old_activity_open) return 1;
    load.header.number = number;
    m_old_activities.push_back(std::move(load));
    return 1;
}

// An old frame file: the keys of one frame of the last activity header. 1 taken or skipped, 0 bad.
int CMtiStorer::TakeOldFrameFile(const SItem& item) {
    const int frame = item.record.block;
    if (!m_old_activity_open || frame < 0 || frame >= MAX_FRAMES) return 1;
    std::vector<SOldFrameKey> keys;
    if (!ConvertOldFrameFile(item.contents, m_source.Version(), &keys)) return 0;
    SOldActivityLoad& activity = m_old_activities.back();
    activity.frames = std::max(activity.frames, frame + 1);
    for (SOldFrameKey& key : keys)
        activity.keys.emplace_back(frame, std::move(key));
    return 1;
}

// The activities of an older stream go in at the end of the activity order, with their frames and keys.
void CMtiStorer::StoreOldActivities() {
    for (const SOldActivityLoad& activity : m_old_activities) {
        const SOldActivity& h = activity.header;
        if (CreateActivityHeader(h.icon.c_str(), h.name.c_str(), h.prompt.c_str(), h.type, h.flag, h.number,
                                 DB_NO_COLOR, -1) != DB_OK ||
            WriteActivityHeader(h.number, h.type, h.flag, activity.frames, h.icon.c_str(), h.name.c_str(),
                                h.prompt.c_str(), DB_NO_COLOR) != DB_OK) {
            m_no_room = true;
            return;
        }
        for (const auto& [frame, key] : activity.keys) {
            const SMtiDbRecord& f = key.fields;
            if (WriteActivityKey(h.number, frame, key.key, f.message.data(), int(f.message.size()),
                                 f.icon_name, f.label, f.has_recording, f.colour, 0, nullptr, 0) != DB_OK) {
                m_no_room = true;
                return;
            }
        }
    }
    m_old_activities.clear();
    m_old_activity_open = false;
}

// Links by number in the messages of the area's sequences, activity keys (and the activity row's tool
// keys) and page keys become links by name, once every page and activity of the area is in.
void CMtiStorer::ConvertAllOldLinks() {
    std::vector<std::pair<int, int>> firsts;  // area, first key byte
    for (int first = 0; first <= 143; ++first)
        firsts.emplace_back(ORV_AREA, first);
    for (int first = 0; first <= 64; ++first)
        firsts.emplace_back(ACT_AREA, first);
    firsts.emplace_back(ACT_AREA, ACT_TOOL_KIND);
    for (int first = 0; first <= 63; ++first)
        firsts.emplace_back(PAGE_AREA, first);
    const OldLinkNames names = [this](int n, bool bActivity) { return OldLinkName(n, bActivity); };
    for (const auto& [area, first] : firsts) {
        for (const std::string& key : FindDbKeysWithPrefix(area, std::string(1, char(first)))) {
            SDbRecordCopy record;
            if (!FetchDbRecordCopy(area, key.data(), int(key.size()), &record) ||
                !ConvertOldLinks(record.message, names))
                continue;
            if (StoreDbRecordCopy(area, key.data(), int(key.size()), record) != DB_OK) {
                m_no_room = true;
                return;
            }
        }
    }
}

// The key layout of an older stream becomes the open user area's key file; the spelled-word records its keys
// took leave the spell area.
void CMtiStorer::ConvertOldKeyLayout() {
    const OldSpelledWord spelled = [](int location) -> std::optional<std::string> {
        const char key[1] = {char(location)};
        SDbRecordCopy record;
        if (!FetchDbRecordCopy(SPELL_AREA, key, 1, &record)) return std::nullopt;
        return record.message;
    };
    const OldLinkNames names = [this](int n, bool bActivity) { return OldLinkName(n, bActivity); };
    std::vector<int> taken;
    const std::vector<KeyRecord> keys =
        ConvertOldKeys(m_old_layout, OpenAreaLayout(), spelled, names, &taken);
    for (int location : taken) {
        const char key[1] = {char(location)};
        DeleteDbRecord(SPELL_AREA, key, 1);
    }
    const std::string path = GetKeysFileName(m_open_area);
    std::erase_if(m_files, [&](const auto& file) { return file.first == path; });
    m_files.emplace_back(path, MakeKeysFileText(keys.data(), OpenAreaLayout()));
    m_old_layout = COldKeyLayout{};
}

// The key layout (Locations) of the open user area: from the settings file the stream brought for it, else
// the settings it has.
int CMtiStorer::OpenAreaLayout() const {
    const std::string path = GetSettingsFileName(m_open_area);
    const auto brought =
        std::find_if(m_files.begin(), m_files.end(), [&](const auto& file) { return file.first == path; });
    if (brought == m_files.end() && m_open_area == m_current) return status.Locations;
    std::string text;
    if (brought != m_files.end())
        text = brought->second;
    else
        ReadSettingsText(path.c_str(), text, nullptr);
    constexpr const char* SECTION = "[Settings]";
    CSettings::CLocations locations;
    locations.SetDefault();
    const size_t section = text.find(SECTION);
    if (section != std::string::npos) locations.Read(text.c_str() + section + std::strlen(SECTION));
    return locations;
}

// The name an old link by number now goes by: the page or activity of the stream that had that number.
std::string CMtiStorer::OldLinkName(int number, bool bActivity) const {
    const int mapped = (bActivity ? m_act_map : m_page_map)[size_t(number)];
    if (mapped < 0) return "";
    char name[DB_LABEL_LEN + 1]{};
    if (bActivity)
        return ReadActivityHeader(mapped, nullptr, nullptr, nullptr, nullptr, name, nullptr, nullptr) ? name
                                                                                                      : "";
    int locations = 0;
    return ReadPageRecord(mapped, &locations, name, nullptr) ? name : "";
}

// The user area that what comes before the stream's first area record belongs to: the one being loaded
// into, else the current one; a file in a stream older than version 310 belongs to user area 1.
int CMtiStorer::AreaBeforeAreaRecord(bool bFile) const {
    constexpr int FIRST_VERSION_WITH_AREA_FILES = 310;
    if (m_one_area != 0) return m_one_area;
    return bFile && m_source.Version() < FIRST_VERSION_WITH_AREA_FILES ? 1 : m_current;
}

int CMtiStorer::StoreRecord(const SMtiRecord& record) {
    switch (record.letter) {
        case 'a':
        case 'A': {
            OpenArea(m_one_area != 0 ? m_one_area : record.number);
            const std::string name = CutAtNul(record.data);
            if (!name.empty()) m_open_name = name.substr(0, AREA_NAME_LEN);
            return 1;
        }
        case 'P':
        case 'd':
        case 'D': {
            if (m_open_area == 0) OpenArea(AreaBeforeAreaRecord(false));
            SMtiDbRecord fields;
            fields.message = record.data;
            std::string key = record.key;
            if (m_source.bOldFormat()) {
                ConvertOldText(fields.message);
                if (record.letter == 'P' && key[0] == '0' && fields.message.size() == 1) {
                    const auto b = uint8_t(fields.message[0]);
                    fields.message = {char((b & 0x3F) + 1), char((b >> 6) + 1)};
                }
            }
            return StoreKeyed(record.letter == 'P' ? SPELL_AREA : DICT_AREA, key, std::move(fields), false,
                              m_mode == MTI_MODE_LOAD);
        }
        case 'm':
        case 'X':
            if (m_open_area == 0) OpenArea(AreaBeforeAreaRecord(false));
            return StoreDbItem(record);
        case 'I':
        case 'U':
            m_old_entries_left_out = true;
            return 1;
        case 'K':
            if (!m_source.bOldFormat() || m_mode != MTI_MODE_LOAD) return 1;
            if (m_open_area == 0) OpenArea(AreaBeforeAreaRecord(false));
            return m_old_layout.bTakePiece(record.data) ? 1 : 0;
        default:
            return 1;
    }
}

// The prediction dictionary follows the files now in place: the image's own when it carried one; a whole
// device loaded without one starts from the built-in dictionary. Otherwise the dictionary in memory, with the
// words learned since its last save, stays as it is.
void CMtiStorer::ReloadPredictionDict(std::string* note) const {
    if (m_prediction_files)
        LoadPredictionDict(nullptr, note);
    else if (m_mode == MTI_MODE_LOAD)
        LoadDefaultPredictionDict();
}

// The parts of an older stream that were left out, for the message after the load ("" when none).
std::string CMtiStorer::LeftOutNote() const {
    std::string note;
    if (m_old_entries_left_out)
        note +=
            "The key entries and settings blocks of this older memory image were left out: the user areas "
            "keep their own settings.";
    if (m_old_keys_off_grid > 0)
        note += std::string(note.empty() ? "" : "\n") + std::to_string(m_old_keys_off_grid) +
                " key(s) of its pages lay outside the key grid and were left out.";
    return note;
}

// Only reading: the shared areas as the stream left them (the infrared area when it brought infrared codes)
// join the area files read, and the image gets its areas back.
int CMtiStorer::KeepSharedAreaFiles() {
    m_area_files_read[DICT_AREA] = MakeAreaFileBytes(DICT_AREA);
    if (m_ir_loaded) m_area_files_read[IR_AREA] = MakeAreaFileBytes(IR_AREA);
    RestoreAreaSnapshot(m_live);
    LoadPageNames();
    return 1;
}

int CMtiStorer::Store(int* textId, std::string* note) {
    m_live = TakeAreaSnapshot({ORV_AREA, SPELL_AREA, DICT_AREA, IR_AREA, PAGE_AREA, ACT_AREA});
    const SAreaSnapshot toolbox = TakeAreaSnapshot({TOOLS_AREA});
    const bool whole_device = m_one_area == 0;
    if (whole_device && m_mode == MTI_MODE_LOAD) {
        ClearArea(DICT_AREA);
        ClearArea(IR_AREA);
        m_gathering.try_emplace(DICT_AREA, size_t(DB_MAX_MEM));
        m_gathering.try_emplace(IR_AREA, size_t(IRDB_MAX_MEM));
    }
    auto refuse = [&](int text) {
        RestoreAreaSnapshot(m_live);
        RestoreAreaSnapshot(toolbox);
        LoadPageNames();
        *textId = text;
        return 0;
    };
    // A stream that is refused when read further is told as refused rather than as not stored.
    auto fail = [&](int text) {
        const int rest = ReadToEnd(m_source);
        return refuse(rest == END_OF_TX ? text : MessageForResult(rest));
    };
    bool any_item = false;
    for (;;) {
        SItem* next = nullptr;
        const int given = m_source.Next(&next);
        if (given == END_OF_TX) break;
        if (given != 1) return refuse(MessageForResult(given));
        any_item = true;
        const SItem& item = *next;
        if (item.record.letter == 'N') {
            if (m_open_area == 0) OpenArea(AreaBeforeAreaRecord(true));
            const int stored = StoreFile(item);
            if (stored == DB_NO_ROOM || m_no_room) return fail(TXT_NOT_ENOUGH_MEMORY_TO_FINISH);
            if (stored == 0) return fail(TXT_NOT_A_VALID_MTI);
            continue;
        }
        const int result = StoreRecord(item.record);
        if (result == DB_NO_ROOM || m_no_room) return fail(TXT_NOT_ENOUGH_MEMORY_TO_FINISH);
        if (result == 0) return fail(TXT_NOT_A_VALID_MTI);
    }
    // An image of its header alone holds nothing to load: taken whole, it would empty every user area.
    if (!any_item) return refuse(TXT_NOT_A_VALID_MTI);
    CloseArea();
    PutInGathered(DICT_AREA);
    PutInGathered(IR_AREA);
    if (m_no_room) return fail(TXT_NOT_ENOUGH_MEMORY_TO_FINISH);
    if (m_read_user_area != 0) {
        RestoreAreaSnapshot(toolbox);
        return KeepSharedAreaFiles();
    }
    if (whole_device && m_mode == MTI_MODE_LOAD) {
        for (int userArea = 1; userArea <= NUM_USER_AREAS; ++userArea) {
            if (m_written_areas.count(userArea)) continue;
            for (int area : USER_AREA_DB_AREAS)
                ClearArea(area);
            m_open_area = userArea;
            m_open_name = "Area " + std::to_string(userArea);
            CloseArea();
        }
        if (m_no_room) return fail(TXT_NOT_ENOUGH_MEMORY_TO_FINISH);
        if (!m_ir_loaded) LoadDefaultIrArea();
    }
    AddFile(GetAreaFileName(DICT_AREA, m_current), MakeAreaFileBytes(DICT_AREA));
    AddFile(GetAreaFileName(IR_AREA, m_current), MakeAreaFileBytes(IR_AREA));
    m_pictures.Finish(m_files);
    if (!CommitLoadedFiles(m_files, m_set)) return fail(TXT_A_DISK_ERROR_HAS);
    for (const std::string& path : m_read_only_notebooks)
        plat::SetFileAttributes(path, plat::FILE_ATTR_READONLY);

    // The image keeps the new shared areas and takes the current user area as now saved (from the bytes
    // just written), or gets its old user areas back.
    const bool current_written = m_written_areas.count(m_current) != 0;
    if (current_written) {
        for (int area : USER_AREA_DB_AREAS)
            ClearArea(area);
    } else {
        const SAreaSnapshot shared = TakeAreaSnapshot({DICT_AREA, IR_AREA});
        RestoreAreaSnapshot(m_live);
        RestoreAreaSnapshot(shared);
    }
    *GetAreaDirtyFlag(DICT_AREA) = 0;
    *GetAreaDirtyFlag(IR_AREA) = 0;
    if (current_written) {
        LoadUserAreaFiles(nullptr, 0, &m_current_area_files);
        LoadPageNames();
    }
    // The user's word lists are files of this PC, not part of the image: a load never touches them.
    *textId = TXT_MEMORY_TRANSFER_COMPLETE;
    if (whole_device) ReloadPredictionDict(note);
    const std::string left_out = LeftOutNote();
    if (!left_out.empty()) *note += (note->empty() ? "" : "\n") + left_out;
    return 1;
}

// "Load Icons from MTI File": the imported icons and scene pictures of a stream, nothing else.
int StorePicturesOnly(const SStream& stream, int* textId) {
    CMtiPictures pictures;
    SFileList files;
    for (const SItem& item : stream.items)
        if (item.record.letter == 'N' &&
            (item.record.number == MTI_FILE_ICON || item.record.number == MTI_FILE_SCENE))
            pictures.Add(item, files, stream.old_format);
    pictures.Finish(files);
    CSaveSet set;
    *textId = CommitLoadedFiles(files, set) ? TXT_MEMORY_TRANSFER_COMPLETE : TXT_A_DISK_ERROR_HAS;
    return *textId == TXT_MEMORY_TRANSFER_COMPLETE ? 1 : 0;
}

// bCautionOlder: an image older than version 350 shows the caution when its header is read.
int LoadFromChannel(CMtiChannel& channel, int mode, int oneArea, bool bCautionOlder, std::string* message) {
    // A peer that cancelled is not answered; any other failure is ("?").
    auto refuse = [&channel, message](int text) {
        if (text != NO_MESSAGE) EndLinkTransfer(channel, false);
        if (message) *message = text == NO_MESSAGE ? "" : TXT[text];
        return 0;
    };
    const auto* file = dynamic_cast<const CMtiFileChannel*>(&channel);
    if (file != nullptr && !bLooksLikeMtiText(file->Bytes())) return refuse(TXT_NOT_A_VALID_MTI);
    doing_mti = 1;
    int text = TXT_MEMORY_TRANSFER_COMPLETE;
    std::string note;
    int stored = 0;
    if (mode == MTI_MODE_LOAD) {
        // Stored as it is read: a refusal found later puts the image back as it was before any file changed.
        CStreamItems items(channel, mode, oneArea, bCautionOlder);
        stored = CMtiStorer(mode, oneArea, items, nullptr).Store(&text, &note);
    } else {
        SStream stream;
        const int read = ReadStream(channel, mode, oneArea, bCautionOlder, &stream);
        if (read <= 0) {
            doing_mti = 0;
            return refuse(MessageForResult(read));
        }
        CHeldItems items(stream);
        stored = mode == MTI_MODE_ICONS ? StorePicturesOnly(stream, &text)
                                        : CMtiStorer(mode, oneArea, items, &stream).Store(&text, &note);
    }
    doing_mti = 0;
    if (!stored) return refuse(text);
    if (message) *message = note.empty() ? std::string(TXT[text]) : std::string(TXT[text]) + "\n" + note;
    return stored;
}

}  // namespace

int LoadMtiFromChannel(CMtiChannel& channel, int mode, int oneArea, std::string* message) {
    return LoadFromChannel(channel, mode, oneArea, false, message);
}

int ReadUserAreaOfImageFile(const std::string& hostPath, int userArea, std::map<int, std::string>* areaFiles,
                            std::string* message) {
    const plat::FileHandle file = OpenMtiFile(hostPath, MAX_MTI_FILE_BYTES);
    if (file == plat::INVALID_FILE) {
        *message = plat::GetLastFileError();
        return 0;
    }
    CMtiFileChannel channel(file, CMtiFileChannel::EUse::READ);
    int text = TXT_NOT_A_VALID_MTI;
    std::string note;
    CStreamItems items(channel, MTI_MODE_LOAD, 0, false);
    CMtiStorer storer(MTI_MODE_LOAD, 0, items, nullptr);
    storer.OnlyRead(userArea);
    doing_mti = 1;
    const int read = bLooksLikeMtiText(channel.Bytes()) && storer.Store(&text, &note);
    doing_mti = 0;
    plat::CloseFile(file);
    if (!read) {
        *message = text == NO_MESSAGE ? "" : TXT[text];
        return 0;
    }
    if (items.AreaCount() != NUM_USER_AREAS || !storer.AreaFilesRead().count(ORV_AREA)) {
        *message = "it is not a memory image of the entire device";
        return 0;
    }
    *areaFiles = storer.AreaFilesRead();
    return 1;
}

namespace {

std::string ErrorOpeningText(const std::string& hostPath) {
    char text[512];
    std::snprintf(text, sizeof text, TXT[TXT_ERROR_OPENING_FILE], hostPath.c_str());
    return text;
}

}  // namespace

int LoadMtiBytes(std::string bytes, int mode, int oneArea, std::string* message) {
    CMtiFileChannel channel(std::move(bytes));
    return LoadMtiFromChannel(channel, mode, oneArea, message);
}

int LoadMtiFromHostFile(const std::string& hostPath, int mode, int oneArea, std::string* message) {
    const plat::FileHandle file = OpenMtiFile(hostPath, MAX_MTI_FILE_BYTES);
    if (file == plat::INVALID_FILE) {
        if (message) *message = ErrorOpeningText(hostPath);
        return 0;
    }
    CMtiFileChannel channel(file, CMtiFileChannel::EUse::READ);
    const int loaded = LoadMtiFromChannel(channel, mode, oneArea, message);
    plat::CloseFile(file);
    return loaded;
}

namespace {

// Before the entire device is replaced the user agrees, and the vocabulary that goes is kept as a memory
// image in the data folder ("Backups\Device before loading <time>.mti"), from which it can be loaded back.
// False when the user declined or the image could not be written (then nothing is loaded).
bool bKeepDeviceBeforeLoad() {
    char stamp[32] = "";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H-%M-%S", &local);
    const std::string name = std::string("Device before loading ") + stamp + ".mti";
    char question[MAX_MSGBOX_LEN + 1];
    std::snprintf(
        question, sizeof question,
        "Loading the entire device replaces the vocabulary of every user area.\nThe vocabulary now on "
        "the device is kept in the folder Backups as\n\"%s\".\nDo you want to load?",
        name.c_str());
    if (DeviceMessageBox(MSGBOX_YES_NO, question) != MSGBOX_YES) return false;
    int error = 0;
    if (plat::CreateFolder("Backups") &&
        SaveMtiToHostFile(plat::GetDataFolder() + "/Backups/" + name, 0, &error) == 1)
        return true;
    DeviceMessageBox(MSGBOX_OK, "The vocabulary now on the device could not be kept, so nothing was loaded.");
    return false;
}

}  // namespace

namespace {

// The memory image to load: the PC open dialog, or the device's file browser with the prompt of the load.
// Both start in the recent "MTI" folder and remember the folder chosen. false when cancelled.
bool ChooseMtiFileToLoad(int mode, std::string* path) {
    if (!WindowsFilePickerWanted()) {
        const int prompt = mode == MTI_MODE_ICONS   ? TXT_SELECT_THE_FILE_ON
                           : mode == MTI_MODE_PAGES ? TXT_SELECT_THE_PAGE_MTI
                                                    : TXT_SELECT_THE_MTI_FILE;
        MenuStateSaver menu_state;  // the menu the choice was made from comes back whole
        menu_state.Save(1);
        char chosen[MAX_BROWSE_PATH + 1];
        const bool bChosen = BrowseForDeviceFile(chosen, "*.mti", prompt) == 1;
        menu_state.RestoreAndRedraw();
        *path = bChosen ? chosen : "";
        return bChosen;
    }
    std::vector<std::string> paths;
    const plat::SOpenFilesRequest request{TXT[TXT_SELECT_AN_MTI_FILE],
                                          {{TXT[TXT_MTI_FILES], "*.mti"}, {"All Files", "*.*"}},
                                          GetRecentFolder(RECENT_FOLDER_MTI)};
    if (!plat::AskOpenFileNames(request, &paths) || paths.empty()) return false;
    *path = paths.front();  // one image is loaded at a time
    SetRecentFolder(RECENT_FOLDER_MTI, path->substr(0, path->find_last_of('/')));
    return true;
}

// Loads the image the peer sends over the link.
int LoadOverLink(int mode, int oneArea, std::string* message) {
    CMtiLinkChannel link(mti_link_kind);
    CMtiProgress progress;
    return LoadFromChannel(link, mode, oneArea, true, message);
}

// Loads the chosen file.
int LoadChosenFile(const std::string& path, int mode, int oneArea, std::string* message) {
    const plat::FileHandle file = OpenMtiFile(path, MAX_MTI_FILE_BYTES);
    if (file == plat::INVALID_FILE) {
        *message = ErrorOpeningText(plat::Utf8ToCp1252(path));
        return 0;
    }
    CMtiFileChannel channel(file, CMtiFileChannel::EUse::READ);
    CMtiProgress progress;
    const int loaded = LoadFromChannel(channel, mode, oneArea, true, message);
    plat::CloseFile(file);
    return loaded;
}

}  // namespace

int LoadMtiFile(int mode, int oneArea) {
    const bool by_link = bTransferByLink();
    std::string path;
    if (!by_link && !ChooseMtiFileToLoad(mode, &path)) return 0;
    if (mode == MTI_MODE_LOAD && oneArea == 0 && !bKeepDeviceBeforeLoad()) return 0;
    SaveNotebook(1);
    CloseNotebook();
    std::string message;
    const int loaded =
        by_link ? LoadOverLink(mode, oneArea, &message) : LoadChosenFile(path, mode, oneArea, &message);
    if (!loaded && message.empty()) return 0;  // the peer cancelled: the load ends silently
    if (!loaded) MtiErrorBeeps(2);
    DeviceMessageBox(MSGBOX_OK, message.c_str());
    return loaded;
}

namespace {

// The toolbox is one page of tools: a few kilobytes. A larger file is not a toolbox and is not read whole.
constexpr uint64_t MAX_TOOLBOX_FILE_BYTES = 4u << 20;

struct SToolboxRecord {
    std::string key;
    bool structured;
    SMtiDbRecord fields;
};

// Reads and decodes the toolbox stream whole; "" when it could, else what is wrong with it.
std::string ReadToolboxRecords(const char* name, std::vector<SToolboxRecord>* records) {
    records->clear();
    std::string bytes;
    if (!plat::ReadWholeFile(name, bytes, MAX_TOOLBOX_FILE_BYTES)) return plat::GetLastFileError();
    CMtiFileChannel channel(bytes);
    SStream stream;
    if (ReadStream(channel, MTI_MODE_LOAD, 0, false, &stream) != 1) return "it is not a toolbox stream";
    for (const SItem& item : stream.items) {
        const SMtiRecord& record = item.record;
        if ((record.letter != 'm' && record.letter != 'X') || record.key.size() < 3) continue;
        if (uint8_t(record.key[0]) != MTI_PAGE_PREFIX) continue;
        std::string own = record.key.substr(1);
        const size_t at = uint8_t(own[0]) > 63 ? 1 : 0;
        if (own.size() < at + 2) continue;
        own[at] = TOOLBOX_PAGE;
        own[at + 1] = 0;
        SToolboxRecord entry{own, bIsStructuredPageKey(reinterpret_cast<const uint8_t*>(own.data())), {}};
        if (!entry.structured) entry.fields.message = record.data;
        if (entry.structured && !DecodeStructured(record.data, false, &entry.fields))
            return "a key of the toolbox is damaged";
        records->push_back(std::move(entry));
    }
    return "";
}

// The toolbox records into the emptied tools area; "" or what kept them out (the area is left empty).
std::string StoreToolboxRecords(const std::vector<SToolboxRecord>& records) {
    ClearArea(TOOLS_AREA);
    for (const SToolboxRecord& r : records) {
        const SMtiDbRecord& f = r.fields;
        const int stored =
            r.structured
                ? StoreDbRecord(PAGE_AREA, r.key.data(), int(r.key.size()), f.message.data(),
                                int(f.message.size()), f.icon_name, f.label, f.has_recording, f.colour,
                                &f.font_def, nullptr, f.masked)
                : StoreDbRecord(PAGE_AREA, r.key.data(), int(r.key.size()), f.message.data(),
                                int(f.message.size()), nullptr, nullptr, 0, DB_NO_COLOR, nullptr, nullptr, 0);
        if (stored == DB_OK) continue;
        ClearArea(TOOLS_AREA);
        return stored == DB_NO_ROOM ? "its keys do not fit in the toolbox" : "a key of it cannot be stored";
    }
    return "";
}

}  // namespace

// The toolbox stream: every page record becomes a record of page 3, in the tools area. The stream is read
// and decoded whole before the tools area is cleared. The toolbox came with the program: one that cannot be
// read or stored is kept aside and a fresh copy read, and the user hears of it.
void LoadToolbox() {
    if (!ZEPH_ASSERT(!doing_mti)) return;
    const char* name = global_settings.SimpleMode ? "Voc\\Default\\Simple.mti" : "Voc\\Default\\Toolbox.mti";
    std::vector<SToolboxRecord> records;
    std::string problem = ReadToolboxRecords(name, &records);
    if (problem.empty()) problem = StoreToolboxRecords(records);
    if (problem.empty()) return;
    std::string message;
    const bool restored = plat::RestoreBuiltInFile(name, problem, &message);
    plat::ShowMessageBox(message, "Toolbox", plat::MB_OK | plat::MB_ICONEXCLAMATION);
    if (restored && ReadToolboxRecords(name, &records).empty()) StoreToolboxRecords(records);
}

int LoadMap(const char* path, int bAllAreas) {
    ProgressPopup busy(TXT_PLEASE_WAIT, 0, PROGRESS_PLAIN, nullptr);  // "Please Wait..."
    if (!ZEPH_ASSERT(!doing_mti)) return 0;
    std::string bytes;
    if (!plat::ReadWholeFile(path, bytes, MAX_MTI_FILE_BYTES)) {
        TellMapNotLoaded(path, plat::GetLastFileError());
        return 0;
    }
    std::string message;
    const int loaded =
        LoadMtiBytes(std::move(bytes), MTI_MODE_LOAD, bAllAreas ? 0 : int(global_settings.Area), &message);
    if (loaded != 1) {
        TellMapNotLoaded(path, message.empty() ? "it is not a memory image" : message);
        return 0;
    }
    if (!bAllAreas) LoadUserArea(global_settings.Area, 1, 0);
    return 1;
}
