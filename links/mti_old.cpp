// Streams written before version 350: old character codes, old page files and links by number.
#include "links/private/mti_old.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/Settings.h"
#include "screen/activity.h"
#include "screen/keygrid.h"
#include "screen/page.h"

namespace {

constexpr int FIRST_LEAD = 164;  // a function item: lead byte, code, then (lead - 164) argument bytes
constexpr int LAST_LEAD = 167;
// An old page key's header: flags at 0, label at 1 to 9, icon name at 10 to 17, message length at
// 20 and 21.
constexpr size_t OLD_KEY_HEADER_BYTES = 22;
// A frame key's header has the same flags, label and icon name, but its message length sits at 22
// and 23.
constexpr size_t OLD_FRAME_KEY_HEADER_BYTES = 24;
constexpr size_t OLD_LABEL_AT = 1;
constexpr size_t OLD_LABEL_BYTES = 9;
constexpr size_t OLD_ICON_AT = 10;
constexpr size_t OLD_ICON_BYTES = 8;
constexpr size_t OLD_MESSAGE_MAX = 8192;
constexpr int OLD_ROWS = 7;
constexpr int OLD_PAGE_COLUMNS = 9;
constexpr int OLD_FULL_PAGE_LOCATIONS = 5;
constexpr int LAST_NUMBER = 3999;
constexpr int PAGE_LINK = 6;
constexpr int SPELLED_WORD_KIND = 254;
constexpr size_t LAYOUT_LABEL_AT = 2;
constexpr size_t LAYOUT_LABEL_BYTES = 10;
constexpr size_t LAYOUT_ICON_AT = 12;
constexpr size_t LAYOUT_COLOUR_AT = 20;
constexpr int LAST_LAYOUT_COLOUR = 25;
constexpr int ACTIVITY_LINK = 139;

// Reads through uint8_t so that bytes above 127 don't come out negative where char is signed.
// There is no range check; callers test the size first.
int Byte(const std::string& text, size_t at) {
    return uint8_t(text[at]);
}

// A key colour of the old formats: bits 1 to 6 of the flags byte index the device colours, where older
// versions had only 14 of them.
int OldKeyColour(int flags, int version) {
    // Flags 0x0B give index 5. Index 14 is a colour from version 320 on and no colour before it;
    // index 0 is no colour in either.
    const int index = (flags >> 1) & 0x3F;
    if (index == 0 || index >= (version < 320 ? 14 : 64)) return DB_NO_COLOR;
    return int(GetPaletteColor(index) & 0xFFFFFF);
}

// The tool number of an old tool key byte; -1 for a byte that is neither a key nor a tool.
int OldToolNumber(int key) {
    // Keys 9 to 15 become tools 0 to 6, and 28 to 31 become 16, 32, 48 and 64.
    if (key >= 9 && key <= 15) return key - 9;
    if (key == 26) return 7;
    if (key == 27) return 8;
    if (key >= 28 && key <= 31) return (key - 27) * 16;
    return -1;
}

// Copies up to the first NUL, the field's end or room, whichever comes first. The terminator is
// not counted in room, so the buffer needs room + 1 bytes.
void CopyField(char* into, size_t room, const std::string& from, size_t at, size_t bytes) {
    const std::string field = from.substr(at, bytes);
    const size_t length = std::min({field.find('\0'), field.size(), room});
    std::memcpy(into, field.data(), length);
    into[length] = '\0';
}

// The fields of an old key from its header (flags, label, icon name) and message; false for a key with
// neither message nor recording.
bool ConvertOldKeyFields(const std::string& header, const std::string& message, int version,
                         SMtiDbRecord* f) {
    const int flags = Byte(header, 0);
    f->has_recording = flags & 1;
    if (message.empty() && !f->has_recording) return false;
    // Cutting before converting is enough, because ConvertOldText never changes the length.
    f->message = message.substr(0, size_t(DB_MAX_MESSAGE));
    ConvertOldText(f->message);
    CopyField(f->label, DB_LABEL_LEN, header, OLD_LABEL_AT, OLD_LABEL_BYTES);
    CopyField(f->icon_name, DB_ICON_NAME_LEN, header, OLD_ICON_AT, OLD_ICON_BYTES);
    f->colour = OldKeyColour(flags, version);
    return true;
}

// The number an old link item names, from its argument bytes; -1 when it names none.
int OldLinkNumber(int code, const std::string& args) {
    // One argument byte is the number itself. Two bytes are base-64 digits, low digit first, each
    // stored one higher: 3, 2 gives (2 - 1) * 64 + (3 - 1) = 66.
    int number = args.size() == 1 ? Byte(args, 0) : (Byte(args, 1) - 1) * 64 + (Byte(args, 0) - 1);
    // Code 78 counts from 1, so a stored 0 becomes -1 and names nothing.
    if (code == 78) --number;
    return number >= 0 && number <= LAST_NUMBER ? number : -1;
}

// Codes already in the new form, such as 6 and 139 to 141, pass through unchanged.
int NewLinkCode(int code) {
    switch (code) {
        case 46:
            return 140;
        case 61:
            return 141;
        case 78:
            return ACTIVITY_LINK;
        default:
            return code;
    }
}

// Leads 165 and 166 carry one or two argument bytes, the two sizes OldLinkNumber can read.
bool bIsOldLink(int lead, int code) {
    return (lead == 165 || lead == 166) &&
           (code == PAGE_LINK || code == 46 || code == 61 || code == 78 || (code >= 139 && code <= 141));
}

}  // namespace

