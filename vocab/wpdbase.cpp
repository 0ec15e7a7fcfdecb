// The word-prediction dictionary block, its recency lists and their files.
#include "vocab/wpdbase.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/crt.h"
#include "base/io.h"
#include "base/lebytes.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "runtime/globals.h"
#include "vocab/saveset.h"

namespace {

// clang-format off
constexpr uint16_t ENGLISH_LISTS[] = {5, 5, 508, 463, 803, 410, 311, 340, 284, 328, 303, 77, 82, 309, 463, 180,
                                      180, 672, 44, 400, 965, 467, 135, 156, 237, 7, 29, 24};
// The other languages keep the English lists of the shared letters; their own letters take 24 entries each,
// and the longest lists give up what that needs.
constexpr uint16_t GERMAN_LISTS[] = {5, 5, 508, 463, 803, 410, 311, 340, 284, 328, 303, 77, 82, 309, 463, 180,
                                     180, 672, 44, 400, 850, 467, 135, 156, 237, 7, 29, 24, 24, 24, 24, 24, 24};
// Entry i belongs to letter i of the alphabet string in lang_def. French has '_' as a third sign
// before 'a', hence three leading 5s instead of two.
constexpr uint16_t FRENCH_LISTS[] = {5, 5, 5, 508, 463, 750, 410, 311, 340, 284, 328, 303, 77, 82, 309, 463,
                                     180, 180, 600, 44, 400, 700, 467, 135, 156, 237, 7, 29, 24, 24, 24, 24, 24,
                                     24, 24, 24, 24, 24, 24, 24, 24, 24, 24};
constexpr uint16_t SPANISH_LISTS[] = {5, 5, 508, 463, 803, 410, 311, 340, 284, 328, 303, 77, 82, 309, 463, 180,
                                      180, 672, 44, 400, 700, 467, 135, 156, 237, 7, 29, 24, 24, 24, 24, 24, 24,
                                      24, 24, 24, 24, 24, 24};
constexpr uint16_t DUTCH_LISTS[] = {5, 5, 508, 463, 803, 410, 311, 340, 284, 328, 303, 77, 82, 309, 463, 180,
                                    180, 672, 44, 400, 917, 467, 135, 156, 237, 7, 29, 24, 24, 24};
// clang-format on

template <size_t N>
constexpr int Sum(const uint16_t (&sizes)[N]) {
    int total = 0;
    for (uint16_t size : sizes)
        total += size;
    return total;
}
// The lists of a language lie end to end in one vector of RECENCY_ENTRIES numbers. A larger total
// would let ListStart and a list's size reach past its end.
static_assert(Sum(ENGLISH_LISTS) == 8187 && Sum(GERMAN_LISTS) <= RECENCY_ENTRIES &&
              Sum(FRENCH_LISTS) <= RECENCY_ENTRIES && Sum(SPANISH_LISTS) <= RECENCY_ENTRIES &&
              Sum(DUTCH_LISTS) <= RECENCY_ENTRIES);

// The number of letters is taken from the number of list sizes, so the alphabet string must have
// exactly N characters; nothing here compares the two.
template <size_t N>
constexpr LangDef MakeLanguage(const char (&ext)[5], const char* alphabet, const uint16_t (&sizes)[N]) {
    LangDef def{int(N), {ext[0], ext[1], ext[2], ext[3], 0}, alphabet, {}};
    for (size_t i = 0; i < N; ++i)
        def.listSizes[i] = sizes[i];
    return def;
}

// The block is a tree of packed records: a 6-byte node for each first letter, inside it 6-byte
// nodes for second letters, inside those 4-byte groups for third letters, and in a group its
// words, each a 4-byte header and the letters after the third. A record's size includes its own
// header and all it contains, so offset + size is the next sibling.
constexpr int NODE_BYTES = 6;
constexpr int L3_BYTES = 4;
constexpr int WORD_HEADER_BYTES = 4;
// These limits are the widths of the stored fields: 16 bits for a node's words and size, 9 bits
// for a group's words and 12 for its size.
constexpr int MAX_NODE_SIZE = 0xFFFF;
constexpr int MAX_NODE_WORDS = 0xFFFF;
constexpr int MAX_L3_WORDS = 511;
constexpr int MAX_L3_SIZE = 4095;
// Bits 24 to 28 of a word header hold the number of bytes after the third letter, stem included.
// Every walk over words steps by it.
constexpr uint32_t REST_LENGTH_BITS = 0x1Fu << 24;
constexpr char TERMINATOR = '{';

// Once allocated the block keeps its full WP_MAX_MEM bytes and only the first dict_mem_used count;
// an empty vector means that no dictionary is in memory.
std::vector<uint8_t> block;
int dict_mem_used = 0;
// Word numbers, newest first within each letter's list, with zeros filling the end. Numbers are
// positions in the dictionary, so inserting or deleting a word has to renumber them.
std::vector<uint16_t> recency;
// A byte's position in the current alphabet, -1 for a byte outside it.
int8_t letter_index[256];
int indexed_language = -1;

// ---- bytes ----

struct SNode {
    int letter;  // the byte
    int children;
    int words;
    int size;
};
SNode ReadNode(const uint8_t* b, int off) {
    return {b[off], b[off + 1], GetLe16(b + off + 2), GetLe16(b + off + 4)};
}
void WriteNode(uint8_t* b, int off, const SNode& node) {
    b[off] = uint8_t(node.letter);
    b[off + 1] = uint8_t(node.children);
    PutLe16(b + off + 2, node.words);
    PutLe16(b + off + 4, node.size);
}
// Bits 0-7 hold the letter, 8-16 the word count and 17-28 the size. For 'e' with 2 words in 20
// bytes the value is 0x65 | 0x200 | 0x280000 = 0x280265. Children stays 0 because words, not
// nodes, follow.
SNode ReadL3(const uint8_t* b, int off) {
    const uint32_t v = GetLe32(b + off);
    return {int(v & 0xFF), 0, int(v >> 8 & 0x1FF), int(v >> 17 & 0xFFF)};
}
// Words and size are not masked, so a value over MAX_L3_WORDS or MAX_L3_SIZE would spill into the
// next field; InsertPredictionWord checks both before it writes.
void WriteL3(uint8_t* b, int off, const SNode& node) {
    PutLe32(b + off, uint32_t(node.letter & 0xFF) | uint32_t(node.words) << 8 | uint32_t(node.size) << 17);
}

// A language number out of range falls back to entry 0, so callers can index without a check.
const LangDef& Language() {
    return lang_def[crnt_language >= 0 && crnt_language < NUM_LANGUAGES ? crnt_language : 0];
}

// The table is rebuilt only when the language differs from the last one indexed, which makes the
// call cheap enough to stand before each lookup.
void IndexLetters() {
    if (indexed_language == crnt_language) return;
    std::memset(letter_index, -1, sizeof letter_index);
    const LangDef& def = Language();
    // The cast to uint8_t matters for accented letters: as a signed char they would give a
    // negative index.
    for (int i = 0; i < def.nLetters; ++i)
        letter_index[uint8_t(def.pAlphabet[i])] = int8_t(i);
    indexed_language = crnt_language;
}

// Adds up the sizes of the lists before this letter. In English "'" and "-" take 5 each, so 'a'
// (index 2) starts at 10 and 'b' at 10 + 508 = 518.
int ListStart(int letter) {
    int start = 0;
    for (int i = 0; i < letter; ++i)
        start += Language().listSizes[i];
    return start;
}

// ---- the word key ----

// A typed or stored word split for lookup: lower-cased word part (before '{') and the stem after it.
struct SKey {
    char text[WP_MAX_WORD + 1];
    int length;  // of the word part
    int total;   // with '{' and the stem
};

// 0 when usable; else the insertion error code.
int MakeKey(const char* word, SKey* key) {
    // The letter table must fit the current language before the characters are tested against it.
    IndexLetters();
    const size_t total = std::strlen(word);
    const char* mark = std::strchr(word, WP_STEM_MARK);
    const int length = int(mark ? size_t(mark - word) : total);
    // The tree spends one level on each of the first three letters, so too short a word part has
    // no place in it. The stem does not count towards the length.
    if (length < WP_MIN_WORD) return -4;
    if (int(total) > WP_MAX_WORD || (mark && int(total) - length - 1 > WP_MAX_STEM)) return -3;
    for (size_t i = 0; i < total; ++i) {
        key->text[i] = char(ToLowerChar(uint8_t(word[i])));
        // Position length is the stem mark, which is in no alphabet and is therefore exempt. A
        // second mark in the stem is refused with -5.
        if (int(i) != length && letter_index[uint8_t(key->text[i])] < 0) return -5;
    }
    key->text[total] = 0;
    key->length = length;
    key->total = int(total);
    return 0;
}

// The word part of a stored rest: up to '{'.
int RestWordLength(const uint8_t* rest, int length) {
    const void* mark = std::memchr(rest, WP_STEM_MARK, size_t(length));
    return mark ? int(static_cast<const uint8_t*>(mark) - rest) : length;
}

// Compares word parts only, so a word with another stem still counts as the same word. When one is
// the beginning of the other the shorter sorts first: "ing" against "ings" gives 3 - 4 = -1. Bytes
// are compared directly, which agrees with the alphabet order because each alphabet lists its
// letters by rising byte value.
int CompareRest(const uint8_t* stored, int storedLength, const char* typed, int typedLength) {
    const int a = RestWordLength(stored, storedLength);
    const int common = std::min(a, typedLength);
    const int c = std::memcmp(stored, typed, size_t(common));
    if (c != 0) return c;
    return a - typedLength;
}

// ---- places ----

struct SPlace {
    // Added up level by level during the search, so before + 1 is the number of the word found, or
    // the number a new word would get.
    int before = 0;  // words before the place
    int l1 = -1;
    int l2 = -1;  // the node, or where a new one goes
    bool found2 = false;
    // Stays -1 when the second letter has no node, since there is then no parent to search.
    int l3 = -1;
    bool found3 = false;
    int word = -1;  // the word's header, or where a new word goes
    bool found = false;
};

int LetterOf(int byte) {
    return letter_index[uint8_t(byte)];
}

// Steps over whole letters by their size and adds their word counts to *before, which the caller
// must have set. Letters without words keep a node, so -1 comes back only for a letter the tree
// does not hold.
int FindL1(int letter, int* before) {
    int off = 0;
    const uint8_t* b = block.data();
    for (int i = 0; i < Language().nLetters; ++i) {
        const SNode node = ReadNode(b, off);
        if (LetterOf(node.letter) == letter) return off;
        *before += node.words;
        off += node.size;
    }
    return -1;
}

// Among the children of a node (starting at off), the one of a letter, or where it would go; the words of
// the children before it are added to *before.
int FindChild(int off, int children, int letter, SNode (*read)(const uint8_t*, int), int* before,
              bool* found) {
    const uint8_t* b = block.data();
    *found = false;
    for (int c = 0; c < children; ++c) {
        const SNode node = read(b, off);
        if (LetterOf(node.letter) == letter) {
            *found = true;
            break;
        }
        // Children stand in alphabet order, so the first larger letter marks the gap. With
        // children b and e and d wanted, b's words are counted and the offset of e is returned.
        // When all are smaller, the offset is the end of the parent.
        if (LetterOf(node.letter) > letter) break;
        *before += node.words;
        off += node.size;
    }
    return off;
}

// Locates a word part (lower case, letters checked) in the block.
SPlace Locate(const SKey& key) {
    SPlace p;
    const uint8_t* b = block.data();
    p.l1 = FindL1(LetterOf(key.text[0]), &p.before);
    if (p.l1 < 0) return p;
    p.l2 = FindChild(p.l1 + NODE_BYTES, ReadNode(b, p.l1).children, LetterOf(key.text[1]), ReadNode,
                     &p.before, &p.found2);
    // An early return still leaves l2 as the insertion point and before as the right count, which
    // InsertPredictionWord relies on.
    if (!p.found2) return p;
    p.l3 = FindChild(p.l2 + NODE_BYTES, ReadNode(b, p.l2).children, LetterOf(key.text[2]), ReadL3, &p.before,
                     &p.found3);
    if (!p.found3) return p;
    const SNode n3 = ReadL3(b, p.l3);
    int off = p.l3 + L3_BYTES;
    for (int w = 0; w < n3.words; ++w) {
        const int rest = WpRestLength(GetLe32(b + off));
        // The first three letters are already fixed by the tree levels, so only what follows them
        // is compared.
        const int c = CompareRest(b + off + WORD_HEADER_BYTES, rest, key.text + 3, key.length - 3);
        if (c == 0) {
            p.found = true;
            break;
        }
        // Words are in rising order, so the first greater one is where the new word belongs.
        if (c > 0) break;
        ++p.before;
        off += WORD_HEADER_BYTES + rest;
    }
    // Without a greater word this is the end of the group, and a new word is appended there.
    p.word = off;
    return p;
}

// A word found by its number: its header's offset, its first letter and its text.
struct SWordAt {
    int offset = -1;
    int letter = -1;
    char text[WP_MAX_WORD + 1] = "";
};

// Turns the 1-based number into words left to skip and subtracts whole letters, nodes and groups
// while they are too small. With 3 words under the first letter and 5 under the second, number 6
// leaves 5, then 2: the third word of the second letter.
bool FindByNumber(int number, SWordAt* at) {
    if (block.empty() || number < 1) return false;
    const uint8_t* b = block.data();
    int left = number - 1;
    int off = 0;
    const int letters = Language().nLetters;
    int i = 0;
    for (; i < letters; ++i) {
        const SNode n1 = ReadNode(b, off);
        if (left < n1.words) break;
        left -= n1.words;
        off += n1.size;
    }
    // The number is larger than the count of words in the dictionary.
    if (i == letters) return false;
    const SNode n1 = ReadNode(b, off);
    at->letter = i;
    at->text[0] = char(n1.letter);
    off += NODE_BYTES;
    for (int c = 0; c < n1.children; ++c) {
        const SNode n2 = ReadNode(b, off);
        if (left < n2.words) {
            at->text[1] = char(n2.letter);
            off += NODE_BYTES;
            for (int d = 0; d < n2.children; ++d) {
                const SNode n3 = ReadL3(b, off);
                if (left < n3.words) {
                    at->text[2] = char(n3.letter);
                    off += L3_BYTES;
                    // Words inside a group have no index, so each header has to be read to find
                    // the next one.
                    for (; left > 0; --left)
                        off += WORD_HEADER_BYTES + WpRestLength(GetLe32(b + off));
                    const int rest = WpRestLength(GetLe32(b + off));
                    // The rest is copied with its stem, so the text can hold a '{' part.
                    std::memcpy(at->text + 3, b + off + WORD_HEADER_BYTES, size_t(rest));
                    at->text[3 + rest] = 0;
                    at->offset = off;
                    return true;
                }
                left -= n3.words;
                off += n3.size;
            }
            return false;
        }
        left -= n2.words;
        off += n2.size;
    }
    return false;
}

// ---- walking the words of a subtree ----

struct SDictWalk {
    // A visitor that returns false ends the whole walk, not just the current group.
    wpd_detail::Visitor visit;
    void* context;
    const char* rest_prefix;  // letters after the third that every word must begin with
    int rest_prefix_length;
    // The count of words passed so far. It must start at the number of words before the subtree
    // for the visited words to get their dictionary numbers.
    int number;
    int visited;
    bool stopped;
};

void WalkL3(SDictWalk& walk, int off, char first, char second) {
    const uint8_t* b = block.data();
    const SNode n3 = ReadL3(b, off);
    WpWord word{};
    word.text[0] = first;
    word.text[1] = second;
    word.text[2] = char(n3.letter);
    off += L3_BYTES;
    bool matched = false;
    for (int w = 0; w < n3.words && !walk.stopped; ++w) {
        const uint32_t header = GetLe32(b + off);
        const int rest = WpRestLength(header);
        const uint8_t* text = b + off + WORD_HEADER_BYTES;
        // Words that do not match are counted too, because the number is a position in the
        // dictionary and not among the matches.
        ++walk.number;
        // The offset moves on before the match test, so that the continue below cannot stay on the
        // same word.
        off += WORD_HEADER_BYTES + rest;
        const int part = RestWordLength(text, rest);
        // The length of the word part is tested first, so letters of a stem can never complete the
        // prefix.
        const bool match = part >= walk.rest_prefix_length &&
                           std::memcmp(text, walk.rest_prefix, size_t(walk.rest_prefix_length)) == 0;
        if (!match) {
            // Words with a common beginning stand next to each other. The first mismatch after a
            // match therefore ends the search, while mismatches before it are only skipped.
            if (matched) walk.stopped = true;
            continue;
        }
        matched = true;
        std::memcpy(word.text + 3, text, size_t(rest));
        word.text[3 + rest] = 0;
        word.number = walk.number;
        word.header = header;
        ++walk.visited;
        if (!walk.visit(word, walk.context)) walk.stopped = true;
    }
}

void WalkL2(SDictWalk& walk, int off, char first) {
    const SNode n2 = ReadNode(block.data(), off);
    off += NODE_BYTES;
    for (int c = 0; c < n2.children && !walk.stopped; ++c) {
        WalkL3(walk, off, first, char(n2.letter));
        // Third-level records are packed differently from nodes, so their size has to come from
        // ReadL3.
        off += ReadL3(block.data(), off).size;
    }
}

void WalkL1(SDictWalk& walk, int off) {
    const SNode n1 = ReadNode(block.data(), off);
    off += NODE_BYTES;
    for (int c = 0; c < n1.children && !walk.stopped; ++c) {
        WalkL2(walk, off, char(n1.letter));
        off += ReadNode(block.data(), off).size;
    }
}

// Applies change to the header of every word of a first letter.
template <typename F>
void ForEachHeaderOfLetter(int letter, F change) {
    int before = 0;
    const int l1 = FindL1(letter, &before);
    if (l1 < 0) return;
    uint8_t* b = block.data();
    const SNode n1 = ReadNode(b, l1);
    int off = l1 + NODE_BYTES;
    for (int c = 0; c < n1.children; ++c) {
        const SNode n2 = ReadNode(b, off);
        int off3 = off + NODE_BYTES;
        for (int d = 0; d < n2.children; ++d) {
            const SNode n3 = ReadL3(b, off3);
            int w = off3 + L3_BYTES;
            for (int k = 0; k < n3.words; ++k) {
                PutLe32(b + w, change(GetLe32(b + w)));
                // The header is read again after the change to find the next word, so change must
                // leave the rest-length bits alone.
                w += WORD_HEADER_BYTES + WpRestLength(GetLe32(b + w));
            }
            off3 += n3.size;
        }
        off += n2.size;
    }
}

// ---- checking a file image ----

struct SChecker {
    // Checks a whole file image before it is copied into the block. The lookup and walking
    // functions follow sizes and counts without bounds checks, so they depend on every rule
    // enforced here.
    const uint8_t* b;
    int size;
    std::string* reason;
    int words = 0;

