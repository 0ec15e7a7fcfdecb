// Record forms and area snapshots shared by the memory transfer writer and loader.
#include "links/private/mti_image.h"

#include <algorithm>
#include <cstring>

#include "platform/files.h"
#include "vocab/dbfiles.h"

namespace {

// A packed record starts with one byte of these flags. Then come 4 colour bytes and 4 font bytes,
// each group present only when its flag is set, the label and the icon name with a count byte
// each, 2 pred bytes for an activity, and the message up to the end. EncodeStructured and
// DecodeStructured must keep the same order, since nothing but the flags tells which parts are
// there.
constexpr int FLAG_RECORDING = 0x01;
constexpr int FLAG_COLOUR = 0x02;
constexpr int FLAG_FONT = 0x04;
constexpr int FLAG_MASKED = 0x08;

// The text ends at its NUL or at maxLen, so a field filled to its limit needs no terminator. The
// count goes out as one byte, which bounds maxLen to 255.
void AppendCounted(std::string& out, const char* text, int maxLen) {
    const size_t len = strnlen(text, size_t(maxLen));
    out += char(len);
    out.append(text, len);
}

// Here out needs maxLen + 1 bytes, for the terminating NUL. A count above maxLen or past the end
// of the data is refused before anything is copied.
bool TakeCounted(const std::string& data, size_t& pos, char* out, int maxLen) {
    if (pos >= data.size()) return false;
    const int len = uint8_t(data[pos++]);
    if (len > maxLen || pos + size_t(len) > data.size()) return false;
    std::memcpy(out, data.data() + pos, size_t(len));
    out[len] = 0;
    pos += size_t(len);
    return true;
}

}  // namespace

bool bIsStructuredPageKey(const uint8_t* ownKey) {
    return ownKey[0] <= 64;
}

bool bIsStructuredActivityKey(const uint8_t* ownKey) {
    return ownKey[0] <= 63 || ownKey[0] == 'H' || ownKey[0] == 'L';
}

std::string EncodeStructured(const SMtiDbRecord& record, bool bActivity) {
    int flags = record.has_recording ? FLAG_RECORDING : 0;
    const bool has_colour = record.colour != DB_NO_COLOR;
    if (has_colour) flags |= FLAG_COLOUR;
    if (record.font_def != 0) flags |= FLAG_FONT;
    if (record.masked) flags |= FLAG_MASKED;
    std::string out(1, char(flags));
    if (has_colour) {
        // Only the low 24 bits and bit 31 travel; bits 24 to 30 are dropped. 0x80FF8040 goes out
        // as 40 80 FF 01, and DecodeStructured moves the last byte's low bit back to bit 31.
        const auto colour = uint32_t(record.colour);
        out += char(colour & 0xFF);
        out += char(colour >> 8 & 0xFF);
        out += char(colour >> 16 & 0xFF);
        out += char(colour >> 31 & 1);
    }
    if (record.font_def != 0) {
        const auto font = uint32_t(record.font_def);
        for (int shift = 0; shift < 32; shift += 8)
            out += char(font >> shift & 0xFF);
    }
    AppendCounted(out, record.label, DB_LABEL_LEN);
    AppendCounted(out, record.icon_name, DB_ICON_NAME_LEN);
    if (bActivity) out.append(reinterpret_cast<const char*>(record.pred), 2);
    out += record.message;
    return out;
}

