// Activity records in the activity area, their order, numbering, choice and picture prediction.
#include "screen/activity.h"

#include <strings.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/Settings.h"
#include "base/buffer.h"
#include "base/crt.h"
#include "base/fncodes.h"
#include "base/function_table.h"
#include "base/io.h"
#include "base/msgtext.h"
#include "platform/msgbox.h"
#include "runtime/globals.h"
#include "screen/activityrow.h"
#include "screen/keytable.h"
#include "screen/store.h"
#include "speech/Digspch.h"
#include "vocab/dbase.h"

// Keeps the activities of the activity row as database records and reads them afresh for each
// lookup. Headers and keys are addressed by the activity number split into key bytes, while a
// separate order list decides the sequence on screen; creating and deleting an activity update
// both. RebuildActivityTable turns that list into the table the choice keys walk, so it has to run
// again after the order or a header's type changes. Choosing or setting an activity writes the
// shared status settings and clears act_row_drawn so that the row is drawn anew. Using a key
// raises its score and can move it toward the front.
int act_choice_table[MAX_ACTIVITIES + 1];
int act_first_choice = -1;
int temp_activity = -1;
int act_frame = 0;
int act_row_drawn = 0;

namespace {

constexpr uint8_t TYPE_BITS = 0x7F;
constexpr uint8_t FLAG_BIT = 0x80;
constexpr int TOP_SCORE = 254;
// Scaling turns the highest possible other score, 254, into 254 * 2 / 3 = 169, so a key restarted
// at 170 still ranks above the rest.
constexpr int RESET_SCORE = 170;
constexpr int ORDER_COLOUR = 0xFFFFFF;
constexpr int MAX_REPORTED_ACTIVITIES = 10;

// The number is split at six bits: 130 = 2 * 64 + 2 gives low byte 2 and high byte 2.
// StoredActivityNumbers joins the bytes again, so the two have to change together.
void HeaderKey(int activity, char* key) {
    key[0] = char(ACT_HEADER_KIND);
    key[1] = char(activity & 0x3F);
    key[2] = char(activity >> 6);
}

// The first byte is at most 63, while the kind letters used as first bytes ('D' 68, 'H' 72, 'L'
// 76) lie above that, so the key of an activity key cannot collide with those records.
void KeyBytes(int activity, int frame, int key, char* out) {
    out[0] = char(activity & 0x3F);
    out[1] = char(activity >> 6);
    out[2] = char(frame);
    out[3] = char(key);
}

// The result of the assertion is passed on, so a caller can refuse a number outside 0 to 3999, as
// ReadActivityHeader does. Callers that ignore the result carry on with the number as given.
bool bValidActivity(int activity) {
    return ZEPH_ASSERT(activity >= 0 && activity < MAX_ACTIVITIES);
}

// The order list as numbers (empty when there is none; an odd last byte is ignored).
std::vector<int> ReadOrderList() {
    const char key = char(ACT_ORDER_KIND);
    char* data = nullptr;
    const int length = FetchDbRecord(ACT_AREA, &key, 1, &data, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr);
    std::vector<int> order;
    // A negative length from a missing record skips the loop. The low byte comes first, so the
    // bytes 2 and 1 give 2 + 256 = 258; the unsigned casts keep bytes above 127 from turning
    // negative.
    for (int i = 0; i + 1 < length; i += 2)
        order.push_back(uint8_t(data[i]) | uint8_t(data[i + 1]) << 8);
    if (data) FreeBuffer(&data);
    return order;
}

int WriteOrderList(const std::vector<int>& order) {
    const char key = char(ACT_ORDER_KIND);
    // The list is replaced whole. An empty order leaves no record behind, which ReadOrderList
    // gives back as an empty list.
    DeleteDbRecord(ACT_AREA, &key, 1);
    if (order.empty()) return DB_OK;
    std::string bytes;
    for (int activity : order) {
        bytes.push_back(char(activity & 0xFF));
        bytes.push_back(char(activity >> 8));
    }
    return StoreDbRecord(ACT_AREA, &key, 1, bytes.data(), int(bytes.size()), nullptr, nullptr, 0,
                         ORDER_COLOUR, nullptr, nullptr, 0);
}

// The stored header of the activity: 1 read, 0 missing, -1 damaged (reason in *reason when given).
int FetchHeader(int activity, SActivityHeader* out, const char** reason = nullptr) {
    char key[3];
    HeaderKey(activity, key);
    char* data = nullptr;
    // Icon, name and colour go straight into *out before the data is checked, so a result of -1
    // can leave them filled while the parsed fields keep their earlier values.
    const int length = FetchDbRecord(ACT_AREA, key, 3, &data, out->icon, out->name, nullptr, &out->colour,
                                     nullptr, nullptr, nullptr);
    if (length < 0) {
        if (data) FreeBuffer(&data);
        return 0;
    }
    const bool sound = ParseActivityHeader(reinterpret_cast<const uint8_t*>(data), length, out, reason);
    if (data) FreeBuffer(&data);
    return sound ? 1 : -1;
}

int StoreHeader(int activity, const SActivityHeader& header, int dataLength) {
    char key[3];
    HeaderKey(activity, key);
    // The zeroed buffer supplies the NUL after the prompt and the padding. dataLength must not
    // exceed its 35 bytes: CreateActivityHeader passes 2 bytes plus the prompt and its NUL, so
    // "Eat" takes 6, and WriteActivityHeader passes the full 35.
    uint8_t data[ACT_HEADER_BYTES] = {};
    data[0] = uint8_t((header.type & TYPE_BITS) | (header.flag ? FLAG_BIT : 0));
    data[1] = uint8_t(header.numFrames);
    std::memcpy(data + 2, header.prompt, strnlen(header.prompt, ACTPROMPTLEN));
    DeleteDbRecord(ACT_AREA, key, 3);
    return StoreDbRecord(ACT_AREA, key, 3, reinterpret_cast<const char*>(data), dataLength, header.icon,
                         header.name, 0, header.colour, nullptr, nullptr, 0);
}

bool bInChoiceMode() {
    return status.GetActivity == 1;
}

// The choice row starts again at the first order position, or at -1 for an empty order list, the
// value for which GetChoiceKeyActivity offers nothing.
void SetChoiceMode() {
    status.GetActivity.SetClamped(1);
    act_first_choice = NumberOfActivities() > 0 ? 0 : -1;
}

// Scores below 255: reaching the top halves every other key's lead (× 2/3) and restarts this one at 170.
void ScaleOtherScores(int activity, int frame, int key) {
    const int frames = NumberOfFrames(activity);
    for (int f = 0; f < frames; ++f) {
        for (int k = 0; k < KeysPerRow(); ++k) {
            if (f == frame && k == key) continue;
            uint8_t pred[2] = {};
            char* message = nullptr;
            const int length = ReadActivityKey(activity, f, k, &message, nullptr, nullptr, nullptr, nullptr,
                                               nullptr, pred, nullptr);
            if (message) FreeBuffer(&message);
            // A missing key, or one with neither score nor flags, has nothing to scale and is
            // spared the rewrite.
            if (length < 0 || (pred[0] == 0 && pred[1] == 0)) continue;
            // The product is computed as an int, so 254 * 2 = 508 does not wrap before the
            // division. pred[1] goes back unchanged, which keeps a locked key locked.
            pred[0] = uint8_t(pred[0] * 2 / 3);
            WriteActivityKeyPrediction(activity, f, k, pred);
        }
    }
}

struct SKeyPlace {
    int frame;
    int key;
};

// pred starts as zeros, so bytes the read does not fill count as no score and no flags.
uint8_t StoredScore(int activity, SKeyPlace place, uint8_t* flags) {
    uint8_t pred[2] = {};
    char* message = nullptr;
    ReadActivityKey(activity, place.frame, place.key, &message, nullptr, nullptr, nullptr, nullptr, nullptr,
                    pred, nullptr);
    if (message) FreeBuffer(&message);
    *flags = pred[1];
    return pred[0];
}

void SwapKeyRecords(int activity, SKeyPlace a, SKeyPlace b) {
    SwapActivityKeys(activity, a.frame, a.key, b.frame, b.key);
}

// Treats the rows as one long run of keys: with 9 keys a row, the place before row 1 key 0 is row
// 0 key 8. Before row 0 key 0 comes frame -1, which the caller tests to end its walk.
SKeyPlace PreviousPlace(SKeyPlace place) {
    if (place.key > 0) return {place.frame, place.key - 1};
    return {place.frame - 1, KeysPerRow() - 1};
}

// The numbers of every activity with a stored header, in key order.
std::vector<int> StoredActivityNumbers() {
    std::vector<int> numbers;
    const CDbPositionSaver saver;
    const char prefix = char(ACT_HEADER_KIND);
    char key[DB_MAX_KEY];
    int key_length = 0;
    // Only three-byte keys are whole header keys; {'H', 2, 2} gives 2 | 2 << 6 = 130. Numbers of
    // MAX_ACTIVITIES and above can appear in the list, so callers have to sort them out.
    if (FindFirstDbPrefixMatch(&prefix, 1, nullptr, ACT_AREA) > 0)
        while (FindNextDbPrefixMatch(&prefix, 1, key, &key_length) > 0)
            if (key_length == 3) numbers.push_back(uint8_t(key[1]) | uint8_t(key[2]) << 6);
    return numbers;
}

}  // namespace