    bool Fail(const char* why) {
        if (reason) *reason = why;
        return false;
    }
    bool Letter(int byte) const { return letter_index[uint8_t(byte)] >= 0; }

    bool CheckWords(int off, const SNode& n3, int end) {
        char previous[WP_MAX_REST + 1];
        int previous_length = -1;
        for (int w = 0; w < n3.words; ++w) {
            // The header has to lie inside the group before it may be read, and the text behind it
            // is tested separately once its length is known.
            if (off + WORD_HEADER_BYTES > end) return Fail("a word runs past its group");
            const uint32_t header = GetLe32(b + off);
            const int rest = WpRestLength(header);
            if (off + WORD_HEADER_BYTES + rest > end) return Fail("a word runs past its group");
            const uint8_t* text = b + off + WORD_HEADER_BYTES;
            const int part = RestWordLength(text, rest);
            // Without a mark part equals rest and the difference is -1, which passes.
            if (rest - part - 1 > WP_MAX_STEM) return Fail("a stem is too long");
            for (int i = 0; i < rest; ++i)
                if (i != part && !Letter(text[i]))
                    return Fail("a word holds a character outside the alphabet");
            // The order must be strictly rising, so a duplicate is refused as well. Locate stops
            // at the first greater word and would miss words that stand out of order.
            if (previous_length >= 0 &&
                CompareRest(reinterpret_cast<const uint8_t*>(previous), previous_length,
                            reinterpret_cast<const char*>(text), part) >= 0)
                return Fail("the words are out of order");
            std::memcpy(previous, text, size_t(part));
            previous_length = part;
            off += WORD_HEADER_BYTES + rest;
        }
        // The words must fill the group exactly; spare bytes at its end would be passed on as part
        // of the next record.
        if (off != end) return Fail("a group's size does not match its words");
        words += n3.words;
        return true;
    }