// The record is reset first, so parts without a flag keep their defaults. After a false return it
// may be partly filled and must not be used.
bool DecodeStructured(const std::string& data, bool bActivity, SMtiDbRecord* record) {
    *record = SMtiDbRecord{};
    if (data.empty()) return false;
    const int flags = uint8_t(data[0]);
    size_t pos = 1;
    record->has_recording = flags & FLAG_RECORDING;
    record->masked = (flags & FLAG_MASKED) ? 1 : 0;
    if (flags & FLAG_COLOUR) {
        if (pos + 4 > data.size()) return false;
        const auto* c = reinterpret_cast<const uint8_t*>(data.data() + pos);
        record->colour =
            int(uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16 | uint32_t(c[3] & 1) << 31);
        pos += 4;
    }
    if (flags & FLAG_FONT) {
        if (pos + 4 > data.size()) return false;
        const auto* f = reinterpret_cast<const uint8_t*>(data.data() + pos);
        record->font_def =
            int(uint32_t(f[0]) | uint32_t(f[1]) << 8 | uint32_t(f[2]) << 16 | uint32_t(f[3]) << 24);
        pos += 4;
    }
    if (!TakeCounted(data, pos, record->label, DB_LABEL_LEN)) return false;
    if (!TakeCounted(data, pos, record->icon_name, DB_ICON_NAME_LEN)) return false;
    if (bActivity) {
        if (pos + 2 > data.size()) return false;
        std::memcpy(record->pred, data.data() + pos, 2);
        pos += 2;
    }
    // The message has no count of its own: it is whatever remains, possibly nothing.
    record->message = data.substr(pos);
    return true;
}

CSortedAreaBuilder::CSortedAreaBuilder(size_t reserveBytes) {
    m_bytes.reserve(reserveBytes);
    m_bytes = "DB1";
}

// Keys must come in strictly rising order, compared as unsigned bytes, so a repeated key is
// refused too. A refusal changes nothing in the builder: StoreKeyed relies on this to take what
// was built so far and store the rest one by one.
bool CSortedAreaBuilder::bAdd(const std::string& key, const SMtiDbRecord& f, bool bStructured,
                              bool bHasPred) {
    if (key.empty() || key.size() > size_t(DB_MAX_KEY)) return false;
    const bool first_record = m_last_key.empty();
    if (!first_record && !(m_last_key < key)) return false;
    // Records sharing their first key byte form a group. Room for its main link is set aside now
    // and filled by CloseGroup, when the group's size is known.
    if (first_record || m_last_key[0] != key[0]) {
        if (!first_record) CloseGroup();
        m_group_start = m_bytes.size();
        m_bytes.resize(m_bytes.size() + sizeof(MainLinkSTRUCT));
    }
    // A message longer than DB_MAX_MESSAGE is cut, not refused.
    const int msgLen = std::min(int(f.message.size()), DB_MAX_MESSAGE);
    CDbRecord rec;
    if (bStructured)
        rec.Build(key.data(), int(key.size()), f.message.data(), msgLen, f.label, f.icon_name,
                  f.has_recording, f.colour, f.font_def, bHasPred ? f.pred : nullptr, f.masked);
    else
        rec.Build(key.data(), int(key.size()), f.message.data(), msgLen, nullptr, nullptr, 0, DB_NO_COLOR, 0,
                  nullptr, 0);
    // Positions are kept as offsets because a resize can move the buffer. The record's address is
    // therefore set only after the buffer has grown.
    m_last_record = m_bytes.size();
    m_bytes.resize(m_bytes.size() + size_t(rec.iTotalSize()));
    rec.m_lAddress = reinterpret_cast<uint8_t*>(m_bytes.data() + m_last_record);
    if (bStructured)
        rec.Write(f.message.data(), msgLen, f.icon_name, f.label, f.colour, f.font_def,
                  bHasPred ? f.pred : nullptr, false);
    else
        rec.Write(f.message.data(), msgLen, nullptr, nullptr, DB_NO_COLOR, 0, nullptr, false);
    m_last = rec;
    m_last_key = key;
    return true;
}

// Marks the group's last record and writes the group's main link.
void CSortedAreaBuilder::CloseGroup() {
    // The address in the copied record may be stale since later growth, so it is worked out again
    // from the offset.
    m_last.m_lAddress = reinterpret_cast<uint8_t*>(m_bytes.data() + m_last_record);
    m_last.SetLastFlag(true);
    CDbMainLink link;
    link.m_lAddress = reinterpret_cast<uint8_t*>(m_bytes.data() + m_group_start);
    // The size counts the main link itself: a group starting at offset 3 in a buffer of 103 bytes
    // gets 100.
    link.Write(uint8_t(m_last_key[0]), uint32_t(m_bytes.size() - m_group_start));
}