void SwapActivityKeys(int activity, int frameA, int keyA, int frameB, int keyB) {
    char key_a[4], key_b[4];
    KeyBytes(activity, frameA, keyA, key_a);
    KeyBytes(activity, frameB, keyB, key_b);
    struct SRecord {
        char* message = nullptr;
        int length = -1;
        char icon[ACT_ICON_NAME_LEN + 1] = "";
        char label[ACT_NAME_LEN + 1] = "";
        int recording = 0, colour = 0xFFFFFF, font = 0, masked = 0;
        uint8_t pred[2] = {};
    } records[2];
    const char* keys[2] = {key_a, key_b};
    // Both records are read and deleted before either is written, because each one goes to the
    // place of the other.
    for (int i = 0; i < 2; ++i) {
        SRecord& r = records[i];
        r.length = FetchDbRecord(ACT_AREA, keys[i], 4, &r.message, r.icon, r.label, &r.recording, &r.colour,
                                 &r.font, r.pred, &r.masked);
        DeleteDbRecord(ACT_AREA, keys[i], 4);
    }
    for (int i = 0; i < 2; ++i) {
        // Place i receives record 1 - i. A record that was missing is not written, so that place
        // stays empty, but its message buffer is still released if there is one.
        SRecord& r = records[1 - i];
        if (r.length >= 0)
            StoreDbRecord(ACT_AREA, keys[i], 4, r.message, r.length, r.icon, r.label, r.recording, r.colour,
                          &r.font, r.pred, r.masked);
        if (r.message) FreeBuffer(&r.message);
    }
    // Recordings are kept apart from the records under the same four bytes, so they need an
    // exchange of their own as soon as one side has one.
    if (records[0].recording || records[1].recording) SwapStoredRecordings(key_a, key_b, 4, 'A');
}