    bool CheckL2(int off, const SNode& n2) {
        const int end = off + n2.size;
        int at = off + NODE_BYTES, count = 0, previous = -1;
        for (int c = 0; c < n2.children; ++c) {
            if (at + L3_BYTES > end) return Fail("a group runs past its parent");
            const SNode n3 = ReadL3(b, at);
            // Third letters must rise in alphabet order, which also rules out two groups for one
            // letter.
            if (!Letter(n3.letter) || letter_index[n3.letter] <= previous)
                return Fail("a third letter is bad");
            previous = letter_index[n3.letter];
            // A group without words is refused. DeletePredictionWord removes a group together with
            // its last word, so none arises there.
            if (n3.words < 1 || n3.size < L3_BYTES || at + n3.size > end)
                return Fail("a group's size is bad");
            // The member words runs through the whole file, so the difference gives the words of
            // this group alone.
            const int before = words;
            if (!CheckWords(at + L3_BYTES, n3, at + n3.size)) return false;
            count += words - before;
            at += n3.size;
        }
        if (at != end || count != n2.words || count < 1) return Fail("a letter group's counts do not match");
        return true;
    }

    bool CheckL1(int off, const SNode& n1) {
        const int end = off + n1.size;
        int at = off + NODE_BYTES, count = 0, previous = -1;
        for (int c = 0; c < n1.children; ++c) {
            if (at + NODE_BYTES > end) return Fail("a group runs past its parent");
            const SNode n2 = ReadNode(b, at);
            if (!Letter(n2.letter) || letter_index[n2.letter] <= previous)
                return Fail("a second letter is bad");
            previous = letter_index[n2.letter];
            if (n2.size < NODE_BYTES || at + n2.size > end) return Fail("a group's size is bad");
            const int before = words;
            if (!CheckL2(at, n2)) return false;
            count += words - before;
            at += n2.size;
        }
        // Unlike a second-letter node, a first-letter node may hold no words, as in the empty
        // dictionary written by ResetPredictionDict.
        if (at != end || count != n1.words) return Fail("a letter's counts do not match");
        return true;
    }

