/*
 * Compiles the text form of the rewriting rules into the byte code and word lists of a CmdRuleSet.
 * cmd_compile_rules feeds the source line by line to a CCompiler, which appends to the set as it
 * goes and keeps the current section and open list between lines. Rules may name rules that come
 * later, so targets are first written as placeholders and filled in by Finish, which must run
 * after the last line. Errors travel as exceptions up to cmd_compile_rules, which turns them into
 * a message and an empty set. cmd_language_rules does this once for the built-in source.
 */
#include "speech/engine/cmd_rule_compiler.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <vector>

namespace {

// The position of a name is the class code that CompileRun writes, "digit" being 2, so reordering
// the names or inserting one changes the byte code.
constexpr const char* CLASS_NAMES[] = {"lower",     "upper",    "digit",   "letter", "blank",
                                       "separator", "sentence", "nonword", "vowel",  "consonant",
                                       "punct",     "trailing", "symbol",  "any"};
// Listed in the order the source must follow; the position is also the value of m_section.
constexpr const char* SECTION_NAMES[] = {"email", "punctuation", "normal"};

// Carries only the reason; cmd_compile_rules knows the line and adds its number.
struct CCompileError {
    std::string reason;
};

// Appends the low 16 bits, low byte first: 0x1234 becomes 34 12. Higher bits are dropped.
void PutWord(std::vector<uint8_t>* bytes, uint32_t value) {
    bytes->push_back(static_cast<uint8_t>(value & 0xFF));
    bytes->push_back(static_cast<uint8_t>(value >> 8 & 0xFF));
}

void PutLong(std::vector<uint8_t>* bytes, uint32_t value) {
    PutWord(bytes, value & 0xFFFF);
    PutWord(bytes, value >> 16);
}

// Splits a line into tokens: quoted texts (with a following "i") stay whole; "(" ends a group opener.
std::vector<std::string> Tokenise(const std::string& line) {
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < line.size()) {
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        std::string token;
        if (line[i] == '"') {
            token.push_back(line[i++]);
            while (i < line.size() && line[i] != '"') {
                // Keeps the backslash together with the character after it, so that \" does not
                // end the text. Unquote resolves the pair later.
                if (line[i] == '\\' && i + 1 < line.size()) token.push_back(line[i++]);
                token.push_back(line[i++]);
            }
            if (i >= line.size()) throw CCompileError{"unterminated text"};
            token.push_back(line[i++]);
            // The "i" counts only when it touches the closing quote; after a blank it would be a
            // token of its own.
            if (i < line.size() && line[i] == 'i') token.push_back(line[i++]);
        } else {
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) {
                token.push_back(line[i++]);
                // Lets "keep(digit" split into "keep(" and "digit". The closing ")" gets no such
                // treatment and needs a blank before it.
                if (token.back() == '(') break;
            }
        }
        tokens.push_back(token);
    }
    return tokens;
}

std::string Unquote(const std::string& token) {
    // Searching from the back finds the closing quote whether or not an "i" follows it.
    size_t end = token.rfind('"');
    std::string text;
    for (size_t i = 1; i < end; ++i) {
        if (token[i] == '\\' && i + 1 < end) {
            char c = token[++i];
            // Only \t and \v have a special meaning; after a backslash any other character stands
            // for itself, as in \" and \\.
            text.push_back(c == 't' ? '\t' : c == 'v' ? '\v' : c);
        } else {
            text.push_back(token[i]);
        }
    }
    // The length is written as a single byte in front of the text in the byte code.
    if (text.size() > 255) throw CCompileError{"text too long"};
    return text;
}

int ParseNumber(const std::string& text, int limit) {
    // Five digits at most keep std::stoi within the range of an int, so it cannot throw. Signs and
    // blanks are refused by the digit test.
    if (text.empty() || !std::all_of(text.begin(), text.end(), ::isdigit) || text.size() > 5)
        throw CCompileError{"bad number '" + text + "'"};
    int value = std::stoi(text);
    if (value > limit) throw CCompileError{"number out of range '" + text + "'"};
    return value;
}

class CCompiler {
public:
    explicit CCompiler(CmdRuleSet* rules) : m_rules(rules) {}

