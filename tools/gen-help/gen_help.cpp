// gen-help document KEY SOURCE OUTPUT | gen-help context - SOURCE OUTPUT
//
// Turns a help text source (plain ASCII, see data/help/) into a help file of the help viewer: CR LF lines
// filled for both fonts of the viewer, between the viewer's markers.
//
// A document source (the manual, the lesson plan) starts with "TITLE: text"; "== Title" starts a numbered
// section. The file gets "{KEY B}", the title, a table of contents ("{Contents B}" ... "{Contents E}", one
// line "<n>  Title" per section), each section as "{#n}" and its heading, and "{KEY E}".
//
// A context source holds topics: "@T022 Title" (the key function 22), "@M1094 Title" (menu 1094) and, inside
// a menu topic, "@M1094:2 Title" (the menu's item 2). Each topic becomes "{T022 B}" ... "{T022 E}"; an item
// becomes the marker "{M1094:2}" and its heading.
//
// In both, paragraphs are separated by blank lines and filled to the line width; a line starting with "- "
// or with a step number ("1. ") is a list item (indented lines after it continue it, under its text), any
// other line starting with two blanks is kept as it stands. Braces are refused (they would make
// markers), so are bytes outside printable ASCII.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The help viewer shows a line as it stands in its small font (97 characters fit the page) and cuts it in
// its large font at the first blank from the 45th character on, the rest going on the next display line
// (51 characters fit there). A filled line is made of two such parts, so that both fonts show even lines:
// words up to where the large font cuts, then words while the rest stays within 45 characters.
constexpr size_t LARGE_CUT_CHARS = 45;
constexpr size_t LARGE_FIT_CHARS = 51;
// The most blanks added to move the large font's cut before a long word.
constexpr size_t MAX_PADDING = 2;

struct SOutput {
    std::vector<std::string> lines;
    void Add(const std::string& line) { lines.push_back(line); }
};

bool Fail(const std::string& source, int line, const std::string& why) {
    std::cerr << "gen-help: " << source << ":" << line << ": " << why << "\n";
    return false;
}

bool CheckLine(const std::string& source, int number, const std::string& line) {
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '{' || c == '}') return Fail(source, number, "braces are reserved for markers");
        if (byte < 0x20 || byte > 0x7E) return Fail(source, number, "only printable ASCII is allowed");
    }
    return true;
}

// Fills words into lines of two large-font parts each; continuation lines start with indent.
void Fill(const std::string& text, const std::string& first_prefix, const std::string& indent, SOutput& out) {
    std::istringstream words(text);
    std::string word;
    std::string line = first_prefix;
    bool empty = true;
    size_t cut = std::string::npos;  // where the large font cuts the line; npos: its first part is still open
    const auto start_line = [&] {
        out.Add(line);
        line = indent;
        empty = true;
        cut = std::string::npos;
    };
    while (words >> word) {
        for (;;) {
            const std::string longer = empty ? line + word : line + ' ' + word;
            const bool fits = cut == std::string::npos
                                  ? longer.size() < LARGE_CUT_CHARS || longer.size() <= LARGE_FIT_CHARS
                                  : longer.size() - cut - 1 <= LARGE_CUT_CHARS;
            if (fits || empty) {
                line = longer;
                empty = false;
                if (cut == std::string::npos && line.size() >= LARGE_CUT_CHARS) cut = line.size();
                break;
            }
            // A word that would carry the large font's first part past the page: a few more blanks put
            // the cut before it, where the small font shows only a wider space; else the line ends here.
            if (cut == std::string::npos && line.size() + MAX_PADDING >= LARGE_CUT_CHARS) {
                line.append(LARGE_CUT_CHARS - line.size(), ' ');
                cut = LARGE_CUT_CHARS;
                line += ' ' + word;
                break;
            }
            start_line();
        }
    }
    if (!empty) out.Add(line);
}

// The length of a list item's mark at the start of a line: "- " or a step number "12. "; 0 when none.
size_t ListMarkLength(const std::string& line) {
    if (line.rfind("- ", 0) == 0) return 2;
    size_t digits = 0;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9')
        ++digits;
    if (digits == 0 || line.compare(digits, 2, ". ") != 0) return 0;
    return digits + 2;
}