    bool Check() {
        const LangDef& def = Language();
        int off = 0;
        for (int i = 0; i < def.nLetters; ++i) {
            if (off + NODE_BYTES > size) return Fail("the index is cut short");
            const SNode n1 = ReadNode(b, off);
            // Every letter of the alphabet needs its node, in order, even without words. A file
            // made for a different alphabet fails here or at the terminator.
            if (n1.letter != uint8_t(def.pAlphabet[i])) return Fail("the first letters are not the alphabet");
            if (n1.size < NODE_BYTES || off + n1.size > size) return Fail("a letter's size is bad");
            if (!CheckL1(off, n1)) return false;
            off += n1.size;
        }
        // One last 6-byte node with the terminator must follow the letters and end exactly at the
        // end of the file.
        if (off + NODE_BYTES != size || b[off] != TERMINATOR)
            return Fail("the index does not end where the file does");
        // Word numbers are kept in 16-bit recency entries, so the total is limited as well as the
        // count in each node.
        if (words > MAX_NODE_WORDS) return Fail("too many words");
        return true;
    }
};

// ---- salvage ----

struct SSalvaged {
    std::string word;
    uint32_t header;
};

// Takes every word of a group whose bytes still hold together; bounds are checked, counts are not trusted.
void SalvageL3(const uint8_t* b, int off, int end, const char* first2, std::vector<SSalvaged>& out) {
    // The text is not tested against the alphabet at this point; MakeKey refuses unusable words
    // when SalvagePredictionWords looks them up and inserts them.
    const SNode n3 = ReadL3(b, off);
    if (n3.letter >= 256 || letter_index[n3.letter] < 0) return;
    int at = off + L3_BYTES;
    for (int w = 0; w < n3.words && at + WORD_HEADER_BYTES <= end; ++w) {
        const uint32_t header = GetLe32(b + at);
        const int rest = WpRestLength(header);
        if (at + WORD_HEADER_BYTES + rest > end) return;
        std::string word{first2[0], first2[1], char(n3.letter)};
        word.append(reinterpret_cast<const char*>(b + at + WORD_HEADER_BYTES), size_t(rest));
        out.push_back({word, header});
        at += WORD_HEADER_BYTES + rest;
    }
}

std::vector<SSalvaged> SalvageWords(const uint8_t* b, int size) {
    std::vector<SSalvaged> out;
    int off = 0;
    while (off + NODE_BYTES <= size) {
        const SNode n1 = ReadNode(b, off);
        // The terminator is in no alphabet and ends the loop normally. A size below 6 also stops
        // it, since a size of 0 would never move the offset on.
        if (letter_index[n1.letter] < 0 || n1.size < NODE_BYTES) break;
        // A size that points too far is cut to the enclosing range, so the words before the damage
        // can still be taken.
        const int end1 = std::min(size, off + n1.size);
        int at2 = off + NODE_BYTES;
        for (int c = 0; c < n1.children && at2 + NODE_BYTES <= end1; ++c) {
            const SNode n2 = ReadNode(b, at2);
            if (letter_index[n2.letter] < 0 || n2.size < NODE_BYTES) break;
            const int end2 = std::min(end1, at2 + n2.size);
            const char first2[2] = {char(n1.letter), char(n2.letter)};
            int at3 = at2 + NODE_BYTES;
            for (int d = 0; d < n2.children && at3 + L3_BYTES <= end2; ++d) {
                const SNode n3 = ReadL3(b, at3);
                // A group smaller than its own header gives no usable step to the next one, so the
                // rest of this second letter is given up.
                if (n3.size < L3_BYTES) break;
                SalvageL3(b, at3, std::min(end2, at3 + n3.size), first2, out);
                at3 += n3.size;
            }
            at2 += n2.size;
        }
        off += n1.size;
    }
    return out;
}

// ---- files ----

std::string FileName(const char* vocabulary, const char* name) {
    // A null vocabulary names the user's own files directly under VOC; a name such as DEFAULT adds
    // a folder.
    std::string path = "VOC\\";
    if (vocabulary) path += std::string(vocabulary) + "\\";
    path += name;
    ZEPH_ASSERT(path.size() <= 254);
    return path;
}

// WP_USED repeats in the header what the recency lists say. The lists decide: the bit is cleared
// on every word and set again for the numbers listed.
void SyncUsedFlags() {
    const int letters = Language().nLetters;
    for (int letter = 0; letter < letters; ++letter)
        ForEachHeaderOfLetter(letter, [](uint32_t header) { return header & ~WP_USED; });
    for (uint16_t number : recency) {
        SWordAt at;
        if (number != 0 && FindByNumber(number, &at))
            PutLe32(block.data() + at.offset, GetLe32(block.data() + at.offset) | WP_USED);
    }
}

// The WP_USED bits stay as they were, so SyncUsedFlags must follow whenever the block holds words.
void ClearRecency() {
    std::fill(recency.begin(), recency.end(), uint16_t(0));
}

// A recent-word file that cannot be read is kept aside as WP_REC.BAD (the lists start empty and the next
// save writes them anew); the words for the user, "" when there was no such file.
std::string KeepRecencyFileAside(const std::string& rec, const std::string& why) {
    if (plat::GetFileAttributes(rec) == plat::FILE_ATTR_INVALID) return "";
    const bool moved = plat::MoveFile(rec, rec + ".BAD", true);
    if (!moved) wp_dict_dirty = 0;  // never written over
    return "The recently used words of word prediction (" + rec + ") could not be read (" + why +
           "); the lists start empty. " +
           (moved ? "The file is kept as " + rec + ".BAD." : "The file is left as it is and not saved over.");
}

// Returns 1 when the dictionary was loaded, 0 when its content was refused, -1 when there is no
// file and -2 when it cannot be read. LoadPredictionDict recovers differently from each. A bad
// recency file does not change the result, since the words are usable without it.
int ReadDictFiles(const char* vocabulary, std::string* reason, std::string* recency_note = nullptr) {
    std::string bytes;
    const std::string dict = FileName(vocabulary, "WP_DICT");
    if (plat::GetFileAttributes(dict) == plat::FILE_ATTR_INVALID) {
        *reason = "Cannot read " + dict;
        return -1;
    }
    if (!plat::ReadWholeFile(dict, bytes, WP_MAX_MEM)) {
        *reason = plat::GetLastFileError();
        return -2;
    }
    if (LoadPredictionDictBytes(bytes, reason) != 1) return 0;
    std::string recency_bytes;
    std::string recency_reason;
    const std::string rec = FileName(vocabulary, "WP_REC");
    const bool recency_read = plat::ReadWholeFile(rec, recency_bytes, TOTAL_RECENCY_LIST_SIZE);
    if (!recency_read) recency_reason = plat::GetLastFileError();
    if (!recency_read || LoadRecencyBytes(recency_bytes, &recency_reason) != 1) {
        ClearRecency();
        SyncUsedFlags();
        ZLOG_WARN(plat::ELogChannel::VOCAB, "%s refused (%s): the recent-word lists start empty", rec.c_str(),
                  recency_reason.c_str());
        // This has to come before KeepRecencyFileAside, which takes the mark back when the old
        // file could not be moved away.
        wp_dict_dirty = 1;
        if (recency_note) *recency_note = KeepRecencyFileAside(rec, recency_reason);
    }
    return 1;
}

}  // namespace