void ActivityKeyBytes(int activity, int frame, int key, char* bytes) {
    KeyBytes(activity, frame, key, bytes);
}

void CopyActivityKeyRecording(int srcActivity, int srcFrame, int srcKey, int dstActivity, int dstFrame,
                              int dstKey) {
    char from[4], to[4];
    KeyBytes(srcActivity, srcFrame, srcKey, from);
    KeyBytes(dstActivity, dstFrame, dstKey, to);
    CopyRecording(from, 4, to, 4, 'A');
}

void DeleteActivityKeyRecording(int activity, int frame, int key) {
    char bytes[4];
    KeyBytes(activity, frame, key, bytes);
    DeleteRecording(bytes, 4, 'A');
}

// The result follows the layout set at the moment, so a stored key may lie beyond the visible row.
// Code that must reach every possible key, such as DeleteActivity, loops to MAX_KEYS_PER_FRAME
// instead.
int KeysPerRow() {
    if (status.Locations == 5) return 12;
    if (status.Locations == 7) return 10;
    return 9;
}

// Nothing is written to *out until the checks have passed, so a damaged header leaves it
// unchanged. The length test comes first because the row count is read from data[1]. *reason
// becomes null on success and a fixed text on failure.
bool ParseActivityHeader(const uint8_t* data, int length, SActivityHeader* out, const char** reason) {
    const char* why = nullptr;
    int prompt_length = 0;
    if (length < 2) {
        why = "the header is too short";
    } else if (data[1] < 1 || data[1] > MAX_FRAMES) {
        why = "the number of rows is not 1 to 16";
    } else {
        // The prompt ends at its NUL or with the record.
        prompt_length = int(strnlen(reinterpret_cast<const char*>(data + 2), size_t(length - 2)));
        // A prompt of exactly 32 characters passes, since the field has one more byte for the NUL.
        // A record of only 2 bytes passes too, with an empty prompt.
        if (prompt_length > ACTPROMPTLEN) why = "the prompt is longer than 32 characters";
    }
    if (reason) *reason = why;
    if (why) return false;
    out->type = data[0] & TYPE_BITS;
    out->flag = (data[0] & FLAG_BIT) ? 1 : 0;
    out->numFrames = data[1];
    std::memcpy(out->prompt, data + 2, size_t(prompt_length));
    out->prompt[prompt_length] = '\0';
    return true;
}