// Converts in place and keeps the length. It must run only once on a text: 130 becomes 252, which
// a second run would take for a function item's lead byte.
void ConvertOldText(std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = uint8_t(text[i]);
        if (c >= 252) {
            // Old leads 252 to 255 map to 164 to 167, and the distance from the first lead is
            // still the number of argument bytes.
            const int lead = FIRST_LEAD + (c - 252);
            text[i] = char(lead);
            if (i + 1 < text.size()) {
                auto& code = reinterpret_cast<uint8_t&>(text[i + 1]);
                if (code == 152) code = 187;
                if (code == 153) code = 188;
            }
            // Steps over the code and arguments, which are not characters and must not be mapped.
            // For lead 253 this adds 2 and the loop adds 1, passing the whole three-byte item.
            i += 1 + size_t(lead - FIRST_LEAD);
            continue;
        }
        // The tests form one chain so that a byte is mapped once: 131 becomes 176 and must not go
        // on to become 160.
        if (c == 130)
            c = 252;
        else if (c == 131)
            c = 176;
        else if (c == 176)
            c = 160;
        else if (c == 240)
            c = 128;
        text[i] = char(c);
    }
}

// The file is a locations byte, then records of a key byte, a header and a message. On false, page
// may already hold the keys read before the bad record.
bool ConvertOldPageFile(const std::string& file, int version, SOldPage* page) {
    if (file.empty()) return false;
    page->locations = Byte(file, 0);
    page->keys.clear();
    size_t at = 1;
    while (at < file.size()) {
        if (file.size() - at < 1 + OLD_KEY_HEADER_BYTES) return false;
        const int key = Byte(file, at);
        const std::string header = file.substr(at + 1, OLD_KEY_HEADER_BYTES);
        at += 1 + OLD_KEY_HEADER_BYTES;
        // The length is stored low byte first: 0x2C, 0x01 is 300.
        const size_t length = size_t(Byte(header, 20) | Byte(header, 21) << 8);
        if (length > OLD_MESSAGE_MAX || file.size() - at < length) return false;
        const std::string message = file.substr(at, length);
        at += length;
        // The high four bits are the row. The message has already been passed over, so skipping
        // the key leaves the walk at the next record.
        if ((key >> 4) >= OLD_ROWS) {
            ++page->keys_off_grid;
            continue;
        }
        // The low four bits are the column. Columns from 9 up hold tools, unless the page uses the
        // full width: key 26 is row 1, column 10, and becomes tool 7.
        const bool page_key = (key & 15) < OLD_PAGE_COLUMNS || page->locations == OLD_FULL_PAGE_LOCATIONS;
        const int tool = page_key ? -1 : OldToolNumber(key);
        if (!page_key && tool < 0) continue;
        SOldPageKey converted;
        // A page key is stored under its one location byte, a tool under two bytes: the row prompt
        // kind and the tool number.
        converted.key = page_key ? std::string(1, char(key)) : std::string{char(ROW_PROMPT_KIND), char(tool)};
        if (ConvertOldKeyFields(header, message, version, &converted.fields))
            page->keys.push_back(std::move(converted));
    }
    return true;
}

bool ConvertOldActivityHeader(const std::string& header, SOldActivity* activity) {
    if (header.size() < 2) return false;
    // The first byte packs two values: 0x83 is type 3 with the flag set.
    activity->type = Byte(header, 0) & 0x7F;
    activity->flag = Byte(header, 0) >> 7;
    activity->number = Byte(header, 1);
    size_t at = 2;
    const struct {
        std::string* text;
        size_t room;
    } fields[] = {{&activity->name, ACT_NAME_LEN},
                  {&activity->icon, DB_ICON_NAME_LEN},
                  {&activity->prompt, ACTPROMPTLEN}};
    // The three strings follow one another, each ended by a NUL, so their order in the table is
    // the order in the file. One that is too long is refused, not cut.
    for (const auto& field : fields) {
        const size_t end = header.find('\0', at);
        if (end == std::string::npos || end - at > field.room) return false;
        *field.text = header.substr(at, end - at);
        at = end + 1;
    }
    return true;
}