// The position of an entry is its language number. The order of an alphabet string fixes the
// letter indexes, the order of the nodes and which recency list belongs to which letter, so
// changing it makes existing dictionary files fail the check.
LangDef lang_def[NUM_LANGUAGES] = {
    MakeLanguage(".ENG", "'-abcdefghijklmnopqrstuvwxyz", ENGLISH_LISTS),
    MakeLanguage(".GER", "'-abcdefghijklmnopqrstuvwxyz~\xDF\xE4\xF6\xFC", GERMAN_LISTS),
    MakeLanguage(".FRE", "'-_abcdefghijklmnopqrstuvwxyz~\xE0\xE2\xE7\xE8\xE9\xEA\xEB\xEE\xEF\xF4\xF9\xFB\xFC",
                 FRENCH_LISTS),
    MakeLanguage(".SPA", "'-abcdefghijklmnopqrstuvwxyz\xE0\xE1\xE7\xE8\xE9\xED\xF1\xF2\xF3\xFA\xFC",
                 SPANISH_LISTS),
    MakeLanguage(".DUT", "'-abcdefghijklmnopqrstuvwxyz\xEB\xEF", DUTCH_LISTS),
};
// 1 when the dictionary or the lists in memory should be written. It is set to 0 on purpose when a
// file that could not be moved aside must not be overwritten.
int wp_dict_dirty = 0;
int wp_picked_addr = 0;

int WpLetterIndex(uint8_t c) {
    IndexLetters();
    return letter_index[c];
}

// Leaves a valid dictionary without words. With bAllocate 0 and no block in memory it does
// nothing.
void ResetPredictionDict(int bAllocate) {
    if (bAllocate && block.empty()) {
        block.assign(WP_MAX_MEM, 0);
        recency.assign(RECENCY_ENTRIES, 0);
    }
    if (block.empty()) return;
    // Forces the letter table to be built anew, even when the language number is the same as
    // before.
    indexed_language = -1;
    IndexLetters();
    ClearRecency();
    const LangDef& def = Language();
    int off = 0;
    // Each letter gets a bare node whose size is its own 6 bytes. For the 28 English letters that
    // makes 168 bytes, 174 with the terminator.
    for (int i = 0; i < def.nLetters; ++i, off += NODE_BYTES)
        WriteNode(block.data(), off, {uint8_t(def.pAlphabet[i]), 0, 0, NODE_BYTES});
    WriteNode(block.data(), off, {TERMINATOR, 0, 0, NODE_BYTES});
    dict_mem_used = off + NODE_BYTES;
    wp_dict_dirty = 0;
}

void FreePredictionDict() {
    // Swapping with a temporary gives the memory back, where clear() would keep the capacity. The
    // empty vector then tells the lookup functions that there is no dictionary.
    std::vector<uint8_t>().swap(block);
    std::vector<uint16_t>().swap(recency);
    dict_mem_used = 0;
}

int LoadPredictionDictBytes(std::string_view bytes, std::string* reason) {
    if (block.empty()) ResetPredictionDict(1);
    IndexLetters();
    if (bytes.size() > size_t(WP_MAX_MEM)) {
        if (reason) *reason = "the dictionary is larger than its memory";
        return 0;
    }
    // The check runs on the caller's bytes, so a refused image leaves the dictionary in memory as
    // it was.
    SChecker checker{reinterpret_cast<const uint8_t*>(bytes.data()), int(bytes.size()), reason};
    if (!checker.Check()) return 0;
    std::memcpy(block.data(), bytes.data(), bytes.size());
    dict_mem_used = int(bytes.size());
    // The old lists hold numbers of the previous dictionary and would point at other words in the
    // new one.
    ClearRecency();
    SyncUsedFlags();
    return 1;
}