    void CompileLine(const std::string& line) {
        size_t first = line.find_first_not_of(" \t");
        // Tested before the list check, so blank lines and comments may stand inside a list, but a
        // list entry cannot begin with "#".
        if (first == std::string::npos || line[first] == '#') return;
        // List lines go on untokenised, because keys and values may contain blanks.
        if (m_list >= 0) return AddListEntry(line);
        std::vector<std::string> tokens = Tokenise(line);
        if (tokens[0] == "section") return StartSection(tokens);
        if (tokens[0] == "list") return StartList(tokens);
        if (tokens[0].size() < 2 || tokens[0][0] != 'R') throw CCompileError{"expected a rule"};
        if (m_section < 0) throw CCompileError{"rule before any section"};
        CompileRule(tokens);
    }

    void Finish() {
        if (m_list >= 0) throw CCompileError{"list without end"};
        // Fills up to four entries, the starts of the three sections and an end mark, so that
        // section s runs from entry s up to entry s + 1. A source with only an email section of 5
        // rules gives 0, 5, 5, 5.
        while (static_cast<int>(m_rules->section_first.size()) < 4)
            m_rules->section_first.push_back(static_cast<uint32_t>(m_rules->rule_offsets.size()));
        // Replaces each placeholder by the position of the target in rule_offsets, not by its rule
        // number or byte offset. Rule numbers are unique and at most 65535, so the position fits
        // in the two bytes, low byte first as in PutWord.
        for (auto [position, number] : m_fixups) {
            auto found = m_rule_index.find(number);
            if (found == m_rule_index.end()) throw CCompileError{"no rule R" + std::to_string(number)};
            m_rules->bytes[position] = static_cast<uint8_t>(found->second & 0xFF);
            m_rules->bytes[position + 1] = static_cast<uint8_t>(found->second >> 8);
        }
        // Orders the entries by key without regard to case. std::sort is not stable, so keys that
        // differ only in case come out in no fixed order.
        for (CmdWordList& list : m_rules->word_lists)
            std::sort(list.entries.begin(), list.entries.end(), [](const auto& a, const auto& b) {
                return std::lexicographical_compare(a.first.begin(), a.first.end(), b.first.begin(),
                                                    b.first.end(), [](char x, char y) {
                                                        return std::tolower(static_cast<unsigned char>(x)) <
                                                               std::tolower(static_cast<unsigned char>(y));
                                                    });
            });
    }

private:
    void StartSection(const std::vector<std::string>& tokens) {
        // The count of sections begun so far is the index of the one that must come next. A
        // section can be empty, but it cannot be skipped while a later one is given.
        int wanted = static_cast<int>(m_rules->section_first.size());
        if (tokens.size() != 2 || wanted > 2 || tokens[1] != SECTION_NAMES[wanted])
            throw CCompileError{"sections go email, punctuation, normal"};
        // Index of the first rule that will follow, which is also where the previous section ends.
        m_rules->section_first.push_back(static_cast<uint32_t>(m_rules->rule_offsets.size()));
        m_section = wanted;
    }

    void StartList(const std::vector<std::string>& tokens) {
        if (tokens.size() != 2) throw CCompileError{"list needs its number"};
        // A value of 0 or more switches CompileLine to reading entries until the "end" line.
        m_list = ParseNumber(tokens[1], 63);
        // Only ever grows: opening a list number again adds to its entries, and "list 3" in a
        // fresh set also creates empty lists 0 to 2.
        if (m_rules->word_lists.size() <= static_cast<size_t>(m_list))
            m_rules->word_lists.resize(static_cast<size_t>(m_list) + 1);
    }