// The file is a count byte, then that many records. Keys carry no number of their own; their
// position is the number.
bool ConvertOldFrameFile(const std::string& file, int version, std::vector<SOldFrameKey>* keys) {
    keys->clear();
    if (file.empty() || Byte(file, 0) > MAX_KEYS_PER_FRAME) return false;
    const int count = Byte(file, 0);
    size_t at = 1;
    for (int key = 0; key < count; ++key) {
        if (file.size() - at < OLD_FRAME_KEY_HEADER_BYTES) return false;
        const std::string header = file.substr(at, OLD_FRAME_KEY_HEADER_BYTES);
        at += OLD_FRAME_KEY_HEADER_BYTES;
        const size_t length = size_t(Byte(header, 22) | Byte(header, 23) << 8);
        if (length > OLD_MESSAGE_MAX || file.size() - at < length) return false;
        const std::string message = file.substr(at, length);
        at += length;
        SOldFrameKey converted;
        converted.key = key;
        // An empty key is left out, but the later ones keep their positions as numbers.
        if (!ConvertOldKeyFields(header, message, version, &converted.fields)) continue;
        keys->push_back(std::move(converted));
    }
    // Bytes left after the last record mean failure, even though keys has been filled by then.
    return at == file.size();
}

// Rewrites links by number as links by name: 165, 6, 12 with the name HOME becomes 164, 6,
// "(HOME)". Only leads 164 to 167 are recognised, so text with the older leads has to pass through
// ConvertOldText first.
bool ConvertOldLinks(std::string& message, const OldLinkNames& names) {
    std::string out;
    bool changed = false;
    size_t i = 0;
    while (i < message.size()) {
        const int lead = Byte(message, i);
        if (lead < FIRST_LEAD || lead > LAST_LEAD || i + 1 >= message.size()) {
            out += message[i++];
            continue;
        }
        // An item cut off by the end of the message is clamped here, then fails the argument count
        // below and is copied as it stands.
        const size_t end = std::min(message.size(), i + 2 + size_t(lead - FIRST_LEAD));
        const std::string item = message.substr(i, end - i);
        i = end;
        const int code = Byte(item, 1);
        const std::string args = item.substr(2);
        const int number = bIsOldLink(lead, code) && args.size() == size_t(lead - FIRST_LEAD)
                               ? OldLinkNumber(code, args)
                               : -1;
        const int newCode = NewLinkCode(code);
        const std::string name = number < 0 ? "" : names(number, newCode == ACTIVITY_LINK);
        const std::string rewritten = std::string{char(FIRST_LEAD), char(newCode)} + "(" + name + ")";
        // Names are longer than numbers, so the unread rest is counted too. A link that has no
        // name or would push the message over the limit stays in its old form.
        if (name.empty() || out.size() + rewritten.size() + (message.size() - i) > size_t(DB_MAX_MESSAGE)) {
            out += item;
            continue;
        }
        out += rewritten;
        changed = true;
    }
    if (changed) message = std::move(out);
    return changed;
}

// The first byte is the piece's number, the rest its data. Pieces may come in any order; a
// repeated one overwrites, and bytes past the table's end are dropped.
bool COldKeyLayout::bTakePiece(const std::string& data) {
    if (data.size() < 2) return false;
    const size_t at = size_t(Byte(data, 0)) * PIECE_BYTES;
    if (at >= m_table.size()) return false;
    const size_t count = std::min(data.size() - 1, m_table.size() - at);
    m_table.replace(at, count, data, 1, count);
    std::fill_n(m_received.begin() + std::ptrdiff_t(at), count, true);
    m_any = true;
    return true;
}

// Gives an entry only when each of its bytes has arrived, so a half-received key reads as absent.
// The pointer leads into m_table and lasts no longer than its buffer.
const uint8_t* COldKeyLayout::Entry(int location) const {
    if (location < 0 || location >= LOCATIONS) return nullptr;
    const size_t at = size_t(location) * ENTRY_BYTES;
    const auto first = m_received.begin() + std::ptrdiff_t(at);
    if (!std::all_of(first, first + std::ptrdiff_t(ENTRY_BYTES), [](bool b) { return b; })) return nullptr;
    return reinterpret_cast<const uint8_t*>(m_table.data()) + at;
}

