// The help files as data: lines, topic layout, contents and search (see menus/private/helpfile.h).
#include "menus/private/helpfile.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

// Splits the bytes of a help file into lines, finds one topic between its begin and end markers,
// lays it out as pages and a contents list, and searches its text. Load comes first, since the
// other steps work with indexes into its lines; LayoutHelpTopic then fills the topic that the page
// lookup and the search read. A line holding both braces is a marker: it steers the layout and is
// not page text. A topic's indexes fit only the file contents it was laid out from, so another
// Load calls for a new layout.
bool bIsMarkerText(const std::string& text) {
    return text.find('{') != std::string::npos && text.find('}') != std::string::npos;
}

// "{KEY B}": the marker names key (followed by a blank, ":" or "}") and holds the letter after the key.
bool bMarkerIs(std::string_view marker, std::string_view key, char letter) {
    if (marker.size() < key.size() + 2 || marker.substr(1, key.size()) != key) return false;
    const std::string_view rest = marker.substr(1 + key.size());
    // A digit here means the key is only the front part of a longer number: key "ICON 1" must not
    // match "{ICON 12 B}", where the rest starts with "2".
    if (rest.empty() || std::isdigit(static_cast<unsigned char>(rest[0]))) return false;
    // With letter 0 the marker must hold the key and nothing else. Otherwise "{ICON B}" with key
    // "ICON" leaves " B}", which starts with a blank and holds the B.
    return letter == 0 ? rest == "}" : rest.find(letter) != std::string_view::npos && rest[0] == ' ';
}

// "{#12}" -> 12; 0 for any other marker.
int SectionNumberOf(std::string_view marker) {
    if (marker.size() < 4 || marker[1] != '#' || marker.back() != '}') return 0;
    int number = 0;
    for (const char c : marker.substr(2, marker.size() - 3)) {
        // The limit is tested before the next digit is added, so the number can't pass 999999 and
        // int can't overflow.
        if (!std::isdigit(static_cast<unsigned char>(c)) || number > 99999) return 0;
        number = number * 10 + (c - '0');
    }
    return number;
}

// The number a contents line starts with; 0 when none.
int ContentsNumberOf(const std::string& text) {
    // For an empty or blank line this is npos, so the loop doesn't run and the result is 0. "  12
    // Volume" gives 12.
    size_t at = text.find_first_not_of(' ');
    int number = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && number <= 99999; ++at)
        number = number * 10 + (text[at] - '0');
    return number;
}

// MarkerOf gives an empty view for a text line, which bMarkerIs turns down by its length. The
// result is -1 when no line matches.
int FindMarker(const CHelpFile& file, int from, std::string_view key, char letter) {
    const int count = int(file.Lines().size());
    for (int line = from; line < count; ++line)
        if (bMarkerIs(file.MarkerOf(line), key, letter)) return line;
    return -1;
}

// Counts with the splitter itself, so the layout reserves exactly the pieces SplitHelpLine gives;
// an empty line still takes one.
int CountDisplayLines(const std::string& text, bool large_font) {
    return int(SplitHelpLine(text, large_font).size());
}

// The cast matters: tolower is undefined for the negative values that characters above 127 can
// have in a signed char.
char FoldCase(char c) {
    return char(std::tolower(static_cast<unsigned char>(c)));
}

bool bMatchesAt(const std::string& text, size_t column, std::string_view find) {
    if (column + find.size() > text.size()) return false;
    for (size_t i = 0; i < find.size(); ++i)
        if (FoldCase(text[column + i]) != FoldCase(find[i])) return false;
    return true;
}

}  // namespace