    void AddListEntry(const std::string& line) {
        // True only when "end" is all there is on the line apart from blanks and tabs, so "end =
        // x" is still an ordinary entry.
        if (line.find_first_not_of(" \t") == line.find("end") &&
            line.find_last_not_of(" \t") == line.find("end") + 2) {
            m_list = -1;
            return;
        }
        // The first " = " divides the line, so the value may contain another one but the key may
        // not.
        size_t equals = line.find(" = ");
        if (equals == std::string::npos) throw CCompileError{"list entry needs ' = '"};
        auto trim = [](std::string text) {
            text.erase(0, text.find_first_not_of(' '));
            text.erase(text.find_last_not_of(' ') + 1);
            return text;
        };
        std::string value = line.substr(equals + 3);
        value.erase(value.find_last_not_of(" \r") + 1);
        // Quotes protect blanks at the edges of a value, since trailing ones were just stripped
        // from the raw text.
        if (value.size() >= 2 && value.front() == '"') value = Unquote(value);
        m_rules->word_lists[static_cast<size_t>(m_list)].entries.emplace_back(trim(line.substr(0, equals)),
                                                                              value);
    }

    int RuleNumber(const std::string& token) const {
        if (token.size() < 2 || token[0] != 'R')
            throw CCompileError{"expected a rule name, got '" + token + "'"};
        return ParseNumber(token.substr(1), 65535);
    }

    void PutTarget(int number) {
        // Notes the position before the two zero bytes are appended, so that it points at the
        // first of them.
        m_fixups.emplace_back(m_rules->bytes.size(), number);
        PutWord(&m_rules->bytes, 0);
    }

    void CompileRule(const std::vector<std::string>& tokens) {
        int number = RuleNumber(tokens[0]);
        // Must come before the offset is appended, while the size still equals the index this rule
        // is about to get. emplace refuses a number already present, which catches duplicates.
        if (!m_rule_index.emplace(number, m_rules->rule_offsets.size()).second)
            throw CCompileError{"rule R" + std::to_string(number) + " given twice"};
        m_rules->rule_offsets.push_back(static_cast<uint32_t>(m_rules->bytes.size()));
        // Control rules end here and consist of one word, plus a target for jump and call.
        if (tokens.size() >= 2 && CompileControl(tokens)) return;
        CompileRewrite(tokens, number);
    }

    bool CompileControl(const std::vector<std::string>& tokens) {
        const std::string& word = tokens[1];
        // "return" followed by more tokens is not a control rule: in "R5 return R9 : ..." it is an
        // option of a rewriting rule.
        if ((word == "clear" || word == "return") && tokens.size() == 2) {
            PutWord(&m_rules->bytes, word == "clear" ? CMD_RULE_CLEAR : CMD_RULE_RETURN);
            return true;
        }
        // "R5 call R9" is a control rule, while "R5 call R9 : digit" has ":" as its fourth token
        // and is left to CompileRewrite, where call is an option.
        if ((word != "jump" && word != "call") || (tokens.size() > 3 && tokens[3] == ":")) return false;
        if (tokens.size() != 3) throw CCompileError{word + " needs a target"};
        PutWord(&m_rules->bytes, word == "jump" ? CMD_RULE_JUMP : CMD_RULE_CALL);
        PutTarget(RuleNumber(tokens[2]));
        return true;
    }

