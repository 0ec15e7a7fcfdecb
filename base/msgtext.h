// Stored message text: the byte format of every text a key, sequence, page or activity key produces, and
// its readers.
//
// A stored text is a zero-terminated Windows-1252 string in which function items are embedded:
//
//     164 code                 a function
//     164 code "(" text ")"    a function with a text argument (only the codes in text_arg_funcs; at most
//                              MAX_FN_STR characters, no ")" inside)
//     165..167 code b1..b3     a function with one to three argument bytes
//
// Every other byte is a plain character. Read a text item by item:
//
//     for (char* p = text; *p;) {
//         p = GetNextItem(p);          // fills fn_lead (plain character) or fn_code, fn_par, fn_str
//         if (fn_code) ... else ... fn_lead ...
//     }
//
// The readers never look past the terminating zero, whatever the bytes are: a lead byte at the end of the
// text is no item, an item whose argument bytes are cut off by the end is dropped (fn_code 0), and a text
// argument without ")" leaves its characters to be read again as plain characters. Main thread only (the
// decoder outputs are globals shared with the function dispatcher).
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

constexpr uint8_t FUNC_MARK = 164;
constexpr uint8_t FUNC_MARK_ARG1 = 165;
constexpr uint8_t FUNC_MARK_ARG2 = 166;
constexpr uint8_t FUNC_MARK_ARG3 = 167;
// The longest text argument, in characters.
constexpr int MAX_FN_STR = 260;
// The number of entries of fcode_names (codes 0..251).
constexpr int NUM_FCODE_NAMES = 252;

// Character classes (char_class bits).
constexpr uint8_t CC_SEPARATOR = 0x01;    // 0, LF, CR, blank, 176
constexpr uint8_t CC_FUNCTION = 0x02;     // a valid function code (as the byte after a lead)
constexpr uint8_t CC_LEAD = 0x04;         // a function lead byte, 164..167
constexpr uint8_t CC_PUNCTUATION = 0x08;  // CR ! , . : ; ?

extern const std::array<uint8_t, 256> char_class;

inline bool bIsSeparatorChar(uint8_t c) {
    return (char_class[c] & CC_SEPARATOR) != 0;
}
// The display name of each function code; "UNKNOWN" for codes without a function. A hyphen marks where a
// key label may break.
extern const char* const fcode_names[NUM_FCODE_NAMES];
// The codes that take a "(text)" argument, zero-terminated.
extern const uint8_t text_arg_funcs[16];

// Decoder outputs of the last item read: the plain character (0 after a function item), the function code
// (0 for a plain character), the argument bytes and the text argument.
extern uint8_t fn_lead;
extern uint8_t fn_code;
extern char fn_par[4];
extern char fn_str[MAX_FN_STR + 1];

inline bool isfunc(int code) {
    return code >= 0 && code < 256 && (char_class[code] & CC_FUNCTION) != 0;
}
inline bool bIsLeadByte(int c) {
    return (char_class[uint8_t(c)] & CC_LEAD) != 0;
}
// 1 when code is in text_arg_funcs.
int bTakesTextArg(int code);
// The name of a code, "UNKNOWN" outside the table.
const char* GetFunctionName(int code);

// The length of the item at p: 0 for a plain character; 3, 4, 5 for leads 165..167; 2 for lead 164, or,
// when the code takes a text argument, the next byte is "(" and a ")" lies at most 265 bytes after p, the
// length through the ")". Never more than the bytes left before the terminator (a lead byte at the end
// gives 1).
int GetItemLength(const char* p);
// Decodes the item at p into the decoder outputs and returns the position after it (p itself at the
// terminator).
char* GetNextItem(char* p);
// As GetNextItem, and a lead byte that is the last byte of the text is reported as an assertion.
char* ParseNextItem(char* p);

// The decoder outputs, kept across a reader that reads items of its own (a nested scan): taken by the
// constructor, put back by the destructor.
class CItemStateSaver {
public:
    CItemStateSaver() : m_lead(fn_lead), m_code(fn_code) {
        std::memcpy(m_par, fn_par, sizeof m_par);
        std::memcpy(m_str, fn_str, sizeof m_str);
    }
    ~CItemStateSaver() {
        fn_lead = m_lead;
        fn_code = m_code;
        std::memcpy(fn_par, m_par, sizeof m_par);
        std::memcpy(fn_str, m_str, sizeof m_str);
    }
    CItemStateSaver(const CItemStateSaver&) = delete;
    CItemStateSaver& operator=(const CItemStateSaver&) = delete;

private:
    uint8_t m_lead;
    uint8_t m_code;
    char m_par[sizeof fn_par];
    char m_str[sizeof fn_str];
};