// Closes the group still open and leaves the builder ready for a new area. Without any record the
// result is just "DB1".
std::string CSortedAreaBuilder::Take() {
    if (!m_last_key.empty()) CloseGroup();
    m_last_key.clear();
    std::string bytes = std::move(m_bytes);
    m_bytes = "DB1";
    return bytes;
}

SAreaSnapshot TakeAreaSnapshot(const std::vector<int>& areas) {
    SAreaSnapshot snapshot;
    for (int area : areas) {
        snapshot.areas.emplace_back(area, MakeAreaFileBytes(area));
        // An area without a dirty flag gets no entry, so RestoreAreaSnapshot can use the pointer
        // for each entry unchecked.
        if (int* dirty = GetAreaDirtyFlag(area)) snapshot.dirty.emplace_back(area, *dirty);
    }
    return snapshot;
}

void RestoreAreaSnapshot(const SAreaSnapshot& snapshot) {
    for (const auto& [area, bytes] : snapshot.areas) {
        ClearArea(area);
        LoadAreaFileBytes(area, bytes, nullptr);
    }
    // The flags go back last, so that they override anything clearing and loading the areas did to
    // them.
    for (const auto& [area, value] : snapshot.dirty)
        *GetAreaDirtyFlag(area) = value;
}

std::string MtiRecordingFolder(int userArea) {
    return "RSP\\" + std::to_string(userArea);
}

// Each code becomes two hex digits after the kind letter: kind 'A' with codes 5 and 0 for user
// area 2 gives RSP\2\A0500.WAV.
std::string MtiRecordingPath(int userArea, int kind, const uint8_t* codes, int count) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string name(1, char(kind));
    for (int i = 0; i < count; ++i) {
        name += HEX[codes[i] >> 4];
        name += HEX[codes[i] & 0x0F];
    }
    return MtiRecordingFolder(userArea) + "\\" + name + ".WAV";
}

// The reverse of the name built by MtiRecordingPath; the extension is not looked at. A stem is one
// kind character and 1 to 5 pairs of hex digits, so its length is odd, from 3 to 11, and codes
// needs room for 5 bytes. "A0500.WAV" gives a count of 2 and the codes 5 and 0. A bad digit
// returns false with the outputs already partly written.
bool ParseRecordingName(const std::string& name, int* kind, uint8_t* codes, int* count) {
    const size_t dot = name.find('.');
    const std::string stem = name.substr(0, dot);
    if (stem.size() < 3 || stem.size() % 2 == 0 || stem.size() > 11) return false;
    auto hex = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    *kind = uint8_t(stem[0]);
    *count = int(stem.size() - 1) / 2;
    for (int i = 0; i < *count; ++i) {
        const int high = hex(stem[size_t(1 + 2 * i)]);
        const int low = hex(stem[size_t(2 + 2 * i)]);
        if (high < 0 || low < 0) return false;
        codes[i] = uint8_t(high << 4 | low);
    }
    return true;
}

// Each line is a name, optionally followed by a tab and a category. A list that cannot be read
// counts as empty.
std::vector<SImportedIcon> ReadImportedIconList() {
    std::vector<SImportedIcon> icons;
    std::string text;
    if (!plat::ReadWholeFile(IMPORTED_ICONS_LIST, text)) return icons;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line may lack its newline; start then passes the end of the text and the loop
        // stops.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        const size_t tab = line.find('\t');
        icons.push_back({line.substr(0, tab), tab == std::string::npos ? "" : line.substr(tab + 1)});
    }
    return icons;
}

// Ignores case for A to Z and for the accented capitals from 0xC0, which lie 32 below their small
// letters: 0xC4 matches 0xE4. The bytes are compared unsigned, as a signed char would make these
// negative.
bool bSameIconName(const std::string& a, const std::string& b) {
    auto fold = [](char c) {
        const auto u = uint8_t(c);
        return (u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDC) ? u + 32 : u;
    };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return fold(x) == fold(y); });
}