    // Writes a rule as header word, number word, language mask, mode mask, the targets present,
    // the pattern, an end byte, the template and another end byte. Without options both masks have
    // all bits set, so nothing is restricted.
    void CompileRewrite(const std::vector<std::string>& tokens, int number) {
        uint32_t modes = 0xFFFFFFFF, languages = 0xFFFFFFFF;
        uint16_t header = 0;
        std::map<uint8_t, int> targets;
        static const std::map<std::string, uint8_t> TARGET_BITS = {
            {"return", 0x10}, {"miss", 0x08}, {"call", 0x04}, {"misscall", 0x02}, {"hit", 0x01}};
        size_t i = 1;
        for (; i < tokens.size() && tokens[i] != ":"; ++i) {
            const std::string& word = tokens[i];
            if (word == "known" || word == "unknown") {
                header |= word == "known" ? CMD_RULE_KNOWN_ONLY : CMD_RULE_UNKNOWN_ONLY;
                continue;
            }
            if (i + 1 >= tokens.size()) throw CCompileError{"'" + word + "' needs a value"};
            if (word == "modes" || word == "languages") {
                // The masks are hexadecimal. std::stoul reports bad text with a standard exception
                // instead of CCompileError, which is why cmd_compile_rules has a second handler.
                uint32_t value = static_cast<uint32_t>(std::stoul(tokens[++i], nullptr, 16));
                (word == "modes" ? modes : languages) = value;
            } else if (TARGET_BITS.count(word)) {
                targets[TARGET_BITS.at(word)] = RuleNumber(tokens[++i]);
                // The target bits go into the high byte of the header; "return" sets 0x1000 and
                // "hit" 0x0100.
                header = static_cast<uint16_t>(header | TARGET_BITS.at(word) << 8);
            } else {
                throw CCompileError{"unknown rule option '" + word + "'"};
            }
        }
        if (i >= tokens.size()) throw CCompileError{"rule without ':'"};
        std::vector<uint8_t>& bytes = m_rules->bytes;
        PutWord(&bytes, header);
        PutWord(&bytes, static_cast<uint32_t>(number));
        PutLong(&bytes, languages);
        PutLong(&bytes, modes);
        // Targets go out in this fixed order whatever their order in the source, so the header
        // bits alone tell which target each word is.
        for (uint8_t bit : {uint8_t{0x10}, uint8_t{0x08}, uint8_t{0x04}, uint8_t{0x02}, uint8_t{0x01}})
            if (targets.count(bit)) PutTarget(targets[bit]);
        size_t position = i + 1;
        CompilePattern(tokens, &position, false);
        bytes.push_back(CMD_RULE_END);
        // The "->" part is optional. Without it the template is empty, but its end byte is still
        // written.
        if (position < tokens.size()) {
            if (tokens[position] != "->")
                throw CCompileError{"expected '->', got '" + tokens[position] + "'"};
            ++position;
            // Tokens are never empty, so the empty end mark matches none and the template takes
            // the rest of the line.
            CompileTemplate(tokens, &position, "");
        }
        bytes.push_back(CMD_RULE_END);
        if (position != tokens.size()) throw CCompileError{"text after the template"};
    }

    // Compiles template items up to the token given as end and leaves the position on that token,
    // or past the last token when it is not found. The caller decides whether a missing end is an
    // error.
    void CompileTemplate(const std::vector<std::string>& tokens, size_t* position, const std::string& end) {
        std::vector<uint8_t>& bytes = m_rules->bytes;
        static const std::map<std::string, uint8_t> SOURCES = {{"first", CMD_SELECT_FIRST_DIGIT},
                                                               {"last", CMD_SELECT_LAST_DIGIT},
                                                               {"number", CMD_SELECT_NUMBER}};
        // A select is recognised only at the head of the template, before the alternatives that
        // "|" separates.
        if (*position + 1 < tokens.size() && tokens[*position] == "select") {
            if (!SOURCES.count(tokens[*position + 1]))
                throw CCompileError{"select needs first, last or number"};
            bytes.push_back(CMD_TEMPLATE_SELECT);
            bytes.push_back(SOURCES.at(tokens[*position + 1]));
            *position += 2;
        }
        for (; *position < tokens.size() && tokens[*position] != end; ++*position) {
            const std::string& token = tokens[*position];
            if (token == "|") {
                bytes.push_back(CMD_TEMPLATE_OR);
            } else if (token[0] == '"') {
                // An "i" after the text has no effect in a template, because Unquote drops it and
                // no case flag is written.
                std::string text = Unquote(token);
                bytes.push_back(CMD_ELEMENT_TEXT);
                bytes.push_back(static_cast<uint8_t>(text.size()));
                bytes.insert(bytes.end(), text.begin(), text.end());
            } else if (token[0] == '$') {
                bytes.push_back(CMD_ELEMENT_VARIABLE);
                bytes.push_back(static_cast<uint8_t>(ParseNumber(token.substr(1), CMD_VARIABLES - 1)));
            } else {
                throw CCompileError{"bad template item '" + token + "'"};
            }
        }
    }

    // Elements up to the end of the tokens, "->", or (in a group) ")".
    void CompilePattern(const std::vector<std::string>& tokens, size_t* position, bool in_group) {
        // Every element writes at least two bytes, so an unchanged size at the end means that the
        // pattern had none.
        size_t start = m_rules->bytes.size();
        for (; *position < tokens.size(); ++*position) {
            const std::string& token = tokens[*position];
            // Inside a group this leads to the missing ")" error below, since a group must be
            // closed before the template.
            if (token == "->") break;
            if (token == ")") {
                if (!in_group) throw CCompileError{"')' without a group"};
                // Leaves the position on ")" for CompileGroup. This return also skips the empty
                // pattern check, so a group may have no elements.
                return;
            }
            CompileElement(tokens, position);
        }
        if (in_group) throw CCompileError{"group without ')'"};
        if (m_rules->bytes.size() == start) throw CCompileError{"empty pattern"};
    }