// The old lines go first, so a refused file leaves the object empty instead of still holding the
// previous help.
bool CHelpFile::Load(std::string_view bytes, std::string* error) {
    m_lines.clear();
    if (bytes.size() > HELP_FILE_MAX_BYTES) {
        if (error) *error = "The help file is too large.";
        return false;
    }
    std::string text;
    const auto finish_line = [this, &text] {
        SHelpLine line;
        line.marker = bIsMarkerText(text);
        // A heading is a text line that directly follows a marker. This must be worked out before
        // the push, while back() is still the previous line.
        line.heading = !m_lines.empty() && m_lines.back().marker && !line.marker;
        line.text = std::move(text);
        m_lines.push_back(std::move(line));
        text.clear();
    };
    for (size_t at = 0; at < bytes.size(); ++at) {
        const char c = bytes[at];
        if (c == '\r' || c == '\n') {
            // CR LF counts as one line end, and a lone CR or LF as one too: "a\r\n\r\nb" gives
            // "a", an empty line and "b".
            if (c == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') ++at;
            finish_line();
            continue;
        }
        // An overlong line is continued as a further line. Testing before the character is added
        // means a line of exactly HELP_LINE_MAX characters leaves no empty line behind it.
        if (int(text.size()) == HELP_LINE_MAX) finish_line();
        text += c == '\0' || c == '\t' ? ' ' : c;
    }
    if (!text.empty()) finish_line();
    return true;
}

// Gives the part from the first opening to the last closing brace. It is a view into the stored
// line and dies with the next Load; a line with the braces the wrong way round gives an empty
// view.
std::string_view CHelpFile::MarkerOf(int line) const {
    if (line < 0 || line >= int(m_lines.size()) || !m_lines[line].marker) return {};
    const std::string& text = m_lines[line].text;
    const size_t first = text.find('{');
    const size_t last = text.rfind('}');
    if (last < first) return {};
    return std::string_view(text).substr(first, last - first + 1);
}

std::vector<std::string> SplitHelpLine(const std::string& text, bool large_font) {
    std::vector<std::string> pieces;
    std::string rest = text;
    while (large_font && int(rest.size()) > HELP_LARGE_LINE_CHARS) {
        // The first blank at or after the limit is preferred, so a piece may be longer than the
        // limit. With a limit of 10, "abcdefgh ijklm nop" splits into "abcdefgh ijklm" and "nop".
        // Only when no blank follows is an earlier one used, and failing that the text is cut at
        // the limit; a cut of 0 is ruled out because the loop would gain nothing from it.
        size_t cut = rest.find(' ', HELP_LARGE_LINE_CHARS);
        if (cut == std::string::npos) cut = rest.rfind(' ', HELP_LARGE_LINE_CHARS);
        if (cut == std::string::npos || cut == 0) cut = HELP_LARGE_LINE_CHARS;
        pieces.push_back(rest.substr(0, cut));
        rest.erase(0, cut < rest.size() && rest[cut] == ' ' ? cut + 1 : cut);
    }
    pieces.push_back(rest);
    return pieces;
}

bool LayoutHelpTopic(const CHelpFile& file, const SHelpKey& key, int lines_per_page, bool large_font,
                     SHelpTopic* topic) {
    *topic = SHelpTopic{};
    const int begin = FindMarker(file, 0, key.key, 'B');
    if (begin < 0 || lines_per_page < 1) return false;
    const int end_marker = FindMarker(file, begin + 1, key.key, 'E');
    // A topic without an end marker runs to the end of the file.
    topic->end = end_marker < 0 ? int(file.Lines().size()) : end_marker;
    const bool document = key.kind == 'D' || key.kind == 'L';
    if (document) {
        topic->contents_begin = FindMarker(file, begin + 1, "Contents", 'B');
        // The search for the contents isn't bounded by the topic, so one that belongs to a later
        // topic has to be dropped here.
        if (topic->contents_begin >= topic->end) topic->contents_begin = -1;
        if (topic->contents_begin >= 0) {
            topic->contents_end = FindMarker(file, topic->contents_begin + 1, "Contents", 'E');
            if (topic->contents_end < 0 || topic->contents_end > topic->end) topic->contents_end = topic->end;
        }
    }
    int item_line = -1;
    int used = lines_per_page;  // the first text line opens the first page
    for (int line = begin + 1; line < topic->end; ++line) {
        const SHelpLine& help_line = file.Lines()[line];
        if (help_line.marker) {
            if (!key.item.empty() && bMarkerIs(file.MarkerOf(line), key.item, 0)) item_line = line;
            const int section = SectionNumberOf(file.MarkerOf(line));
            // Only entries already collected can match, and the first marker with a number wins,
            // as target is set only while negative.
            for (SHelpContentsEntry& entry : topic->contents)
                if (section && entry.number == section && entry.target < 0) entry.target = line;
            continue;
        }
        if (line > topic->contents_begin && line < topic->contents_end) {
            // Lines beyond the maximum are dropped from the list but still skipped, so they don't
            // turn up as page text.
            if (int(topic->contents.size()) < HELP_MAX_CONTENTS)
                topic->contents.push_back({line, ContentsNumberOf(help_line.text), -1});
            continue;
        }
        const int needed = CountDisplayLines(help_line.text, large_font);
        // With 10 lines per page and 8 used, a line needing 3 opens a new page and leaves 3 used.
        // A line taller than a page is not split: it starts its own page.
        if (used + needed > lines_per_page) {
            if (int(topic->pages.size()) == HELP_MAX_PAGES) {
                // Pulling the end back keeps the search and bIsHelpPageLine within the part that
                // has pages.
                topic->end = line;
                break;
            }
            topic->pages.push_back(line);
            used = 0;
        }
        used += needed;
    }
    // Sections a contents line names but that stand before it in the file (or nowhere) stay unreachable.
    if (topic->pages.empty()) topic->pages.push_back(begin + 1);
    topic->show_page = item_line < 0 ? 0 : FindHelpPage(*topic, item_line);
    return true;
}

int FindHelpPage(const SHelpTopic& topic, int line) {
    const auto after = std::upper_bound(topic.pages.begin(), topic.pages.end(), line);
    return after == topic.pages.begin() ? 0 : int(after - topic.pages.begin()) - 1;
}

bool bIsHelpPageLine(const CHelpFile& file, const SHelpTopic& topic, int line) {
    if (line < 0 || line >= topic.end || line >= int(file.Lines().size()) || file.Lines()[line].marker)
        return false;
    return !(line > topic.contents_begin && line < topic.contents_end);
}

// Searches from the given place to the end, then wraps round to the start. The place itself is
// included, so a caller who wants the next match must pass a column beyond the last one.
SHelpMatch FindHelpText(const CHelpFile& file, const SHelpTopic& topic, std::string_view text,
                        SHelpMatch from, bool in_contents, bool headings_only) {
    if (text.empty()) return {};
    int first = topic.pages.empty() ? 0 : topic.pages.front();
    int last = topic.end;
    if (in_contents) {
        if (topic.contents_begin < 0) return {};
        first = topic.contents_begin + 1;
        last = topic.contents_end;
    }
    if (from.line < first || from.line >= last) from = {first, 0};
    const auto accept = [&](int line) {
        const SHelpLine& help_line = file.Lines()[line];
        if (help_line.marker) return false;
        if (in_contents) return true;
        return bIsHelpPageLine(file, topic, line) && (!headings_only || help_line.heading);
    };
    const auto search_line = [&](int line, size_t column) -> SHelpMatch {
        if (!accept(line)) return {};
        const std::string& line_text = file.Lines()[line].text;
        for (; column < line_text.size(); ++column)
            if (bMatchesAt(line_text, column, text)) return {line, int(column)};
        return {};
    };
    for (int line = from.line; line < last; ++line) {
        const SHelpMatch match = search_line(line, line == from.line ? size_t(std::max(0, from.column)) : 0);
        if (match.line >= 0) return match;
    }
    for (int line = first; line <= from.line && line < last; ++line) {
        const SHelpMatch match = search_line(line, 0);
        if (match.line >= 0 && (match.line < from.line || match.column < from.column || from.column <= 0))
            return match;
    }
    return {};
}