namespace {

// The contents of an old key of a function kind or of the spelled-word kind; "" for a plain key, and for a
// spelled-word record that is missing or longer than a key holds.
std::string OldKeyContents(int kind, int location, const OldSpelledWord& spelled, const OldLinkNames& names,
                           bool* pSpelled) {
    *pSpelled = false;
    if (kind == 0) return "";
    if (kind != SPELLED_WORD_KIND) {
        // Built in the old form so that ConvertOldText maps both bytes: kind 152 becomes 164, 187.
        std::string function{char(252), char(kind)};  // an old function item without argument bytes
        ConvertOldText(function);
        return function;
    }
    std::optional<std::string> message = spelled(location);
    // The contents are later handed on as a C string, which an embedded NUL would cut short.
    if (!message || message->empty() || message->find('\0') != std::string::npos) return "";
    ConvertOldLinks(*message, names);
    // Measured after the links are rewritten, since names can make the message longer.
    if (message->size() > size_t(KEY_CONTENTS_LEN)) return "";
    *pSpelled = true;
    return *message;
}

}  // namespace

std::vector<KeyRecord> ConvertOldKeys(const COldKeyLayout& old, int layout, const OldSpelledWord& spelled,
                                      const OldLinkNames& names, std::vector<int>* pSpelled) {
    std::vector<KeyRecord> keys(KEY_TABLE_SIZE);
    // Keys without a complete old entry keep the values set here.
    ResetKeyRecords(keys.data(), layout);
    pSpelled->clear();
    int rows = 0;
    int columns = 0;
    GetKeyGrid(layout, &rows, &columns);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            // The row goes in the high four bits: row 2, column 3 is 0x23. The result indexes both
            // the old layout and the new table.
            const int location = row << 4 | column;
            const uint8_t* entry = old.Entry(location);
            if (!entry) continue;
            const std::string bytes(reinterpret_cast<const char*>(entry), COldKeyLayout::ENTRY_BYTES);
            KeyRecord& key = keys[size_t(location)];
            key.Icon.SetClamped(entry[0]);
            bool bSpelled = false;
            const std::string contents = OldKeyContents(entry[1], location, spelled, names, &bSpelled);
            key.Contents.SetBytes(reinterpret_cast<const uint8_t*>(contents.c_str()));
            if (bSpelled) pSpelled->push_back(location);
            char label[LAYOUT_LABEL_BYTES + 1];
            char icon[OLD_ICON_BYTES + 1];
            CopyField(label, LAYOUT_LABEL_BYTES, bytes, LAYOUT_LABEL_AT, LAYOUT_LABEL_BYTES);
            CopyField(icon, OLD_ICON_BYTES, bytes, LAYOUT_ICON_AT, OLD_ICON_BYTES);
            key.Label.SetText(label);
            key.IconName.SetText(icon);
            const int colour = entry[LAYOUT_COLOUR_AT];
            const bool coloured = colour >= 1 && colour <= LAST_LAYOUT_COLOUR;
            // Colours outside 1 to 25 make the key transparent and leave its Color as reset.
            key.Transparent.SetClamped(coloured ? 0 : 1);
            if (coloured) key.Color.SetClamped(int(GetPaletteColor(colour) & 0xFFFFFF));
        }
    }
    return keys;
}

std::string ResetOldColourSettings(std::string text) {
    const CIntSetting* const colours[] = {&status.ActBgColor,  &status.NoteFgColor, &status.NoteBgColor,
                                          &status.WkspFgColor, &status.WkspBgColor, &status.MarkFgColor,
                                          &status.MarkBgColor, &status.HpColor,     &status.WpBkColor,
                                          &status.WpTxtColor};
    const size_t section = text.find("[Settings]\r\n");
    if (section == std::string::npos) return text;
    for (const CIntSetting* colour : colours) {
        // The section ends at the next line starting with a bracket, or at the end of the text. It
        // is found anew for each setting because replacements shift it.
        const size_t end = std::min(text.find("\n[", section), text.size());
        // The leading newline and the equals sign make the whole name match, not the tail or start
        // of a longer one.
        const std::string member = std::string("\n") + colour->Name() + "=";
        const size_t at = text.find(member, section);
        if (at == std::string::npos || at >= end) continue;  // a missing line reads as the default
        const size_t value = at + member.size();
        // Stops before the line break, so the line keeps its ending.
        const size_t line_end = std::min(text.find_first_of("\r\n", value), text.size());
        text.replace(value, line_end - value, std::to_string(colour->Default()));
    }
    return text;
}