    // Compiles one element and leaves the position on its last token, which the loop in
    // CompilePattern then steps over. Quotes are tested first, so a text that holds "(" or "$" is
    // not taken for a group or a variable.
    void CompileElement(const std::vector<std::string>& tokens, size_t* position) {
        const std::string& token = tokens[*position];
        std::vector<uint8_t>& bytes = m_rules->bytes;
        if (token[0] == '"') {
            std::string text = Unquote(token);
            bytes.push_back(
                static_cast<uint8_t>(CMD_ELEMENT_TEXT | (token.back() == 'i' ? CMD_FOLD_CASE : 0)));
            bytes.push_back(static_cast<uint8_t>(text.size()));
            bytes.insert(bytes.end(), text.begin(), text.end());
        } else if (token[0] == '$') {
            bytes.push_back(CMD_ELEMENT_VARIABLE);
            bytes.push_back(static_cast<uint8_t>(ParseNumber(token.substr(1), CMD_VARIABLES - 1)));
        } else if (token.back() == '(') {
            CompileGroup(tokens, position);
        } else {
            CompileRun(token);
        }
    }

    // Writes kind, number, the elements, a group end byte, the optional template and a rule end
    // byte. The elements go through CompilePattern again, so groups can be nested to any depth.
    void CompileGroup(const std::vector<std::string>& tokens, size_t* position) {
        std::string name = tokens[*position].substr(0, tokens[*position].size() - 1);
        auto [kind, number] = GroupKind(name);
        std::vector<uint8_t>& bytes = m_rules->bytes;
        bytes.push_back(kind);
        bytes.push_back(number);
        ++*position;
        CompilePattern(tokens, position, true);
        bytes.push_back(CMD_GROUP_END);
        // The position is on ")" here. A "[" directly after it opens the group's own template, and
        // the step of two moves past both tokens; otherwise the position stays on ")".
        if (*position + 1 < tokens.size() && tokens[*position + 1] == "[") {
            *position += 2;
            CompileTemplate(tokens, position, "]");
            if (*position >= tokens.size()) throw CCompileError{"template without ']'"};
        }
        bytes.push_back(CMD_RULE_END);
    }

    std::pair<uint8_t, uint8_t> GroupKind(const std::string& name) const {
        static const std::map<std::string, std::pair<uint8_t, uint8_t>> FIXED = {
            {"keep", {CMD_GROUP_KEEP, 0}},
            {"drop", {CMD_GROUP_DROP, 0}},
            {"opt", {CMD_GROUP_OPTIONAL, 0}},
            {"replace", {CMD_GROUP_REPLACE, 0}},
            {"insert", {CMD_GROUP_INSERT, 0}},
            {"append", {CMD_GROUP_INSERT, CMD_INSERT_AFTER}},
            {"prepend", {CMD_GROUP_INSERT, CMD_INSERT_BEFORE}},
            {"number", {CMD_GROUP_NUMBER, 0}},
            {"acronym", {CMD_GROUP_ACRONYM, 0}}};
        if (FIXED.count(name)) return FIXED.at(name);
        // The number is part of the name: "store3(" gives the store kind with number 3. A bare
        // "store(" fails in ParseNumber, which refuses empty text.
        if (name.rfind("store", 0) == 0)
            return {CMD_GROUP_STORE, static_cast<uint8_t>(ParseNumber(name.substr(5), CMD_VARIABLES - 1))};
        if (name.rfind("list", 0) == 0) {
            int list = ParseNumber(name.substr(4), 63);
            // Checked at once and not through a fixup, so a list has to stand above the rules that
            // use it.
            if (static_cast<size_t>(list) >= m_rules->word_lists.size())
                throw CCompileError{"no word list " + name};
            return {CMD_GROUP_LOOKUP, static_cast<uint8_t>(list)};
        }
        throw CCompileError{"unknown group '" + name + "('"};
    }