int ReadActivityHeader(int activity, int* type, int* flag, int* numFrames, char* icon, char* name,
                       char* prompt, int* colour) {
    SActivityHeader header;
    const bool found = bValidActivity(activity) && FetchHeader(activity, &header) == 1;
    // A damaged header may already have put its icon, name and colour into the struct, so it is
    // reset as a whole before anything is copied out.
    if (!found) header = SActivityHeader{};
    if (type) *type = header.type;
    if (flag) *flag = header.flag;
    if (numFrames) *numFrames = header.numFrames;
    // The caller's buffers need room for a full field and its NUL: 9 bytes for the icon, 33 each
    // for the name and the prompt.
    if (icon) std::strcpy(icon, header.icon);
    if (name) std::strcpy(name, header.name);
    if (prompt) std::strcpy(prompt, header.prompt);
    if (colour) {
        if (found) {
            *colour = header.colour;
        } else {
            *colour = int((uint32_t(*colour) & 0x7F000000u) | 0xFFFFFFu);
        }
    }
    return found ? 1 : 0;
}

// A missing or damaged activity has 0 frames. CheckCurrentActivity relies on this: row 0 is then
// not below the count, so it falls back to choice mode.
int NumberOfFrames(int activity) {
    int frames = 0;
    ReadActivityHeader(activity, nullptr, nullptr, &frames, nullptr, nullptr, nullptr, nullptr);
    return frames;
}

// Counts order entries, so hidden activities and entries whose header cannot be read are included.
int NumberOfActivities() {
    return int(ReadOrderList().size());
}

int GetActivityAtPosition(int position) {
    const std::vector<int> order = ReadOrderList();
    if (position < 0 || position >= int(order.size())) return -1;
    return order[size_t(position)];
}

// A position of -1 doubles as the answer that an activity may not be current: SetActivity and
// CheckCurrentActivity both test for it.
int GetActivityPosition(int activity) {
    const std::vector<int> order = ReadOrderList();
    const auto found = std::find(order.begin(), order.end(), activity);
    return found == order.end() ? -1 : int(found - order.begin());
}

// The name is emptied first, so a position outside the list yields an empty string. The range test
// keeps an odd number in the order list from setting off the assertion in ReadActivityHeader.
void GetActivityNameAtPosition(int position, char* name) {
    name[0] = '\0';
    const int activity = GetActivityAtPosition(position);
    if (activity >= 0 && activity < MAX_ACTIVITIES)
        ReadActivityHeader(activity, nullptr, nullptr, nullptr, nullptr, name, nullptr, nullptr);
}

