// The help files of the help viewer as data: the file split into lines, and one topic laid out into pages
// for a font, with its table of contents and the text search.
//
//     CHelpFile file;
//     if (!file.Load(bytes, &error)) ...                        // refused: too large
//     SHelpTopic topic;
//     if (LayoutHelpTopic(file, {'D', "Document", ""}, 20, false, &topic)) ... topic.pages ...
//
// File format: lines ended by CR LF (LF or CR alone are taken too), at most HELP_LINE_MAX characters (a
// longer line goes on in the next one). A line holding both "{" and "}" is a marker and is never shown;
// the marker is the text from the first "{" to the last "}". A topic runs from "{KEY B}" to "{KEY E}"; KEY
// is "Document" (the manual's body), "Lesson" (the lesson plan's body), "Contents" (the table of contents
// inside either), "M<menu id>" (a menu topic) or "T<function number in three digits>" (a key or tool topic).
// Inside a menu topic "{M<id>:<item>}" marks where the help of one item starts; inside a document "{#<n>}"
// marks where section n starts, which the contents line "<n> title" leads to. The line after any marker is
// a heading. Nothing here draws or touches files; any byte string is safe to load.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Files above this size are refused; the longest line read at once.
constexpr size_t HELP_FILE_MAX_BYTES = size_t{4} << 20;
constexpr int HELP_LINE_MAX = 127;
// The page index and the contents index hold at most this many entries.
constexpr int HELP_MAX_PAGES = 2047;
constexpr int HELP_MAX_CONTENTS = 512;
// In the large font a line longer than this takes two display lines.
constexpr int HELP_LARGE_LINE_CHARS = 45;

struct SHelpLine {
    std::string text;  // the line as shown (device text, no line end, NULs as blanks)
    bool marker = false;
    bool heading = false;  // the first line after a marker
};

class CHelpFile {
public:
    // Splits bytes into lines; false (error filled) when the file is larger than HELP_FILE_MAX_BYTES.
    bool Load(std::string_view bytes, std::string* error);
    const std::vector<SHelpLine>& Lines() const { return m_lines; }
    // The marker text of a marker line ("{...}"), "" for other lines.
    std::string_view MarkerOf(int line) const;

private:
    std::vector<SHelpLine> m_lines;
};

// Which topic to lay out: kind 'D', 'L', 'M' or 'T', key as in the file ("Document", "M1094", "T022"), and
// for a menu item its item marker ("M1094:3") or "".
struct SHelpKey {
    char kind = 'D';
    std::string key;
    std::string item;
};

struct SHelpContentsEntry {
    int line = 0;     // the contents line
    int number = 0;   // the section it leads to; 0 none
    int target = -1;  // the line of that section's marker; -1 when the section is missing
};

struct SHelpTopic {
    std::vector<int> pages;   // the first line of each page (never empty for a found topic)
    int end = 0;              // the end marker's line (or the number of lines when it is missing)
    int show_page = 0;        // the page to show first
    int contents_begin = -1;  // the contents section's begin and end marker lines; -1 none
    int contents_end = -1;
    std::vector<SHelpContentsEntry> contents;
};

// Lays out a topic in pages of lines_per_page display lines; false when the topic is not in the file.
bool LayoutHelpTopic(const CHelpFile& file, const SHelpKey& key, int lines_per_page, bool large_font,
                     SHelpTopic* topic);

// The display lines of one text line: one, or in the large font a line longer than HELP_LARGE_LINE_CHARS
// broken at the first blank after that many characters (else the last blank before) into pieces.
std::vector<std::string> SplitHelpLine(const std::string& text, bool large_font);

// The page holding a line (the last page starting at or before it).
int FindHelpPage(const SHelpTopic& topic, int line);
// True when a line is part of the topic's pages (not a marker, not inside the contents section).
bool bIsHelpPageLine(const CHelpFile& file, const SHelpTopic& topic, int line);

// A match of the find text: line and column.
struct SHelpMatch {
    int line = -1;
    int column = -1;
    bool operator==(const SHelpMatch&) const = default;
};
// Searches the topic's lines from `from` (inclusive) to the end, then from first_line up to `from`;
// case-insensitive at every column. in_contents: the contents lines are searched instead of the pages;
// headings_only: only heading lines. Returns the first match, or line -1.
SHelpMatch FindHelpText(const CHelpFile& file, const SHelpTopic& topic, std::string_view text,
                        SHelpMatch from, bool in_contents, bool headings_only);