    // Writes a character class with its repeat counts as three bytes. "!digit{2,4}" gives code 2
    // with the negate flag, then 2 and 4; plain "digit" gives 2, 1, 1.
    void CompileRun(const std::string& token) {
        bool negate = token[0] == '!';
        std::string name = token.substr(negate ? 1 : 0);
        int minimum = 1, maximum = 1;
        size_t brace = name.find('{');
        if (brace != std::string::npos) {
            // With "}" known to be last, the length computed on the next line cannot go below
            // zero.
            if (name.back() != '}') throw CCompileError{"bad count in '" + token + "'"};
            std::string counts = name.substr(brace + 1, name.size() - brace - 2);
            name.resize(brace);
            size_t comma = counts.find(',');
            minimum = ParseNumber(counts.substr(0, comma), 63);
            // Without a comma both bounds come from the same number, so "{3}" means exactly three;
            // "{2,*}" sets no upper bound.
            std::string upper =
                comma == std::string::npos ? counts.substr(0, comma) : counts.substr(comma + 1);
            maximum = upper == "*" ? CMD_COUNT_UNLIMITED : ParseNumber(upper, 63);
        }
        auto found = std::find(std::begin(CLASS_NAMES), std::end(CLASS_NAMES), name);
        if (found == std::end(CLASS_NAMES)) throw CCompileError{"unknown element '" + token + "'"};
        uint8_t kind = static_cast<uint8_t>(found - std::begin(CLASS_NAMES));
        m_rules->bytes.push_back(static_cast<uint8_t>(kind | (negate ? CMD_NEGATE : 0)));
        m_rules->bytes.push_back(static_cast<uint8_t>(minimum));
        m_rules->bytes.push_back(static_cast<uint8_t>(maximum));
    }

    // Not owned; the caller's set must outlive the compiler.
    CmdRuleSet* m_rules;
    // Index of the current section, or -1 before the first, when rules are refused but lists are
    // allowed.
    int m_section = -1;
    // Number of the list being read, or -1 outside a list.
    int m_list = -1;
    // Rule number to its index in rule_offsets.
    std::map<int, size_t> m_rule_index;
    // Byte position of each placeholder and the rule number wanted there. Positions stay right
    // when the byte vector grows, which pointers would not.
    std::vector<std::pair<size_t, int>> m_fixups;
};

}  // namespace

bool cmd_compile_rules(std::string_view source, CmdRuleSet* rules, std::string* error) {
    *rules = CmdRuleSet{};
    CCompiler compiler(rules);
    std::string text(source);
    std::replace(text.begin(), text.end(), '\r', '\n');  // CR LF gives an empty line between
    int line_number = 0;
    try {
        // One line up to each newline, and the rest after the last one when there is any. (A string stream
        // would bring in the locales at the engine's first clause.)
        for (size_t start = 0; start < text.size();) {
            // The last line may lack a newline; find then gives npos and the minimum becomes the
            // end of the text.
            const size_t end = std::min(text.find('\n', start), text.size());
            ++line_number;
            compiler.CompileLine(text.substr(start, end - start));
            start = end + 1;
        }
        line_number = 0;
        compiler.Finish();
    } catch (const CCompileError& failure) {
        *error = "line " + std::to_string(line_number) + ": " + failure.reason;
        *rules = CmdRuleSet{};
        return false;
    } catch (const std::exception& failure) {
        *error = "line " + std::to_string(line_number) + ": " + failure.what();
        *rules = CmdRuleSet{};
        return false;
    }
    return true;
}

const CmdRuleSet& cmd_language_rules() {
    static const CmdRuleSet rules = [] {
        CmdRuleSet compiled;
        std::string error;
        // A failed compile leaves a set without section starts. Compiling an empty source instead
        // gives a complete set with no rules and section starts 0, 0, 0, 0. The error text is
        // dropped.
        if (!cmd_compile_rules(cmd_rule_source, &compiled, &error)) cmd_compile_rules("", &compiled, &error);
        return compiled;
    }();
    return rules;
}