// Goes through the stored headers and not the order list, so an activity without an order entry is
// found as well. Case is ignored, the first match wins, and a damaged header is passed over.
int FindActivityByName(const char* name) {
    const std::vector<int> numbers = StoredActivityNumbers();
    for (int activity : numbers) {
        if (activity >= MAX_ACTIVITIES) continue;
        char stored[ACT_NAME_LEN + 1] = "";
        if (ReadActivityHeader(activity, nullptr, nullptr, nullptr, nullptr, stored, nullptr, nullptr) &&
            strcasecmp(stored, name) == 0)
            return activity;
    }
    return -1;
}

// The range checks do not stop the read. The caller releases *message whenever it is not null,
// whatever length comes back.
int ReadActivityKey(int activity, int frame, int key, char** message, char* icon, char* label,
                    int* hasRecording, int* colour, int* fontDef, uint8_t* pred, int* masked) {
    bValidActivity(activity);
    ZEPH_ASSERT(frame >= 0 && frame < MAX_FRAMES);
    ZEPH_ASSERT(key >= 0 && key < MAX_KEYS_PER_FRAME);
    char bytes[4];
    KeyBytes(activity, frame, key, bytes);
    if (hasRecording) *hasRecording = 0;
    return FetchDbRecord(ACT_AREA, bytes, 4, message, icon, label, hasRecording, colour, fontDef, pred,
                         masked);
}

// A rewrite is a delete followed by a store, so each field has to be passed again; a default given
// here replaces the stored value.
int WriteActivityKey(int activity, int frame, int key, const char* message, int length, const char* icon,
                     const char* label, int hasRecording, int colour, int fontDef, const uint8_t* pred,
                     int masked) {
    bValidActivity(activity);
    ZEPH_ASSERT(frame >= 0 && frame < MAX_FRAMES);
    ZEPH_ASSERT(key >= 0 && key < MAX_KEYS_PER_FRAME);
    char bytes[4];
    KeyBytes(activity, frame, key, bytes);
    DeleteDbRecord(ACT_AREA, bytes, 4);
    // With neither text nor a recording the delete is the whole job, and the score and the lock go
    // with the record. A key with a recording is stored even when its text is empty.
    if (length <= 0 && !hasRecording) return DB_OK;
    return StoreDbRecord(ACT_AREA, bytes, 4, message, std::max(length, 0), icon, label, hasRecording, colour,
                         &fontDef, pred, masked);
}

int bActivityKeyHasRecording(int activity, int frame, int key) {
    ZEPH_ASSERT(key >= 0 && key < KeysPerRow());
    int recording = 0;
    char* message = nullptr;
    ReadActivityKey(activity, frame, key, &message, nullptr, nullptr, &recording);
    if (message) FreeBuffer(&message);
    return recording;
}

// Since a record can only be replaced whole, the other fields are read first and handed back with
// the new bytes. A key without a record is left alone: none is created just to hold a score.
void WriteActivityKeyPrediction(int activity, int frame, int key, const uint8_t* pred) {
    char* message = nullptr;
    char icon[ACT_ICON_NAME_LEN + 1] = "", label[ACT_NAME_LEN + 1] = "";
    int recording = 0, colour = 0xFFFFFF, font = 0, masked = 0;
    const int length = ReadActivityKey(activity, frame, key, &message, icon, label, &recording, &colour,
                                       &font, nullptr, &masked);
    if (length >= 0)
        WriteActivityKey(activity, frame, key, message, length, icon, label, recording, colour, font, pred,
                         masked);
    if (message) FreeBuffer(&message);
}

// A negative position appends. Inserting 7 at position 1 into 3, 5 gives 3, 7, 5. The list is not
// searched for an entry the activity may already have.
void InsertActivityInOrder(int activity, int position) {
    std::vector<int> order = ReadOrderList();
    if (position < 0) position = int(order.size());
    if (!ZEPH_ASSERT(position <= int(order.size()))) position = int(order.size());
    order.insert(order.begin() + position, activity);
    WriteOrderList(order);
}

void RemoveActivityFromOrder(int activity) {
    std::vector<int> order = ReadOrderList();
    const auto found = std::find(order.begin(), order.end(), activity);
    if (found == order.end()) return;
    order.erase(found);
    WriteOrderList(order);
}