// Needs the matching dictionary in memory, since each number is tested against the range of its
// letter. The numbers are collected in a local vector and replace the current lists only after
// every test has passed.
int LoadRecencyBytes(std::string_view bytes, std::string* reason) {
    auto fail = [&](const char* why) {
        if (reason) *reason = why;
        return 0;
    };
    if (bytes.size() != size_t(TOTAL_RECENCY_LIST_SIZE))
        return fail("the recent-word lists have the wrong size");
    std::vector<uint16_t> lists(RECENCY_ENTRIES);
    for (int i = 0; i < RECENCY_ENTRIES; ++i)
        lists[size_t(i)] = uint16_t(uint8_t(bytes[size_t(2 * i)]) | uint8_t(bytes[size_t(2 * i + 1)]) << 8);
    const LangDef& def = Language();
    int start = 0;
    for (int letter = 0; letter < def.nLetters; ++letter) {
        int first = 0, last = 0;
        LetterNumberRange(letter, &first, &last);
        const int size = def.listSizes[letter];
        bool ended = false;
        for (int i = 0; i < size; ++i) {
            const int number = lists[size_t(start + i)];
            // The first zero ends a list, because RecencyPosition stops reading there. A number
            // after it would never be found and counts as a gap.
            if (number == 0) {
                ended = true;
                continue;
            }
            if (ended) return fail("a recent-word list has a gap");
            // A letter without words has last one below first, so any number in its list is
            // refused.
            if (number < first || number > last) return fail("a recent word is not a word of its letter");
            for (int j = 0; j < i; ++j)
                if (lists[size_t(start + j)] == number) return fail("a recent word is listed twice");
        }
        start += size;
    }
    for (int i = start; i < RECENCY_ENTRIES; ++i)
        if (lists[size_t(i)] != 0) return fail("the unused end of the lists is not empty");
    recency = std::move(lists);
    SyncUsedFlags();
    return 1;
}

std::string MakePredictionDictBytes() {
    return std::string(reinterpret_cast<const char*>(block.data()), size_t(dict_mem_used));
}

std::string MakeRecencyBytes() {
    std::string bytes(TOTAL_RECENCY_LIST_SIZE, '\0');
    for (int i = 0; i < RECENCY_ENTRIES && size_t(i) < recency.size(); ++i) {
        bytes[size_t(2 * i)] = char(recency[size_t(i)] & 0xFF);
        bytes[size_t(2 * i + 1)] = char(recency[size_t(i)] >> 8);
    }
    return bytes;
}

int SalvagePredictionWords(std::string_view bytes) {
    IndexLetters();
    const std::vector<SSalvaged> found = SalvageWords(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                      int(std::min(bytes.size(), size_t(WP_MAX_MEM))));
    int taken = 0;
    for (const SSalvaged& s : found) {
        const int number = GetWordNumber(s.word.c_str());
        // The word is already in the dictionary being rebuilt: only its use counter (bits 16 to
        // 23) is taken over, and only if it is higher. The rest of the header stays.
        if (number > 0) {
            SWordAt at;
            FindByNumber(number, &at);
            const uint32_t header = GetLe32(block.data() + at.offset);
            if (WpCounter(s.header) > WpCounter(header))
                PutLe32(block.data() + at.offset, (header & ~0xFF0000u) | (s.header & 0xFF0000u));
            // Words that were already present count as recovered too, so the result can be larger
            // than the number of words added.
            ++taken;
        } else if (InsertPredictionWord(s.word.c_str(), s.header & ~WP_USED) > 0) {
            ++taken;
        }
    }
    return taken;
}

int LoadPredictionDict(const char* vocabulary, std::string* message) {
    if (block.empty()) ResetPredictionDict(1);
    std::string reason;
    std::string recency_note;
    const int read = ReadDictFiles(vocabulary, &reason, &recency_note);
    if (read == 1) {
        // A note means that ReadDictFiles has already settled the mark: 1 when the old list file
        // was moved aside, 0 when it is still in place. Without a note, memory counts as saved.
        wp_dict_dirty = recency_note.empty() ? 0 : wp_dict_dirty;
        if (message) *message = recency_note;
        return dict_mem_used;
    }
    const std::string dict = FileName(vocabulary, "WP_DICT");
    std::string damaged;
    if (read == 0) plat::ReadWholeFile(dict, damaged, WP_MAX_MEM);
    std::string default_reason;
    // The default dictionary is loaded first and the user's words are merged into it afterwards,
    // so the result has both.
    ResetPredictionDict(0);
    if (ReadDictFiles("DEFAULT", &default_reason) != 1) {
        // The mark is 0 after this reset, so the empty dictionary is not saved in place of the
        // user's file.
        ResetPredictionDict(0);
        ZLOG_WARN(plat::ELogChannel::VOCAB, "%s", default_reason.c_str());
        if (message) *message = "The word-prediction dictionary could not be read: " + default_reason + ".";
        return -1;
    }
    // What is in memory now comes from DEFAULT and has to be written as the user's own dictionary.
    wp_dict_dirty = 1;
    if (read == -1) return dict_mem_used;  // no dictionary of the user's yet: the built-in one becomes it
    std::string text;
    if (read == 0) {
        const int kept = SalvagePredictionWords(damaged);
        plat::CopyFile(dict, dict + ".BAD", false);
        text = "The word-prediction dictionary was damaged (" + reason +
               ") and has been rebuilt from the built-in one with " + std::to_string(kept) +
               " words recovered; the damaged file is kept as " + dict + ".BAD.";
    } else {
        // Not readable at all (no permission, too large, a folder or pipe in its place): moved aside whole,
        // so that saving the rebuilt dictionary never writes over it.
        const bool moved = plat::MoveFile(dict, dict + ".BAD", true);
        text = "The word-prediction dictionary could not be read (" + reason +
               ") and has been rebuilt from the built-in one; " +
               (moved ? "the file is kept as " + dict + ".BAD."
                      : "the file is left as it is and not saved over.");
        if (!moved) wp_dict_dirty = 0;
    }
    ZLOG_WARN(plat::ELogChannel::VOCAB, "%s", text.c_str());
    if (message) *message = text;
    return dict_mem_used;
}

void LoadDefaultPredictionDict() {
    LoadPredictionDict("DEFAULT");
    // A successful load clears the mark; setting it again makes the next save store the defaults
    // as the user's files.
    wp_dict_dirty = 1;
}

int SavePredictionDict(std::string* message) {
    if (block.empty()) {
        wp_dict_dirty = 0;  // no dictionary in memory: nothing to save
        return 1;
    }
    // Both files go into one save set because the lists hold word numbers that fit only this state
    // of the dictionary. If the commit fails the dirty mark stays, so the save can be tried again.
    CSaveSet set;
    set.AddBytes(FileName(nullptr, "WP_DICT"), MakePredictionDictBytes());
    set.AddBytes(FileName(nullptr, "WP_REC"), MakeRecencyBytes());
    if (!set.Commit(message)) return 0;
    wp_dict_dirty = 0;
    return 1;
}

