// gen-vocab, activities: builds the starter activities (data/vocab/activities.txt) into the activity area
// with the device's own activity code, and makes the first one current.
#include "tools/gen-vocab/gen_activities.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "base/Settings.h"
#include "base/fncodes.h"
#include "base/msgtext.h"
#include "platform/gdi.h"
#include "screen/activity.h"
#include "tools/gen-vocab/rgb_text.h"
#include "vocab/dbase.h"

namespace {

// Feeds activity lines through one cursor, SActivitySource, which remembers the open activity, its
// frame and the next place to try in the row. ReadLine picks a reader by the first word: ACTIVITY
// resets the cursor, KEY takes the place NextPlace finds, and MORE closes the frame so that the
// following KEY opens another. TOOL lines need no open activity, and places that bIsActTool
// reports are skipped when keys are laid out. A bad line sets failed but reading goes on, so one
// run can list several errors.
struct SActivitySource {
    std::string name;
    int line_number = 0;
    bool failed = false;
    int activity = -1;  // the activity being filled
    int frame = 0;
    int next_key = 0;
    bool frame_closed = false;  // a MORE key ended the frame

    void Fail(const std::string& reason) {
        std::fprintf(stderr, "%s:%d: %s\n", name.c_str(), line_number, reason.c_str());
        failed = true;
    }
};

// "RRGGBB" as a COLORREF (0x00BBGGRR); -1 when it is not six hexadecimal digits.
int FunctionCode(const std::string& name) {
    // The position in fcode_names is itself the function code; the match is exact, including case.
    for (int code = 0; code < NUM_FCODE_NAMES; ++code)
        if (name == fcode_names[code]) return code;
    return -1;
}

// The stored text of a source text: {NAME} becomes FUNC_MARK and the code; false on an unknown name.
// A message that ends in words gets a closing blank, so that the next message follows as a new word.
bool ParseMessage(SActivitySource& source, const std::string& text, std::string* message) {
    bool ends_in_words = false;
    for (size_t i = 0; i < text.size(); ++i) {
        ends_in_words = text[i] != '{';
        if (ends_in_words) {
            message->push_back(text[i]);
            continue;
        }
        const size_t end = text.find('}', i);
        // An opening brace without a closing one and an unknown name both end up as code -1.
        const int code = end == std::string::npos ? -1 : FunctionCode(text.substr(i + 1, end - i - 1));
        if (code < 0) {
            source.Fail("unknown function in " + text);
            return false;
        }
        message->push_back(char(FUNC_MARK));
        message->push_back(char(code));
        // Moves to the closing brace; the loop's increment then steps over it.
        i = end;
    }
    // "hello" is stored as "hello ", while a text ending in {NAME} gets no blank. When
    // ends_in_words is set, at least one character was appended, so back() is valid.
    if (ends_in_words && message->back() != ' ') message->push_back(' ');
    return true;
}

// Labels are read as a single word, so underscores in the source stand for blanks: Good_morning
// shows as "Good morning".
std::string ShownLabel(std::string label) {
    for (char& c : label)
        if (c == '_') c = ' ';
    return label;
}

// "picture label = text" of KEY and TOOL lines.
bool ParseKeyFields(SActivitySource& source, std::istringstream& fields, const std::string& line,
                    std::string* picture, std::string* label, std::string* message) {
    std::string equals;
    fields >> *picture >> *label >> equals;
    // Searched in the whole line and not in the stream, so the text after the first " = " keeps
    // its blanks and may contain further equals signs.
    const size_t at = line.find(" = ");
    if (equals != "=" || at == std::string::npos) {
        source.Fail("a key needs: picture label = text");
        return false;
    }
    if (picture->size() > size_t(ACT_ICON_NAME_LEN) || label->size() > size_t(ACT_NAME_LEN)) {
        source.Fail("picture name of 8 or label of 32 characters at most");
        return false;
    }
    *label = ShownLabel(*label);
    return ParseMessage(source, line.substr(at + 3), message);
}

void ReadTool(SActivitySource& source, std::istringstream& fields, const std::string& line) {
    int key = -1;
    fields >> key;
    if (key < 0 || key >= KeysPerRow()) return source.Fail("TOOL key outside the activity row");
    std::string picture, label, message;
    if (!ParseKeyFields(source, fields, line, &picture, &label, &message)) return;
    const char record_key[2] = {char(ACT_TOOL_KIND), char(key)};
    if (StoreDbRecord(ACT_AREA, record_key, 2, message.data(), int(message.size()), picture.c_str(),
                      label.c_str(), 0, plat::WHITE, nullptr, nullptr, 0) != DB_OK)
        source.Fail("tool key given twice");
}

// Stores the activity's header again with this frame count.
void SetFrameCount(SActivitySource& source, int frames) {
    // WriteActivityHeader takes the full header, so the other fields are read first and passed
    // back unchanged.
    SActivityHeader h;
    ReadActivityHeader(source.activity, &h.type, &h.flag, &h.numFrames, h.icon, h.name, h.prompt, &h.colour);
    WriteActivityHeader(source.activity, h.type, h.flag, frames, h.icon, h.name, h.prompt, h.colour);
}

void ReadActivity(SActivitySource& source, std::istringstream& fields) {
    std::string picture, colour, name;
    fields >> picture >> colour;
    std::getline(fields >> std::ws, name);
    const int colour_ref = ParseRgb(colour);
    if (colour_ref < 0) return source.Fail("colour must be RRGGBB");
    if (name.empty() || name.size() > 20) return source.Fail("activity name of 1 to 20 characters");
    if (FindActivityByName(name.c_str()) >= 0) return source.Fail("activity given twice: " + name);
    const int activity = AllocateActivityNumber();
    if (CreateActivityHeader(picture.c_str(), name.c_str(), "", 1, 0, activity, colour_ref, -1) != DB_OK)
        return source.Fail("cannot store the activity");
    // Still -1 when this is the first activity stored from the source; that one becomes current,
    // at row 0.
    if (source.activity < 0) {
        status.CrntActivity.SetClamped(activity);
        status.CrntActRow.SetClamped(0);
        status.GetActivity.SetClamped(0);
    }
    // Moved on after the header is stored. A refused ACTIVITY line leaves the previous activity
    // open for the lines below it, but failed already makes the whole run fail.
    source.activity = activity;
    source.frame = 0;
    source.next_key = 0;
    source.frame_closed = false;
}

void ReadPrompt(SActivitySource& source, std::istringstream& fields) {
    std::string prompt;
    std::getline(fields >> std::ws, prompt);
    if (source.activity < 0) return source.Fail("PROMPT before ACTIVITY");
    if (prompt.size() > size_t(ACTPROMPTLEN)) return source.Fail("prompt longer than 32 characters");
    SActivityHeader h;
    ReadActivityHeader(source.activity, &h.type, &h.flag, &h.numFrames, h.icon, h.name, h.prompt, &h.colour);
    WriteActivityHeader(source.activity, h.type, h.flag, h.numFrames, h.icon, h.name, prompt.c_str(),
                        h.colour);
}

// The next free place of the frame (a new frame after a MORE key); -1 when the frame is full.
int NextPlace(SActivitySource& source) {
    // The first KEY after MORE opens the new frame, not MORE itself, so a MORE with no key after
    // it does not raise the frame count. Once MAX_FRAMES frames are in use the key is refused.
    if (source.frame_closed) {
        if (source.frame + 1 >= MAX_FRAMES) return -1;
        ++source.frame;
        source.next_key = 0;
        source.frame_closed = false;
        SetFrameCount(source, source.frame + 1);
    }
    // Steps over tool places, then hands out one and moves past it: with a tool at 0, the first
    // key gets 1 and next_key becomes 2.
    while (source.next_key < KeysPerRow() && bIsActTool(source.next_key))
        ++source.next_key;
    return source.next_key < KeysPerRow() ? source.next_key++ : -1;
}

void ReadKey(SActivitySource& source, std::istringstream& fields, const std::string& line) {
    if (source.activity < 0) return source.Fail("KEY before ACTIVITY");
    std::string picture, label, message;
    if (!ParseKeyFields(source, fields, line, &picture, &label, &message)) return;
    const int key = NextPlace(source);
    if (key < 0) return source.Fail("the frame is full");
    WriteActivityKey(source.activity, source.frame, key, message.data(), int(message.size()), picture.c_str(),
                     label.c_str(), 0, plat::WHITE, 0, nullptr, 0);
}

void ReadMore(SActivitySource& source) {
    if (source.activity < 0 || source.frame_closed) return source.Fail("MORE needs keys before it");
    const int last = KeysPerRow() - 1;
    // MORE takes the last place of the row, even when earlier ones are empty. It is refused when a
    // key already used that place, which leaves next_key past it, or when a tool holds it.
    if (source.next_key > last || bIsActTool(last)) return source.Fail("no place left for the MORE key");
    const char message[2] = {char(FUNC_MARK), char(FN_MORE_ITEMS)};
    WriteActivityKey(source.activity, source.frame, last, message, 2, "fastfwrd", "MORE", 0, plat::WHITE, 0,
                     nullptr, 0);
    // Until NextPlace opens the next frame, a second MORE is refused.
    source.frame_closed = true;
}

void ReadLine(SActivitySource& source, const std::string& line) {
    if (line.empty() || line[0] == '#') return;
    std::istringstream fields(line);
    std::string kind;
    fields >> kind;
    if (kind == "TOOL") {
        ReadTool(source, fields, line);
    } else if (kind == "ACTIVITY") {
        ReadActivity(source, fields);
    } else if (kind == "PROMPT") {
        ReadPrompt(source, fields);
    } else if (kind == "KEY") {
        ReadKey(source, fields, line);
    } else if (kind == "MORE") {
        ReadMore(source);
    } else {
        source.Fail("unknown line " + kind);
    }
}

}  // namespace

bool ReadActivitySource(const std::string& path) {
    SActivitySource source;
    source.name = path;
    std::ifstream file(path);
    if (!file) {
        std::fprintf(stderr, "gen-vocab: cannot read %s\n", path.c_str());
        return false;
    }
    for (std::string line; std::getline(file, line);) {
        ++source.line_number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ReadLine(source, line);
    }
    // Runs once all lines are read, even when some of them failed.
    RebuildActivityTable();
    return !source.failed;
}