// A number is taken as soon as a record exists under its header key. The content is not read, so a
// damaged header also keeps its number.
int bIsActivityNumberFree(int activity) {
    char key[3];
    HeaderKey(activity, key);
    return (FindDbSequence(ACT_AREA, key, 3) & 2) ? 0 : 1;
}

// The activity starts with one frame. It enters the order list only after its header was stored,
// so a failed store adds no entry without a header. A header already stored under the number is
// replaced, so the number should come from AllocateActivityNumber.
int CreateActivityHeader(const char* icon, const char* name, const char* prompt, int type, int flag,
                         int activity, int colour, int position) {
    ZEPH_ASSERT(strlen(prompt) <= size_t(ACTPROMPTLEN));
    SActivityHeader header;
    header.type = type;
    header.flag = flag;
    header.numFrames = 1;
    CopyBoundedText(header.icon, icon ? icon : "", ACT_ICON_NAME_LEN);
    CopyBoundedText(header.name, name, ACT_NAME_LEN);
    CopyBoundedText(header.prompt, prompt, ACTPROMPTLEN);
    header.colour = colour;
    const int stored = StoreHeader(activity, header, int(strlen(header.prompt)) + 3);
    if (stored == DB_OK) InsertActivityInOrder(activity, position);
    return stored;
}

int WriteActivityHeader(int activity, int type, int flag, int numFrames, const char* icon, const char* name,
                        const char* prompt, int colour) {
    char old_name[ACT_NAME_LEN + 1] = "";
    // The old name has to be read before StoreHeader replaces it. A change of case alone needs no
    // renaming of references, because FindActivityByName ignores case.
    if (ReadActivityHeader(activity, nullptr, nullptr, nullptr, nullptr, old_name, nullptr, nullptr) &&
        strcasecmp(old_name, name) != 0) {
        RenameActivityRefs(old_name, name);
        RenameKeyTableRefs(ACTIVITY_REF_CODES, ACTIVITY_REF_CODE_COUNT, old_name, name);
    }
    ZEPH_ASSERT(numFrames);
    ZEPH_ASSERT(strlen(prompt) <= size_t(ACTPROMPTLEN));
    SActivityHeader header;
    header.type = type;
    header.flag = flag;
    // Keeps the count within what ParseActivityHeader accepts; a stored 0 or 17 would make the
    // activity read as damaged.
    header.numFrames = std::clamp(numFrames, 1, MAX_FRAMES);
    CopyBoundedText(header.icon, icon ? icon : "", ACT_ICON_NAME_LEN);
    CopyBoundedText(header.name, name, ACT_NAME_LEN);
    CopyBoundedText(header.prompt, prompt, ACTPROMPTLEN);
    header.colour = colour;
    return StoreHeader(activity, header, ACT_HEADER_BYTES);
}

// Clears all 16 * 12 possible key places, whatever the frame count or the layout says, so that no
// key turns up in a later activity given the same number.
void DeleteActivity(int activity) {
    const char mark[3] = {char(activity & 0x3F), char(activity >> 6), char(ACT_MASK_MARK)};
    DeleteDbRecord(ACT_AREA, mark, 3);
    char key[3];
    HeaderKey(activity, key);
    DeleteDbRecord(ACT_AREA, key, 3);
    for (int frame = 0; frame < MAX_FRAMES; ++frame) {
        for (int k = 0; k < MAX_KEYS_PER_FRAME; ++k) {
            char bytes[4];
            KeyBytes(activity, frame, k, bytes);
            DeleteDbRecord(ACT_AREA, bytes, 4);
        }
    }
    RemoveActivityFromOrder(activity);
    DeletePageRecordings('A', activity, 0);
}