// Returns 0 both for a word that is not there and for one that MakeKey refuses. A stem in the
// argument must be well formed but plays no part in the comparison.
int GetWordNumber(const char* word) {
    SKey key;
    if (block.empty() || !word || MakeKey(word, &key) != 0) return 0;
    const SPlace place = Locate(key);
    return place.found ? place.before + 1 : 0;
}

// Header and word may each be null. The word buffer needs WP_MAX_WORD + 1 bytes, and the text
// comes with its stem.
int GetWordByNumber(int number, uint32_t* header, char* word) {
    SWordAt at;
    if (!FindByNumber(number, &at)) return 0;
    if (header) *header = GetLe32(block.data() + at.offset);
    if (word) std::strcpy(word, at.text);
    return 1;
}

int FindFirstWithPrefix(const char* prefix) {
    int first = 0;
    // Returning false after the first word ends the walk at once; without a match first stays 0.
    VisitWordsWithPrefix(prefix, [&](const WpWord& word) {
        first = word.number;
        return false;
    });
    return first;
}

int wpd_detail::Visit(const char* prefix, Visitor visit, void* context) {
    if (block.empty() || !prefix || !prefix[0]) return 0;
    IndexLetters();
    char lower[WP_MAX_WORD + 1];
    const int length = int(std::min(std::strlen(prefix), size_t(WP_MAX_WORD)));
    for (int i = 0; i < length; ++i) {
        lower[i] = char(ToLowerChar(uint8_t(prefix[i])));
        // A character outside the alphabet cannot begin any stored word, so nothing is visited.
        if (letter_index[uint8_t(lower[i])] < 0) return 0;
    }
    // The first three letters select the subtree and the rest is compared inside the group: for
    // "walk" the rest prefix is "k" with length 1. Shorter prefixes have a rest length of 0, which
    // matches every word.
    SDictWalk walk{visit, context, lower + std::min(length, 3), std::max(0, length - 3), 0, 0, false};
    SKey key{};
    std::memcpy(key.text, lower, size_t(length));
    // Letters after the prefix's own sort first, so the place found is the first word of the prefix.
    for (int i = length; i < 3; ++i)
        key.text[i] = Language().pAlphabet[0];
    key.length = std::max(length, 3);
    const SPlace place = Locate(key);
    if (place.l1 < 0) return 0;
    // This case comes before the found2 test because the second letter is only padding here and
    // may well have no node. The count is taken afresh, since place.before can include words under
    // the letter itself.
    if (length == 1) {
        int before = 0;
        FindL1(LetterOf(lower[0]), &before);
        walk.number = before;
        WalkL1(walk, place.l1);
        return walk.visited;
    }
    if (!place.found2) return 0;
    if (length == 2) {
        // The words before the second-letter group: walk.number counts from there.
        int before = 0;
        bool found = false;
        FindL1(LetterOf(lower[0]), &before);
        FindChild(place.l1 + NODE_BYTES, ReadNode(block.data(), place.l1).children, LetterOf(lower[1]),
                  ReadNode, &before, &found);
        walk.number = before;
        WalkL2(walk, place.l2, lower[0]);
        return walk.visited;
    }
    if (!place.found3) return 0;
    // place.before counts the words before the first word at or after the prefix inside the group; walk
    // the group from its start with the count of the words before the group.
    int inside = 0;
    for (int off = place.l3 + L3_BYTES; off < place.word;
         off += WORD_HEADER_BYTES + WpRestLength(GetLe32(block.data() + off)))
        ++inside;
    // With 120 words before the place and 4 of them inside the group, counting starts at 116, and
    // the first word of the group gets number 117.
    walk.number = place.before - inside;
    WalkL3(walk, place.l3, lower[0], lower[1]);
    return walk.visited;
}

// Adds up the counts in the first-letter nodes, so the cost depends on the alphabet and not on the
// number of words.
int WordCount() {
    if (block.empty()) return 0;
    int count = 0;
    int off = 0;
    for (int i = 0; i < Language().nLetters; ++i) {
        const SNode node = ReadNode(block.data(), off);
        count += node.words;
        off += node.size;
    }
    return count;
}

void LetterNumberRange(int letter, int* first, int* last) {
    *first = 1;
    *last = 0;
    // An unusable letter, or no dictionary, leaves the range 1 to 0, which contains no number.
    if (block.empty() || letter < 0 || letter >= Language().nLetters) return;
    int before = 0;
    const int l1 = FindL1(letter, &before);
    *first = before + 1;
    *last = before + ReadNode(block.data(), l1).words;
}

// The letter must be a valid index and the lists allocated; neither is checked. The pointer leads
// into the recency vector and is no longer valid once LoadRecencyBytes or FreePredictionDict
// replaces it.
const uint16_t* RecencyList(int letter, int* size) {
    *size = Language().listSizes[letter];
    return recency.data() + ListStart(letter);
}

// Position 0 is the most recently used word. The search ends at the first zero, and -1 means not
// listed.
int RecencyPosition(int letter, int number) {
    int size = 0;
    const uint16_t* list = RecencyList(letter, &size);
    for (int i = 0; i < size && list[i] != 0; ++i)
        if (list[i] == number) return i;
    return -1;
}

int PredictionDictBytes() {
    return dict_mem_used;
}

void LearnWord(int number) {
    SWordAt at;
    if (!FindByNumber(number, &at)) return;
    uint8_t* b = block.data();
    int size = 0;
    uint16_t* list = recency.data() + ListStart(at.letter);
    RecencyList(at.letter, &size);
    if (size > 0) {
        int p = RecencyPosition(at.letter, number);
        int fallen_out = 0;
        // A word not listed yet takes the place of the oldest entry, which is 0 while the list
        // still has room.
        if (p < 0) {
            fallen_out = list[size - 1];
            p = size - 1;
        }
        // Moves the entries before p one place down, over the word's old position. Learning 9 in
        // the list 7, 4, 9 has p = 2 and gives 9, 7, 4, with nothing lost.
        std::memmove(list + 1, list, sizeof(uint16_t) * size_t(p));
        list[0] = uint16_t(number);
        // Only a word that really left the list stops counting as recent.
        SWordAt out;
        if (fallen_out != 0 && fallen_out != number && FindByNumber(fallen_out, &out))
            PutLe32(b + out.offset, GetLe32(b + out.offset) & ~WP_USED);
        PutLe32(b + at.offset, GetLe32(b + at.offset) | WP_USED);
    }
    // Past 255 the increment below would spill into the rest length at bit 24. All counters of the
    // letter are therefore reduced first: 255 becomes 15 * 8 + 15 = 135 and 100 becomes 6 * 8 + 4
    // = 52, while values under 16 stay.
    if (WpCounter(GetLe32(b + at.offset)) == WP_MAX_COUNTER) {
        ForEachHeaderOfLetter(at.letter, [](uint32_t header) {
            const uint32_t c = uint32_t(WpCounter(header));
            return (header & ~0xFF0000u) | ((c >> 4) * 8 + (c & 15)) << 16;
        });
    }
    const uint32_t header = GetLe32(b + at.offset);
    PutLe32(b + at.offset, (header & ~0xFF0000u) | uint32_t(WpCounter(header) + 1) << 16);
    wp_dict_dirty = 1;
}