// Body text: paragraphs, list items and kept lines, in order.
class CBodyWriter {
public:
    explicit CBodyWriter(SOutput& out) : m_out(out) {}
    void Line(const std::string& line) {
        if (line.empty()) {
            Flush();
            if (!m_out.lines.empty() && !m_out.lines.back().empty() && m_pending_blank) m_out.Add("");
            m_pending_blank = false;
            return;
        }
        m_pending_blank = true;
        if (m_item && line.rfind("  ", 0) == 0) {
            m_text += " " + line.substr(line.find_first_not_of(' '));
        } else if (line.rfind("  ", 0) == 0) {
            Flush();
            m_out.Add(line);
        } else if (const size_t mark = ListMarkLength(line)) {
            Flush();
            m_item = true;
            m_mark = line.substr(0, mark);
            m_text = line.substr(mark);
        } else {
            m_text += (m_text.empty() ? "" : " ") + line;
        }
    }
    void Flush() {
        if (!m_text.empty())
            Fill(m_text, m_item ? m_mark : "", m_item ? std::string(m_mark.size(), ' ') : "", m_out);
        m_text.clear();
        m_item = false;
    }
    void EndBlock() {
        Flush();
        while (!m_out.lines.empty() && m_out.lines.back().empty())
            m_out.lines.pop_back();
        m_pending_blank = false;
    }

private:
    SOutput& m_out;
    std::string m_text;
    std::string m_mark;
    bool m_item = false;
    bool m_pending_blank = false;
};

bool ReadLines(const std::string& source, std::vector<std::string>& lines) {
    std::ifstream in(source, std::ios::binary);
    if (!in) return Fail(source, 0, "cannot read");
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        if (!CheckLine(source, number, line)) return false;
        lines.push_back(line);
    }
    return true;
}

// " 3  Title": the number right-aligned, so that the titles line up.
std::string SectionLine(size_t number, const std::string& title) {
    char text[32];
    std::snprintf(text, sizeof text, "%2zu  ", number);
    return text + title;
}

bool BuildDocument(const std::string& key, const std::string& source, SOutput& out) {
    std::vector<std::string> lines;
    if (!ReadLines(source, lines)) return false;
    if (lines.empty() || lines[0].rfind("TITLE: ", 0) != 0) return Fail(source, 1, "expected TITLE: text");
    std::vector<std::string> titles;
    for (const std::string& line : lines)
        if (line.rfind("== ", 0) == 0) titles.push_back(line.substr(3));
    out.Add("{" + key + " B}");
    out.Add(lines[0].substr(7));
    out.Add("{Contents B}");
    out.Add("Table of Contents");
    for (size_t section = 0; section < titles.size(); ++section)
        out.Add(SectionLine(section + 1, titles[section]));
    out.Add("{Contents E}");
    CBodyWriter body(out);
    int section = 0;
    for (size_t at = 1; at < lines.size(); ++at) {
        if (lines[at].rfind("== ", 0) == 0) {
            body.EndBlock();
            ++section;
            out.Add("");
            out.Add("{#" + std::to_string(section) + "}");
            out.Add(SectionLine(size_t(section), titles[size_t(section) - 1]));
            continue;
        }
        body.Line(lines[at]);
    }
    body.EndBlock();
    out.Add("{" + key + " E}");
    return true;
}

// "@T022 Title" -> key "T022", title "Title".
bool SplitTopicLine(const std::string& line, std::string& key, std::string& title) {
    const size_t blank = line.find(' ');
    if (blank == std::string::npos || blank < 3) return false;
    key = line.substr(1, blank - 1);
    title = line.substr(blank + 1);
    return key[0] == 'T' || key[0] == 'M';
}

bool BuildContext(const std::string& source, SOutput& out) {
    std::vector<std::string> lines;
    if (!ReadLines(source, lines)) return false;
    CBodyWriter body(out);
    std::string open_topic;
    for (size_t at = 0; at < lines.size(); ++at) {
        const std::string& line = lines[at];
        if (line.empty() || line[0] != '@') {
            if (open_topic.empty() && !line.empty()) return Fail(source, int(at + 1), "text outside a topic");
            body.Line(line);
            continue;
        }
        std::string key, title;
        if (!SplitTopicLine(line, key, title)) return Fail(source, int(at + 1), "expected @T<nnn> or @M<id>");
        body.EndBlock();
        const size_t colon = key.find(':');
        if (colon != std::string::npos) {
            if (key.substr(0, colon) != open_topic) return Fail(source, int(at + 1), "item outside its menu");
            out.Add("{" + key + "}");
            out.Add(title);
            continue;
        }
        if (!open_topic.empty()) out.Add("{" + open_topic + " E}");
        open_topic = key;
        out.Add("{" + key + " B}");
        out.Add(title);
    }
    body.EndBlock();
    if (!open_topic.empty()) out.Add("{" + open_topic + " E}");
    return true;
}

bool WriteOutput(const std::string& path, const SOutput& out) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        for (const std::string& line : out.lines)
            file << line << "\r\n";
        if (!file) return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: gen-help document KEY SOURCE OUTPUT | gen-help context - SOURCE OUTPUT\n";
        return 2;
    }
    const std::string kind = argv[1];
    SOutput out;
    const bool built = kind == "document" ? BuildDocument(argv[2], argv[3], out) : BuildContext(argv[3], out);
    if (!built) return 1;
    if (!WriteOutput(argv[4], out)) {
        std::cerr << "gen-help: cannot write " << argv[4] << "\n";
        return 1;
    }
    return 0;
}