// The search starts after the last number handed out, so a number freed by deletion is not reused
// at once. After 3949 the first loop has nothing to try, as 3950 is reserved, and the second
// begins at 0. The result is -1 when no number is free. The number is noted as the last one but
// counts as taken only once a header is stored under it.
int AllocateActivityNumber() {
    const char key = char(LAST_ACTIVITY_KIND);
    char* data = nullptr;
    const int length = FetchDbRecord(SPELL_AREA, &key, 1, &data, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr);
    int found = -1;
    if (length >= 2) {
        const int last = uint8_t(data[0]) | uint8_t(data[1]) << 8;
        for (int n = last + 1; n < FIRST_RESERVED_ACTIVITY && found < 0; ++n)
            if (bIsActivityNumberFree(n)) found = n;
    }
    if (data) FreeBuffer(&data);
    for (int n = 0; n < FIRST_RESERVED_ACTIVITY && found < 0; ++n)
        if (bIsActivityNumberFree(n)) found = n;
    if (found < 0) return -1;
    const char bytes[2] = {char(found & 0xFF), char(found >> 8)};
    DeleteDbRecord(SPELL_AREA, &key, 1);
    StoreDbRecord(SPELL_AREA, &key, 1, bytes, 2, nullptr, nullptr, 0, ORDER_COLOUR, nullptr, nullptr, 0);
    return found;
}

// The index is the order position and the value the activity number. Hidden, missing and damaged
// activities leave -1 in their place, so positions keep matching the order list: an order of 4, 9,
// 2 with 9 hidden gives 4, -1, 2.
void RebuildActivityTable() {
    std::fill(std::begin(act_choice_table), std::end(act_choice_table), -1);
    const std::vector<int> order = ReadOrderList();
    for (size_t position = 0; position < order.size() && position < size_t(MAX_ACTIVITIES); ++position) {
        const int activity = order[position];
        if (activity >= MAX_ACTIVITIES) continue;
        SActivityHeader header;
        if (FetchHeader(activity, &header) == 1 && header.type != 0) act_choice_table[position] = activity;
    }
}

// The table has MAX_ACTIVITIES + 1 entries, so that position may still be read; a rebuild leaves
// it at -1.
int bIsActivityShown(int position) {
    return position >= 0 && position <= MAX_ACTIVITIES && act_choice_table[position] != -1;
}

int bIsActTool(int key) {
    const char bytes[2] = {char(ACT_TOOL_KIND), char(key)};
    return (FindDbSequence(ACT_AREA, bytes, 2) & 2) ? 1 : 0;
}

int ReadActivityToolKey(int key, char** message) {
    const char bytes[2] = {char(ACT_TOOL_KIND), char(key)};
    return FetchDbRecord(ACT_AREA, bytes, 2, message, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr);
}

// When the test fails, which includes choice mode being on already, the choice row goes back to
// its first position.
void CheckCurrentActivity() {
    const int activity = status.CrntActivity;
    if (!bInChoiceMode() && GetActivityPosition(activity) >= 0 &&
        status.CrntActRow < NumberOfFrames(activity))
        return;
    SetChoiceMode();
}

// Deals the shown activities out to the keys that are not tool keys, from act_first_choice on.
// With key 0 a tool key and the table 5, -1, 9, key 1 gets 5; for key 2 the walk steps over the
// hidden position 1 and returns 9. The result is -1 when the activities run out. The key asked for
// must not be a tool key itself.
int GetChoiceKeyActivity(int key) {
    ZEPH_ASSERT(status.GetActivity);
    ZEPH_ASSERT(!bIsActTool(key));
    if (act_first_choice == -1) return -1;
    const int count = NumberOfActivities();
    int position = act_first_choice;
    if (!ZEPH_ASSERT(position >= 0 && position < count)) return -1;
    for (int i = 0; i <= key; ++i) {
        if (bIsActTool(i)) continue;
        while (position < count && !bIsActivityShown(position))
            ++position;
        if (position >= count) return -1;
        // The step past a used activity is left out for the last key, so position still points at
        // the activity to return.
        if (i < key) ++position;
    }
    return act_choice_table[position];
}

void ChooseActivityByKey(int key) {
    const int activity = GetChoiceKeyActivity(key);
    if (activity < 0) {
        ErrorBeep(0);
        return;
    }
    status.CrntActivity.SetClamped(activity);
    status.CrntActRow.SetClamped(0);
    status.GetActivity.SetClamped(0);
    act_row_drawn = 0;
    DrawActivityRow();
}