void SetWordHeader(int number, uint32_t header) {
    SWordAt at;
    if (!FindByNumber(number, &at)) return;
    // The rest length describes the bytes stored behind the header and WP_USED mirrors the recency
    // lists, so the caller's values for both are ignored.
    const uint32_t kept = REST_LENGTH_BITS | WP_USED;
    const uint32_t old = GetLe32(block.data() + at.offset);
    PutLe32(block.data() + at.offset, (old & kept) | (header & ~kept));
    wp_dict_dirty = 1;
}

// Returns the new word's number, or a negative code: -1 when it is already there, -2 when a limit
// is reached, -3 to -5 when the word itself is unusable.
int InsertPredictionWord(const char* word, uint32_t header) {
    if (block.empty()) ResetPredictionDict(1);
    SKey key;
    if (!word) return -4;
    const int bad = MakeKey(word, &key);
    if (bad) return bad;
    const SPlace place = Locate(key);
    if (place.found) return -1;
    const int rest = key.total - 3;
    const int word_bytes = WORD_HEADER_BYTES + rest;
    // Missing levels are created along with the word: "cat" without any "ca" words needs 4 + 4 + 6
    // = 14 bytes, as its rest is empty.
    const int need = word_bytes + (place.found3 ? 0 : L3_BYTES) + (place.found2 ? 0 : NODE_BYTES);
    uint8_t* b = block.data();
    SNode n1 = ReadNode(b, place.l1);
    // All limits are tested before the first byte is written, so a -2 leaves the dictionary
    // unchanged.
    if (dict_mem_used + need > WP_MAX_MEM || WordCount() >= MAX_NODE_WORDS || n1.size + need > MAX_NODE_SIZE)
        return -2;
    SNode n2{}, n3{};
    if (place.found2) {
        n2 = ReadNode(b, place.l2);
        if (n2.size + need > MAX_NODE_SIZE) return -2;
    }
    if (place.found3) {
        n3 = ReadL3(b, place.l3);
        if (n3.words + 1 > MAX_L3_WORDS || n3.size + need > MAX_L3_SIZE) return -2;
    } else if (L3_BYTES + word_bytes > MAX_L3_SIZE) {
        return -2;
    }
    // The gap opens at the deepest level that had to be searched: among the words of the group, or
    // where the missing group or node belongs.
    const int at = place.found3 ? place.word : place.found2 ? place.l3 : place.l2;
    // The ranges overlap, hence memmove. The terminator node at the end moves along with the rest.
    std::memmove(b + at + need, b + at, size_t(dict_mem_used - at));
    int off = at;
    if (!place.found2) {
        // The new node contains just this one word, so need is its whole size.
        WriteNode(b, off, {uint8_t(key.text[1]), 1, 1, need});
        off += NODE_BYTES;
    }
    if (!place.found3) {
        WriteL3(b, off, {uint8_t(key.text[2]), 0, 1, L3_BYTES + word_bytes});
        off += L3_BYTES;
    }
    PutLe32(b + off, (header & ~(REST_LENGTH_BITS | WP_USED)) | uint32_t(rest) << 24);
    std::memcpy(b + off + WORD_HEADER_BYTES, key.text + 3, size_t(rest));
    dict_mem_used += need;
    // The parent nodes lie before the gap, so their offsets still hold after the move. Their
    // counts and sizes must grow by the same amount as the contents, or the walks would lose the
    // next sibling.
    WriteNode(b, place.l1, {n1.letter, n1.children + (place.found2 ? 0 : 1), n1.words + 1, n1.size + need});
    if (place.found2)
        WriteNode(b, place.l2,
                  {n2.letter, n2.children + (place.found3 ? 0 : 1), n2.words + 1, n2.size + need});
    if (place.found3) WriteL3(b, place.l3, {n3.letter, 0, n3.words + 1, n3.size + need});
    const int number = place.before + 1;
    // The words from this position on have moved up by one. Numbers run through the whole
    // alphabet, so the lists of later letters change as well.
    for (uint16_t& entry : recency)
        if (entry != 0 && entry >= number) ++entry;
    wp_dict_dirty = 1;
    return number;
}

int DeletePredictionWord(const char* word) {
    SKey key;
    if (block.empty() || !word || MakeKey(word, &key) != 0) return 0;
    // The word is found by its word part alone, so a stem in the argument need not match the
    // stored one.
    key.text[key.length] = 0;
    key.total = key.length;
    const SPlace place = Locate(key);
    if (!place.found) return 0;
    uint8_t* b = block.data();
    const int number = place.before + 1;
    const SNode n1 = ReadNode(b, place.l1);
    const SNode n2 = ReadNode(b, place.l2);
    const SNode n3 = ReadL3(b, place.l3);
    // The last word takes its group with it, and the last word of a second letter takes that node
    // too, because the file check refuses empty ones. The first-letter node stays even with 0
    // words.
    const bool drop3 = n3.words == 1;
    const bool drop2 = n2.words == 1;
    const int size = WORD_HEADER_BYTES + WpRestLength(GetLe32(b + place.word)) + (drop3 ? L3_BYTES : 0) +
                     (drop2 ? NODE_BYTES : 0);
    // The removed bytes start at the outermost record that goes. An emptied node holds just the
    // one group and the one word, so they lie in one piece.
    const int at = drop2 ? place.l2 : drop3 ? place.l3 : place.word;
    std::memmove(b + at, b + at + size, size_t(dict_mem_used - at - size));
    dict_mem_used -= size;
    WriteNode(b, place.l1, {n1.letter, n1.children - (drop2 ? 1 : 0), n1.words - 1, n1.size - size});
    if (!drop2)
        WriteNode(b, place.l2, {n2.letter, n2.children - (drop3 ? 1 : 0), n2.words - 1, n2.size - size});
    if (!drop3) WriteL3(b, place.l3, {n3.letter, 0, n3.words - 1, n3.size - size});
    // The word leaves its list (later entries move up); later numbers move down by one.
    int list_size = 0;
    const int letter = LetterOf(key.text[0]);
    uint16_t* list = recency.data() + ListStart(letter);
    RecencyList(letter, &list_size);
    // The lists still hold the old numbers here, so the word has to be taken out before the
    // renumbering below.
    const int p = RecencyPosition(letter, number);
    if (p >= 0) {
        // In the list 7, 4, 9, deleting word 4 gives 7, 9, 0. The loop below then lowers the
        // numbers above 4, leaving 6, 8, 0.
        std::memmove(list + p, list + p + 1, sizeof(uint16_t) * size_t(list_size - p - 1));
        list[list_size - 1] = 0;
    }
    for (uint16_t& entry : recency)
        if (entry != 0 && entry > number) --entry;
    wp_dict_dirty = 1;
    return 1;
}
