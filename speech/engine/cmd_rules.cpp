/*
 * Rewrites a clause of character cells by running one section of a compiled rule table over it,
 * word by word. par_process_input checks the section and hands the clause to a CRun, which copies
 * separators through and then tries rules, from the section's first or from the rule the last hit
 * named. For a rewrite rule that applies, a new CMatcher walks the pattern bytes with backtracking
 * over the text without its marks and gathers a replacement. The CRun writes that to the output or
 * splices it into its working copy for further rules. Variables, number state and return stack
 * live in the CRun, so they carry over from one word to the next.
 */
#include "speech/engine/cmd_rules.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "speech/engine/cmd_rule_compiler.h"

namespace {

constexpr int STEP_LIMIT = 20000;  // rule tries per run: a looping rule set ends the run, never hangs it

// Builds the set of class bits for one Latin-1 character. A character can hold several: 'y' is a
// lower case letter, a vowel and a consonant.
uint16_t ClassOf(uint8_t c) {
    uint16_t classes = CMD_CLASS_ANY;
    // 0xF7 and, in the next line, 0xD7 are the division and multiplication signs, which sit among
    // the accented letters.
    bool lower = (c >= 'a' && c <= 'z') || (c >= 0xDF && c != 0xF7);
    bool upper = (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
    if (lower) classes |= CMD_CLASS_LOWER | CMD_CLASS_LETTER;
    if (upper) classes |= CMD_CLASS_UPPER | CMD_CLASS_LETTER;
    if (c >= '0' && c <= '9') classes |= CMD_CLASS_DIGIT;
    if (classes & CMD_CLASS_LETTER) {
        // Letters above 127 are folded to 'a', so they all count as vowels, whatever their base
        // letter.
        char folded = static_cast<char>(std::tolower(c < 128 ? c : 'a'));
        bool vowel = std::strchr("aeiouy", folded) != nullptr;
        classes |= vowel ? CMD_CLASS_VOWEL : CMD_CLASS_CONSONANT;
        if (folded == 'y') classes |= CMD_CLASS_CONSONANT;
    }
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0xA0) classes |= CMD_CLASS_BLANK;
    if (classes & CMD_CLASS_BLANK || c == CMD_CLAUSE_END || c == 0) classes |= CMD_CLASS_SEPARATOR;
    // strchr also finds the terminating zero of its string, so a zero character needs the extra
    // test here and in the similar lines below.
    if (std::strchr(".!?,;:", c) && c != 0) classes |= CMD_CLASS_SENTENCE;
    // The apostrophe counts as part of a word, which also keeps it out of the symbol class below.
    bool word = (classes & (CMD_CLASS_LETTER | CMD_CLASS_DIGIT)) || c == '\'';
    if (!word) classes |= CMD_CLASS_NON_WORD;
    if (std::strchr("()[]{}<>\"\\|~_`^*", c) && c != 0) classes |= CMD_CLASS_PUNCTUATION;
    if (std::strchr(".,;:!?'\")", c) && c != 0) classes |= CMD_CLASS_TRAILING;
    if (c > 32 && c < 127 && !word) classes |= CMD_CLASS_SYMBOL;
    // Replaces the bits gathered so far. A mark is therefore no separator, and CopyWord carries
    // marks along inside a word.
    if (c == CMD_MARK_BYTE) classes = CMD_CLASS_NON_WORD;
    return classes;
}

// Assembles the value byte by byte, low byte first, so the table needs no alignment and reads the
// same on any host.
uint16_t ReadWord(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t ReadLong(const uint8_t* p) {
    return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<uint32_t>(p[3]) << 24;
}

bool EqualFolded(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Where each element ends: the offset after it (groups include their template).
size_t SkipTemplateItem(const uint8_t* bytes, size_t p) {
    // A text item is its kind, a length byte and that many characters. Stepping by the length
    // keeps a text byte that equals an end code from being taken for one.
    if (bytes[p] == CMD_ELEMENT_TEXT) return p + 2u + bytes[p + 1];
    return bytes[p] == CMD_TEMPLATE_OR ? p + 1 : p + 2;
}

size_t SkipTemplate(const uint8_t* bytes, size_t p) {
    while (bytes[p] != CMD_RULE_END)
        p = SkipTemplateItem(bytes, p);
    return p + 1;
}

// Moves over one whole element: 3 bytes for a class run (head, minimum, maximum), 2 plus the
// length for text, 2 for a character or variable. A group is its 2 byte head, its elements up to
// CMD_GROUP_END and its template up to CMD_RULE_END.
size_t SkipElement(const uint8_t* bytes, size_t p) {
    uint8_t kind = bytes[p] & CMD_KIND_MASK;
    if (kind < CMD_ELEMENT_TEXT) return p + 3;
    if (kind == CMD_ELEMENT_TEXT) return p + 2u + bytes[p + 1];
    if (kind == CMD_ELEMENT_CHAR || kind == CMD_ELEMENT_VARIABLE) return p + 2;
    p += 2;
    while (bytes[p] != CMD_GROUP_END)
        p = SkipElement(bytes, p);
    return SkipTemplate(bytes, p + 1);
}

// Needs two or more characters, all letters, with a vowel and a consonant among them: "FBI" passes
// through its I, "BBC" and "A1" fail.
bool IsAcronym(const std::string& span) {
    if (span.size() < 2) return false;
    bool vowel = false, consonant = false;
    for (char c : span) {
        uint16_t classes = ClassOf(static_cast<uint8_t>(c));
        if (!(classes & CMD_CLASS_LETTER)) return false;
        vowel |= (classes & CMD_CLASS_VOWEL) != 0;
        consonant |= (classes & CMD_CLASS_CONSONANT) != 0;
    }
    return vowel && consonant;
}

using CContinuation = std::function<bool(size_t position, std::string& out)>;

// Matches pattern elements over the plain text (index-mark cells taken out).
class CMatcher {
public:
    // Keeps references only, so the text must not change while a matcher is in use. Variables and
    // number state are the caller's, which is how a value stored by one rule reaches later ones.
    CMatcher(const CmdRuleSet& rules, const std::string& text,
             std::array<std::string, CMD_VARIABLES>& variables, int& number_state)
        : m_rules(rules),
          m_bytes(rules.bytes.data()),
          m_text(text),
          m_variables(variables),
          m_number_state(number_state) {}

    // Matches the elements from p on and, at the end of the sequence, calls done with the position
    // reached. If done returns false, the callers still on the stack try their next choice.
    // Whoever returns false must leave out as it was, since the next choice appends to the same
    // string.
    bool Match(size_t p, size_t position, std::string& out, const CContinuation& done) {
        if (m_error) return false;
        uint8_t head = m_bytes[p];
        // Either end code closes the sequence: inside a group done is MatchGroup's finish, at the
        // top level it is MatchRule's callback.
        if (head == CMD_RULE_END || head == CMD_GROUP_END) return done(position, out);
        uint8_t kind = head & CMD_KIND_MASK;
        size_t next = SkipElement(m_bytes, p);
        if (kind < CMD_ELEMENT_TEXT) return MatchRun(p, next, position, out, done);
        if (kind <= CMD_ELEMENT_VARIABLE) return MatchText(p, next, position, out, done);
        return MatchGroup(p, next, position, out, done);
    }

    // The template's text; a template that selects takes the alternative of the count (the first or last
    // digit of the span, or the number state), the last alternative for any higher count.
    std::string Expand(size_t p, const std::string& span) const {
        int wanted = 0;
        if (m_bytes[p] == CMD_TEMPLATE_SELECT) {
            wanted = Count(m_bytes[p + 1], span);
            p += 2;
        }
        std::string text;
        for (int alternative = 0; m_bytes[p] != CMD_RULE_END; p = SkipTemplateItem(m_bytes, p)) {
            uint8_t item = m_bytes[p];
            if (item == CMD_TEMPLATE_OR) {
                // With "a|b|c" and wanted 1, the first separator clears "a", and the second stops
                // the loop with "b" in text. With wanted 5 no separator stops it, so "c" remains.
                if (alternative++ >= wanted) break;
                text.clear();
            } else if (item == CMD_ELEMENT_TEXT) {
                text.append(reinterpret_cast<const char*>(m_bytes + p + 2), m_bytes[p + 1]);
            } else if (item == CMD_ELEMENT_CHAR) {
                text.push_back(static_cast<char>(m_bytes[p + 1]));
            } else if (item == CMD_ELEMENT_VARIABLE) {
                text += m_variables[m_bytes[p + 1] % CMD_VARIABLES];
            }
        }
        return text;
    }

    bool Failed() const { return m_error; }

private:
    // For "21" the first digit gives 2 and the last gives 1. A span without digits, or a negative
    // number state, gives 0 and so the first alternative.
    int Count(uint8_t source, const std::string& span) const {
        if (source == CMD_SELECT_NUMBER) return std::max(m_number_state, 0);
        size_t digit = source == CMD_SELECT_FIRST_DIGIT ? span.find_first_of("0123456789")
                                                        : span.find_last_of("0123456789");
        return digit == std::string::npos ? 0 : span[digit] - '0';
    }

    // Takes as many characters of the class as allowed, then gives them back one at a time until
    // the rest of the pattern matches. On "123", digit{1,*} followed by "3" first takes all three,
    // fails, and succeeds with "12".
    bool MatchRun(size_t p, size_t next, size_t position, std::string& out, const CContinuation& done) {
        uint16_t mask = static_cast<uint16_t>(1u << (m_bytes[p] & 0x0F));
        bool negate = (m_bytes[p] & CMD_NEGATE) != 0;
        size_t minimum = m_bytes[p + 1];
        // The unlimited code becomes the text length, a limit the run cannot exceed.
        size_t maximum = m_bytes[p + 2] == CMD_COUNT_UNLIMITED ? m_text.size() : m_bytes[p + 2];
        size_t available = 0;
        while (position + available < m_text.size() && available < maximum) {
            bool in = (ClassOf(static_cast<uint8_t>(m_text[position + available])) & mask) != 0;
            // Stops at the first character outside the class or, for a negated class, at the first
            // one inside it.
            if (in == negate) break;
            ++available;
        }
        size_t kept = out.size();
        // Tries available down to minimum: 3 and 1 give 3, 2, 1. When available is below minimum
        // the body does not run and the match fails.
        for (size_t count = available + 1; count-- > minimum;) {
            out.append(m_text, position, count);
            if (Match(next, position + count, out, done)) return true;
            out.resize(kept);
        }
        return false;
    }

    bool MatchText(size_t p, size_t next, size_t position, std::string& out, const CContinuation& done) {
        uint8_t kind = m_bytes[p] & CMD_KIND_MASK;
        std::string wanted;
        if (kind == CMD_ELEMENT_TEXT)
            wanted.assign(reinterpret_cast<const char*>(m_bytes + p + 2), m_bytes[p + 1]);
        if (kind == CMD_ELEMENT_CHAR) wanted.assign(1, static_cast<char>(m_bytes[p + 1]));
        if (kind == CMD_ELEMENT_VARIABLE) wanted = m_variables[m_bytes[p + 1] % CMD_VARIABLES];
        // Near the end of the text this can be shorter than wanted, and the comparison then fails
        // on length.
        std::string found = m_text.substr(position, wanted.size());
        bool folded = (m_bytes[p] & CMD_FOLD_CASE) != 0;
        if (folded ? !EqualFolded(found, wanted) : found != wanted) return false;
        size_t kept = out.size();
        // Appends the text as it stands in the input, so a match that ignores case keeps the
        // input's capitals.
        out += found;
        if (Match(next, position + found.size(), out, done)) return true;
        out.resize(kept);
        return false;
    }

    // Matches the group's elements into a string of their own. The rest of the pattern is matched
    // from inside finish, so a failure after the group can still reopen choices within it.
    bool MatchGroup(size_t p, size_t next, size_t position, std::string& out, const CContinuation& done) {
        uint8_t kind = m_bytes[p] & CMD_KIND_MASK;
        uint8_t number = m_bytes[p + 1];
        size_t inner = p + 2;
        size_t slash = inner;
        // SkipElement passes nested groups whole, so the first CMD_GROUP_END met here belongs to
        // this group.
        while (m_bytes[slash] != CMD_GROUP_END)
            slash = SkipElement(m_bytes, slash);
        size_t template_start = slash + 1;
        std::string inner_out;
        auto finish = [&](size_t end, std::string& gathered) {
            // span is the raw input the group covered, while gathered is that text after inner
            // groups have changed it.
            std::string span = m_text.substr(position, end - position);
            std::string produced;
            if (!RunFunction(kind, number, span, gathered, template_start, &produced)) return false;
            size_t kept = out.size();
            out += produced;
            if (Match(next, end, out, done)) return true;
            out.resize(kept);
            return false;
        };
        if (Match(inner, position, inner_out, finish)) return true;
        // An optional group is tried with its content first and left out only when no such match
        // lets the rest succeed.
        return kind == CMD_GROUP_OPTIONAL && Match(next, position, out, done);
    }

    // Turns a closed group into its output text. Returning false rejects this way of matching the
    // group and sends the matcher back for another.
    bool RunFunction(uint8_t kind, uint8_t number, const std::string& span, const std::string& gathered,
                     size_t template_start, std::string* produced) {
        switch (kind) {
            case CMD_GROUP_DROP:
                // produced is still empty here, so the matched text vanishes from the output.
                return true;
            case CMD_GROUP_STORE:
                // A span too long for a variable ends the whole match, not just this choice, and
                // MatchRule reports it in the run's result.
                if (span.size() > CMD_VARIABLE_CHARS) {
                    m_error = true;
                    return false;
                }
                // Set before the rest of the pattern is matched, so a later $N in the same pattern
                // compares with the new value. It keeps the raw span, while the output gets the
                // gathered text.
                m_variables[number % CMD_VARIABLES] = span;
                *produced = gathered;
                return true;
            case CMD_GROUP_REPLACE:
                *produced = Expand(template_start, span);
                return true;
            case CMD_GROUP_INSERT:
                *produced = Insert(number, gathered, Expand(template_start, span));
                return true;
            case CMD_GROUP_LOOKUP:
                return Lookup(number, span, produced);
            case CMD_GROUP_NUMBER:
                // The template supplies the digits and the text itself passes unchanged. atoi
                // gives 0 when the expansion does not start with a number.
                m_number_state = std::atoi(Expand(template_start, span).c_str());
                *produced = gathered;
                return true;
            case CMD_GROUP_ACRONYM:
                *produced = gathered;
                // Acts as a condition: the text passes as it is, but only if the span qualifies.
                return IsAcronym(span);
            default:
                *produced = gathered;
                return true;
        }
    }

    // Without a flag the text goes between neighbouring characters: "FBI" with " " gives "F B I",
    // and a single character stays as it is.
    static std::string Insert(uint8_t flags, const std::string& span, const std::string& text) {
        if (flags & CMD_INSERT_AFTER) return span + text;
        if (flags & CMD_INSERT_BEFORE) return text + span;
        std::string result;
        for (size_t i = 0; i < span.size(); ++i) {
            if (i > 0) result += text;
            result.push_back(span[i]);
        }
        return result;
    }

    // The whole span must be a key of the list. On failure the matcher backtracks, so with only
    // "kg" listed, a letter run over "kgs" can fall back to "kg".
    bool Lookup(uint8_t number, const std::string& span, std::string* produced) const {
        if (number >= m_rules.word_lists.size() || span.size() >= 30) return false;
        const std::string* found = cmd_find_list_word(m_rules.word_lists[number], span);
        if (!found) return false;
        *produced = *found;
        return true;
    }

    const CmdRuleSet& m_rules;
    const uint8_t* m_bytes;
    const std::string& m_text;
    std::array<std::string, CMD_VARIABLES>& m_variables;
    int& m_number_state;
    // Once set, Match returns false at entry, so the remaining choices fail at once.
    bool m_error = false;
};

// The decoded head of a rewrite rule. Its targets are indexes into rule_offsets, not the R
// numbers, and number is used here for debug lines only.
struct CRewriteRule {
    uint16_t header = 0;
    uint16_t number = 0;
    uint32_t language_mask = 0;
    uint32_t mode_mask = 0;
    // -1 means the rule names no such target.
    int hit_return = -1, miss = -1, hit_call = -1, miss_call = -1, hit = -1;
    size_t pattern = 0;
};

CRewriteRule ReadRewriteRule(const uint8_t* bytes, size_t offset) {
    CRewriteRule rule;
    rule.header = ReadWord(bytes + offset);
    size_t p = offset + 2;
    rule.number = ReadWord(bytes + p);
    rule.language_mask = ReadLong(bytes + p + 2);
    rule.mode_mask = ReadLong(bytes + p + 6);
    p += 10;
    uint8_t targets = static_cast<uint8_t>(rule.header >> 8);
    // The targets follow the 12 bytes of header, number and masks in exactly this order, and
    // absent ones take no space. High byte 0x09 means miss at offset 12, hit at 14 and the pattern
    // at 16.
    for (auto [bit, field] :
         {std::pair{0x10, &rule.hit_return}, std::pair{0x08, &rule.miss}, std::pair{0x04, &rule.hit_call},
          std::pair{0x02, &rule.miss_call}, std::pair{0x01, &rule.hit}}) {
        if (!(targets & bit)) continue;
        *field = ReadWord(bytes + p);
        p += 2;
    }
    rule.pattern = p;
    return rule;
}

// One run of a section over a clause.
class CRun {
public:
    // Copies the input because hits splice text into it. The next entry of section_first is the
    // exclusive end of the section, so the table needs one entry more than it has sections.
    CRun(const CmdRuleSet& rules, const CmdRunContext& context, int section,
         const std::vector<CmdCell>& input)
        : m_rules(rules), m_context(context), m_work(input) {
        m_first = rules.section_first[static_cast<size_t>(section)];
        m_end = rules.section_first[static_cast<size_t>(section) + 1];
    }

    // Each pass handles one word. After CopySeparators the position is on a cell that is neither
    // mark nor separator, so if no rule changed the text, CopyWord moves at least one cell on.
    CmdRunResult Run() {
        while (m_position < m_work.size()) {
            // A halted run gives back no output, not even the words already finished.
            if (m_context.halting && m_context.halting->load()) {
                m_result.output.clear();
                m_result.unprocessed = 0;
                return std::move(m_result);
            }
            CopySeparators();
            if (m_position >= m_work.size()) break;
            // In a forced run, a final word with no separator after it is left out of the output,
            // and its cell count, marks included, is returned in unprocessed.
            if (m_context.forced && IsLastWord()) {
                m_result.unprocessed = m_work.size() - m_position;
                break;
            }
            // A resume target serves for one word only and is cleared before the rules run, so a
            // new hit can set it again.
            int start = m_resume >= 0 ? m_resume : static_cast<int>(m_first);
            m_resume = -1;
            if (!TryRules(start)) CopyWord();
        }
        return std::move(m_result);
    }

private:
    bool IsSeparator(size_t i) const { return (ClassOf(m_work[i].character) & CMD_CLASS_SEPARATOR) != 0; }

    void CopySeparators() {
        while (m_position < m_work.size() &&
               (m_work[m_position].character == CMD_MARK_BYTE || IsSeparator(m_position)))
            m_result.output.push_back(m_work[m_position++]);
    }

    bool IsLastWord() const {
        for (size_t i = m_position; i < m_work.size(); ++i)
            if (m_work[i].character != CMD_MARK_BYTE && IsSeparator(i)) return false;
        return true;
    }

    void CopyWord() {
        while (m_position < m_work.size() && !IsSeparator(m_position))
            m_result.output.push_back(m_work[m_position++]);
    }

    // The text from the position on without its mark cells, and the cell of each character.
    void BuildPlain() {
        m_plain.clear();
        m_cell_of.clear();
        for (size_t i = m_position; i < m_work.size(); ++i) {
            if (m_work[i].character == CMD_MARK_BYTE) continue;
            m_plain.push_back(static_cast<char>(m_work[i].character));
            m_cell_of.push_back(i);
        }
        // One entry past the last character, so a match that reaches the end of the text can still
        // look up where its cells stop.
        m_cell_of.push_back(m_work.size());
    }

    bool WordKnown() {
        if (!m_context.known_word) return false;
        // The length is given because the set includes a zero character, which would otherwise end
        // the string. With no separator found, substr takes all the text.
        size_t end = m_plain.find_first_of(std::string(" \t\r\n\v\0", 6));
        return m_context.known_word(m_plain.substr(0, end));
    }

    // With the stack full the target is dropped, but the caller still makes its call, so the
    // matching return goes to an older level.
    void Push(int target) {
        if (m_stack.size() >= CMD_RETURN_LEVELS) {
            Report("par_set_return_level;too many levels of gorets throwing away " + std::to_string(target) +
                   "\n");
            return;
        }
        m_stack.push_back(target);
    }

    // Tries the section's rules from rule_index at the position; true when a rule took the word.
    bool TryRules(int rule_index) {
        BuildPlain();
        bool known = WordKnown();
        // The count starts again with each call. When it runs out the result is false, and Run
        // copies the word with any splices already made.
        for (int steps = 0; steps < STEP_LIMIT; ++steps) {
            // Running past the last rule is the normal way to find no hit. A target outside the
            // section ends the search in the same way.
            if (rule_index < static_cast<int>(m_first) || rule_index >= static_cast<int>(m_end)) return false;
            size_t offset = m_rules.rule_offsets[static_cast<size_t>(rule_index)];
            uint16_t header = ReadWord(m_rules.bytes.data() + offset);
            // The five target bits reach at most 0x1F in the high byte, so a rewrite header is
            // always below 0x2000 and control headers start there.
            if (header >= CMD_RULE_CLEAR) {
                if (!RunControl(header, offset, &rule_index)) return false;
                continue;
            }
            CRewriteRule rule = ReadRewriteRule(m_rules.bytes.data(), offset);
            // A mode mask of all ones applies even when no mode bit is set, which the plain AND
            // would reject. A rule that does not apply takes its miss path, just like a failed
            // match.
            bool applies = (rule.language_mask & m_context.language_bit) &&
                           (rule.mode_mask == 0xFFFFFFFF || (rule.mode_mask & m_context.mode_bits)) &&
                           !((header & CMD_RULE_UNKNOWN_ONLY) && known) &&
                           !((header & CMD_RULE_KNOWN_ONLY) && !known);
            if (m_context.debug) m_context.debug("rule number is R" + std::to_string(rule.number) + "\n");
            std::string replacement;
            size_t end = 0;
            if (applies && MatchRule(rule, &replacement, &end)) {
                if (!TakeHit(rule, replacement, end, &rule_index)) return true;
                // The splice has changed the text at the position, so the word must be looked up
                // again before further known or unknown rules.
                known = WordKnown();
                continue;
            }
            if (rule.miss_call >= 0) {
                // A miss call comes back to the rule's miss target, or to the next rule if it has
                // none.
                Push(rule.miss >= 0 ? rule.miss : rule_index + 1);
                rule_index = rule.miss_call;
            } else {
                rule_index = rule.miss >= 0 ? rule.miss : rule_index + 1;
            }
        }
        return false;
    }

    // Runs a control rule by moving rule_index and changing the return stack. False ends the
    // search for this word.
    bool RunControl(uint16_t header, size_t offset, int* rule_index) {
        const uint8_t* bytes = m_rules.bytes.data() + offset;
        switch (header) {
            case CMD_RULE_CLEAR:
                m_stack.clear();
                ++*rule_index;
                return true;
            case CMD_RULE_RETURN:
                if (m_stack.empty()) {
                    Report("par_get_return_level;no place to go to, going to next rule " +
                           std::to_string(*rule_index + 1) + "\n");
                    ++*rule_index;
                } else {
                    *rule_index = m_stack.back();
                    m_stack.pop_back();
                }
                return true;
            case CMD_RULE_JUMP:
                *rule_index = ReadWord(bytes + 2);
                return true;
            case CMD_RULE_CALL:
                // Returns to the rule after the call.
                Push(*rule_index + 1);
                *rule_index = ReadWord(bytes + 2);
                return true;
            default:
                Report("special rule value is out of range\n");
                return false;
        }
    }

    // Matches at the start of the plain text. On a hit it gives the replacement and the number of
    // plain characters it covers.
    bool MatchRule(const CRewriteRule& rule, std::string* replacement, size_t* end) {
        CMatcher matcher(m_rules, m_plain, m_variables, m_number_state);
        std::string out;
        bool hit = matcher.Match(rule.pattern, 0, out, [&](size_t position, std::string& gathered) {
            *end = position;
            *replacement = gathered;
            return true;
        });
        if (matcher.Failed()) m_result.result = CMD_MATCH_ERROR;
        // An empty match is no hit, since it would leave the position where it is and the same
        // rule could hit again.
        if (!hit || *end == 0) return false;
        size_t template_start = rule.pattern;
        while (m_rules.bytes[template_start] != CMD_RULE_END)
            template_start = SkipElement(m_rules.bytes.data(), template_start);
        // Expanded after the match, so it sees the variables and number state the groups have just
        // set.
        std::string fixed = matcher.Expand(template_start + 1, m_plain.substr(0, *end));
        // The rule's template replaces what the groups gathered. If it expands to nothing, the
        // gathered text stands, even when that is empty because of a drop group.
        if (!fixed.empty()) *replacement = fixed;
        return !EndsInsideWord(*end, *replacement);
    }

    // A hit ends inside a word when a word character follows it (trailing punctuation before a separator
    // still ends the word), unless the replacement itself ends with a separator.
    bool EndsInsideWord(size_t end, const std::string& replacement) const {
        auto separator = [](char c) { return (ClassOf(static_cast<uint8_t>(c)) & CMD_CLASS_SEPARATOR) != 0; };
        size_t next = end;
        // A match of "Dr" in "Dr. Smith" passes the dot, finds a blank and ends the word. "3" in
        // "3.14" passes the dot, finds "1" and is refused.
        while (next < m_plain.size() && (ClassOf(static_cast<uint8_t>(m_plain[next])) & CMD_CLASS_TRAILING))
            ++next;
        bool inside = next < m_plain.size() && !separator(m_plain[next]);
        return inside && !(replacement.empty() ? false : separator(replacement.back()));
    }

    // The cells of a replacement: the span's index marks first, then the new characters.
    std::vector<CmdCell> ReplacementCells(size_t end, const std::string& replacement) const {
        std::vector<CmdCell> cells;
        // The range ends at the cell of the next plain character, so marks right after the match
        // are taken too. They are kept even when the replacement is empty.
        for (size_t i = m_position; i < m_cell_of[end]; ++i)
            if (m_work[i].character == CMD_MARK_BYTE) cells.push_back(m_work[i]);
        for (char c : replacement)
            cells.push_back(CmdCell{static_cast<uint8_t>(c), {}});
        return cells;
    }

    // Writes a hit's replacement out (false: the word is done), or splices it into the input in place of
    // the matched text (true: the rules go on at the same position from the call or return target).
    bool TakeHit(const CRewriteRule& rule, const std::string& replacement, size_t end, int* rule_index) {
        if (m_context.debug) m_context.debug("Rule hit:R" + std::to_string(rule.number) + "\n");
        // Must come before the erase below, because it reads the marks from the old cells through
        // m_cell_of.
        std::vector<CmdCell> cells = ReplacementCells(end, replacement);
        bool spliced = rule.hit_call >= 0 || rule.hit_return >= 0;
        if (!spliced) {
            m_result.output.insert(m_result.output.end(), cells.begin(), cells.end());
            m_position = m_cell_of[end];
            // The next word starts at this rule instead of the section's first.
            if (rule.hit >= 0) m_resume = rule.hit;
            return false;
        }
        m_work.erase(m_work.begin() + static_cast<long>(m_position),
                     m_work.begin() + static_cast<long>(m_cell_of[end]));
        m_work.insert(m_work.begin() + static_cast<long>(m_position), cells.begin(), cells.end());
        // The splice makes the plain text and cell indexes stale, and the next rule matches
        // against both.
        BuildPlain();
        if (rule.hit_call >= 0) {
            // The called rules return to the hit-return target, or to the next rule if there is
            // none.
            Push(rule.hit_return >= 0 ? rule.hit_return : *rule_index + 1);
            *rule_index = rule.hit_call;
        } else {
            *rule_index = rule.hit_return;
        }
        return true;
    }

    void Report(const std::string& line) const {
        if (m_context.report) m_context.report(line);
    }

    const CmdRuleSet& m_rules;
    const CmdRunContext& m_context;
    std::vector<CmdCell> m_work;
    size_t m_position = 0;
    uint32_t m_first = 0, m_end = 0;
    std::string m_plain;
    // For each character of m_plain, its index in m_work, plus the end entry. Valid only until
    // m_work or the position changes.
    std::vector<size_t> m_cell_of;
    // Kept from word to word; only a clear rule empties it at once.
    std::vector<int> m_stack;
    std::array<std::string, CMD_VARIABLES> m_variables;
    int m_number_state = 0;
    int m_resume = -1;
    CmdRunResult m_result;
};

}  // namespace

uint16_t cmd_char_class(uint8_t character) {
    return ClassOf(character);
}

// Finds a key without regard to case by binary search, so the entries must be sorted by their
// lower case form. The result points into the list, or is null when the key is absent.
const std::string* cmd_find_list_word(const CmdWordList& list, const std::string& key) {
    auto less = [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
        });
    };
    auto found =
        std::lower_bound(list.entries.begin(), list.entries.end(), key,
                         [&](const auto& entry, const std::string& k) { return less(entry.first, k); });
    // lower_bound gives the first entry not below the key, which may be a different word.
    if (found == list.entries.end() || !EqualFolded(found->first, key)) return nullptr;
    return &found->second;
}

CmdRunResult par_process_input(const CmdRuleSet& rules, const std::vector<CmdCell>& input,
                               const CmdRunContext& context, int section) {
    // The negative test must come first, as the cast would turn -1 into a huge number. With 4
    // entries in section_first, sections 0 to 2 are valid.
    if (section < 0 || static_cast<size_t>(section) + 1 >= rules.section_first.size()) {
        if (context.report)
            context.report("par_process_input; no such rule section " + std::to_string(section) + "\n");
        // The message takes the place of the input, so the caller gets it as ordinary output
        // cells.
        CmdRunResult invalid;
        for (char c : std::string("Invalid rule section. "))
            invalid.output.push_back(CmdCell{static_cast<uint8_t>(c), {}});
        return invalid;
    }
    return CRun(rules, context, section, input).Run();
}