void SetActivity(int activity, int bTemporary) {
    const bool temporary = (bTemporary || act_name_missing) && status.DynActTemp;
    // In choice mode no activity counts as shown, so setting the one that is still current ends
    // choice mode instead of returning early.
    const int shown = temporary ? temp_activity : (bInChoiceMode() ? -1 : int(status.CrntActivity));
    if (activity == shown) return;
    if (GetActivityPosition(activity) < 0) {
        ErrorBeep(0);
        return;
    }
    // A temporary activity changes only temp_activity and its frame, so the current activity, its
    // row and choice mode are as before once it is gone.
    if (temporary) {
        temp_activity = activity;
        act_frame = 0;
    } else {
        status.CrntActivity.SetClamped(activity);
        status.CrntActRow.SetClamped(0);
        status.GetActivity.SetClamped(0);
    }
    act_row_drawn = 0;
    if (bIsCommMode()) DrawActivityRow();
}

// Raises the score of a used key and moves it forward past lower scores. With 5, 3, 3 and the
// third key used, its score becomes 4, it changes places with the second, and stops at the 5: the
// result is 5, 4, 3. Nothing happens when prediction is off for the activity or the key is locked.
void PromoteActivityKey(int activity, int frame, int key) {
    ZEPH_ASSERT(status.PictPred);
    int flag = 0;
    ReadActivityHeader(activity, nullptr, &flag, nullptr, nullptr, nullptr, nullptr, nullptr);
    uint8_t flags = 0;
    int score = StoredScore(activity, {frame, key}, &flags);
    if (flag || (flags & PRED_KEEP_PLACE)) return;
    if (score >= TOP_SCORE) {
        ScaleOtherScores(activity, frame, key);
        score = RESET_SCORE;
    } else {
        ++score;
    }
    SKeyPlace place{frame, key};
    bool moved = false;
    for (SKeyPlace before = PreviousPlace(place); before.frame >= 0; before = PreviousPlace(before)) {
        uint8_t other_flags = 0;
        const int other = StoredScore(activity, before, &other_flags);
        // An equal score stops the walk, so a key has to be used more often than another to pass
        // it.
        if (other >= score) break;
        if (other_flags & PRED_KEEP_PLACE) continue;
        // The swap carries the old stored score along; the write after the loop puts the raised
        // one at the final place.
        SwapKeyRecords(activity, place, before);
        place = before;
        moved = true;
    }
    const uint8_t pred[2] = {uint8_t(score), flags};
    WriteActivityKeyPrediction(activity, place.frame, place.key, pred);
    if (moved) act_row_drawn = 0;
}

int ReportDamagedActivities(std::string* message) {
    const std::vector<int> numbers = StoredActivityNumbers();
    std::string text;
    int damaged = 0;
    for (int activity : numbers) {
        SActivityHeader header;
        const char* reason = nullptr;
        if (activity >= MAX_ACTIVITIES || FetchHeader(activity, &header, &reason) != -1) continue;
        // Damage beyond the tenth header is counted without a line, so 13 damaged headers give ten
        // lines and "... and 3 more."
        if (++damaged <= MAX_REPORTED_ACTIVITIES) {
            char line[120];
            std::snprintf(line, sizeof line, "Activity %d is damaged and cannot be used: %s.\n", activity,
                          reason);
            text += line;
        }
    }
    if (damaged == 0) return 0;
    if (damaged > MAX_REPORTED_ACTIVITIES)
        text += "... and " + std::to_string(damaged - MAX_REPORTED_ACTIVITIES) + " more.\n";
    text += "The rest of the vocabulary is kept.";
    if (message) *message = text;
    plat::ShowMessageBox(text, "Vocabulary", plat::MB_OK | plat::MB_ICONERROR);
    return damaged;
}

namespace {

// SET-ACTIVITY (name): the named activity becomes current.
int RunSetActivity(int, int bExecute) {
    const int activity = FindActivityByName(fn_str);
    // Without bExecute the call changes nothing and only answers whether an activity of that name
    // exists.
    if (!bExecute) return activity >= 0 ? 1 : 0;
    if (activity < 0) return ErrorBeep(0);
    SetActivity(activity, 0);
    return 1;
}

}  // namespace

void RegisterActivityFunctions() {
    RegisterFunctionHandler(FN_SET_ACTIVITY, RunSetActivity);
}
