// Stored message text: character classes, function names and the item readers over well-formed and
// malformed items. Every text is built in a buffer of exactly its own size, so a reader that looks past the
// terminator trips the address sanitizer.
#include "base/msgtext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/msgbox.h"
#include "tests/support/testsupport.h"

namespace {

// A heap copy of the bytes plus the terminator, nothing more.
class CExactText {
public:
    explicit CExactText(const std::string& bytes) : m_size(bytes.size()), m_text(new char[bytes.size() + 1]) {
        std::memcpy(m_text.get(), bytes.data(), bytes.size());
        m_text[bytes.size()] = 0;
    }
    char* Get() { return m_text.get(); }
    // The offset of a position inside the text.
    size_t OffsetOf(const char* p) const { return size_t(p - m_text.get()); }
    size_t Size() const { return m_size; }

private:
    size_t m_size;
    std::unique_ptr<char[]> m_text;
};

// The shortest function item: the mark for no arguments and the code, two bytes.
std::string Item(int code) {
    return std::string{char(FUNC_MARK), char(code)};
}

TEST(MsgTextTest, CharClassesAndFunctionCodes) {
    int functions = 0;
    for (int c = 0; c < 256; ++c)
        functions += isfunc(c) ? 1 : 0;
    // The total catches a code added to or dropped from the table anywhere, which the samples
    // below could miss.
    EXPECT_EQ(functions, 186);
    EXPECT_FALSE(isfunc(1));
    EXPECT_FALSE(isfunc(13));
    EXPECT_TRUE(isfunc(46));
    EXPECT_FALSE(isfunc(108));
    EXPECT_FALSE(isfunc(144));
    EXPECT_TRUE(isfunc(239));
    EXPECT_FALSE(isfunc(240));
    for (const int c : {0, 10, 13, 32, 176})
        EXPECT_TRUE(char_class[size_t(c)] & CC_SEPARATOR) << c;
    for (const int c : {13, int('!'), int(','), int('.'), int(':'), int(';'), int('?')})
        EXPECT_TRUE(char_class[size_t(c)] & CC_PUNCTUATION) << c;
    // The apostrophe belongs to neither class, so it does not count as the end of a word.
    EXPECT_FALSE(char_class['\''] & (CC_SEPARATOR | CC_PUNCTUATION));
    for (int c = 164; c <= 167; ++c)
        EXPECT_TRUE(bIsLeadByte(c));
    EXPECT_FALSE(bIsLeadByte(163));
    EXPECT_FALSE(bIsLeadByte(168));
}

TEST(MsgTextTest, EveryValidCodeHasANameAndTheTextArgumentCodesAreListed) {
    for (int c = 0; c < 256; ++c) {
        // Code 46 passes isfunc but has no name of its own, so it is left out here and checked
        // below.
        if (isfunc(c) && c != 46) {
            EXPECT_STRNE(GetFunctionName(c), "UNKNOWN") << c;
        }
    }
    EXPECT_STREQ(fcode_names[2], "DIC-TIONARY-MENU");
    EXPECT_STREQ(fcode_names[46], "UNKNOWN");
    // Codes 108 and 144 have names although isfunc refuses them, so a name does not prove that a
    // code is valid.
    EXPECT_STREQ(fcode_names[108], "MORPH-NOUN");
    EXPECT_STREQ(fcode_names[144], "ACTIVITY");
    EXPECT_STREQ(fcode_names[239], "UNDO");
    EXPECT_STREQ(GetFunctionName(251), "UNKNOWN");
    // 300 does not fit in a byte; a code beyond the names has to give "UNKNOWN" too.
    EXPECT_STREQ(GetFunctionName(300), "UNKNOWN");
    int listed = 0;
    for (const uint8_t* c = text_arg_funcs; *c; ++c, ++listed)
        EXPECT_TRUE(isfunc(*c)) << int(*c);
    EXPECT_EQ(listed, 15);
    EXPECT_TRUE(bTakesTextArg(140));
    EXPECT_TRUE(bTakesTextArg(92));
    EXPECT_FALSE(bTakesTextArg(58));
    // The list ends with a 0, and a search that counted its terminator as an entry would wrongly
    // answer yes for code 0.
    EXPECT_FALSE(bTakesTextArg(0));
}

TEST(MsgTextTest, PlainCharactersAndFunctionItems) {
    // The items start at offsets 0, 1, 3, 6 and 11: a character, a function without arguments, one
    // with one argument, one with three, and a character, 12 bytes in all.
    CExactText text("a" + Item(58) + std::string{char(FUNC_MARK_ARG1), char(88), char(5)} +
                    std::string{char(FUNC_MARK_ARG3), char(189), 'x', 'y', 'z'} + "b");
    char* p = text.Get();
    p = GetNextItem(p);
    EXPECT_EQ(fn_lead, 'a');
    EXPECT_EQ(fn_code, 0);
    p = GetNextItem(p);
    // A function item clears fn_lead and a plain character clears fn_code, so the two tell the
    // kinds of item apart.
    EXPECT_EQ(fn_lead, 0);
    EXPECT_EQ(fn_code, 58);
    p = GetNextItem(p);
    EXPECT_EQ(fn_code, 88);
    EXPECT_EQ(fn_par[0], 5);
    p = GetNextItem(p);
    EXPECT_EQ(fn_code, 189);
    EXPECT_EQ(std::string(fn_par, 3), "xyz");
    p = GetNextItem(p);
    EXPECT_EQ(fn_lead, 'b');
    EXPECT_EQ(text.OffsetOf(p), text.Size());
    // At the end the reader returns the position it was given, so a loop has to test for the
    // terminator itself, as ReadAll does.
    EXPECT_EQ(GetNextItem(p), p) << "the terminator is not passed";
    EXPECT_EQ(fn_lead, 0);
}

// Reads the whole text: the items as "<code>" or "<code:arg>" and plain characters as themselves.
std::string ReadAll(CExactText& text) {
    std::string items;
    for (char* p = text.Get(); *p;) {
        char* next = GetNextItem(p);
        // Each read has to move forward. It may land on the terminator, whose offset equals
        // Size(), but not beyond it.
        EXPECT_GT(next, p);
        EXPECT_LE(text.OffsetOf(next), text.Size());
        p = next;
        // An item that was cut off leaves both fn_code and fn_lead at 0 and adds nothing to the
        // result.
        if (fn_code != 0) {
            items += "<" + std::to_string(fn_code) + (fn_str[0] ? std::string(":") + fn_str : "") + ">";
        } else if (fn_lead != 0) {
            items += char(fn_lead);
        }
    }
    return items;
}

TEST(MsgTextTest, TextArgumentsWellFormedAndMalformed) {
    const std::string a260(260, 'a');
    const std::string a261(261, 'a');
    struct SCase {
        std::string text;
        std::string items;
    };
    // At most 260 characters of an argument are kept. With 261 the ")" comes too late, so the item
    // ends after its "(" and all 261 characters and the ")" are read again as plain text. The "("
    // itself is consumed only for codes that take a text argument, which is why it survives after
    // 58.
    const SCase cases[] = {
        {Item(140) + "(Food)x", "<140:Food>x"},
        {Item(140) + "Food)", "<140>Food)"},
        {Item(140) + "(Food", "<140:Food>Food"},  // no ")": the argument is read again as characters
        {Item(140) + "()", "<140>"},
        {Item(58) + "(Food)", "<58>(Food)"},  // no text argument for CLEAR-DISPLAY
        {Item(140) + "(" + a260 + ")", "<140:" + a260 + ">"},
        {Item(140) + "(" + a261 + ")", "<140:" + a260 + ">" + a261 + ")"},
        {Item(140) + "(" + a260, "<140:" + a260 + ">" + a260},
    };
    for (const SCase& c : cases) {
        CExactText text(c.text);
        EXPECT_EQ(ReadAll(text), c.items) << c.text.substr(0, 20);
    }
}

TEST(MsgTextTest, ItemsCutOffByTheEndOfTheTextAreDropped) {
    struct SCase {
        std::string text;
        std::string items;
    };
    // A function with fewer argument bytes than its mark promises is dropped whole, code included.
    // In the last case both bytes are there, so 189 is read and "z" follows; its arguments go to
    // fn_par, so ReadAll prints only the code.
    const SCase cases[] = {
        {"ab" + std::string(1, char(FUNC_MARK)), "ab"},
        {std::string(1, char(FUNC_MARK_ARG2)), ""},
        {std::string{char(FUNC_MARK_ARG1), char(88)}, ""},
        {std::string{char(FUNC_MARK_ARG3), char(189), 'x'}, ""},
        {std::string{char(FUNC_MARK_ARG2), char(189), 'x', 'y'} + "z", "<189>z"},
    };
    for (const SCase& c : cases) {
        CExactText text(c.text);
        EXPECT_EQ(ReadAll(text), c.items) << c.text.size();
    }
}

TEST(MsgTextTest, ItemLengthsStayInsideTheText) {
    const std::string a262(262, 'a');
    struct SCase {
        std::string text;
        int length;
    };
    // A plain character has length 0, as it is no function item. A cut-off item counts only the
    // bytes present: the mark for three arguments with one of them gives 3, not 5. A text argument
    // counts with both brackets, so "(Food)" gives 2 + 6 = 8, but without its ")" only mark and
    // code count. The longest argument accepted here is 262, giving 2 + 1 + 262 + 1 = 266; one
    // more falls back to 2.
    const SCase cases[] = {
        {"a", 0},
        {Item(58), 2},
        {std::string(1, char(FUNC_MARK)), 1},
        {std::string{char(FUNC_MARK_ARG1), char(88), 1}, 3},
        {std::string{char(FUNC_MARK_ARG3), char(189), 1}, 3},
        {std::string{char(FUNC_MARK_ARG3), char(189), 1, 2, 3}, 5},
        {Item(140) + "(Food)", 8},
        {Item(140) + "(Food", 2},
        {Item(140) + "(" + a262 + ")", 266},
        {Item(140) + "(" + a262 + "a)", 2},
    };
    for (const SCase& c : cases) {
        CExactText text(c.text);
        EXPECT_EQ(GetItemLength(text.Get()), c.length) << c.text.size();
    }
}

TEST(MsgTextTest, ParseReportsALeadByteAtTheEnd) {
    // Unlike GetNextItem, ParseNextItem reports a malformed item through the error box, which
    // needs an answer; Yes lets the test go on.
    testsupport::ScriptAnswers({plat::IDYES});
    CExactText text("x" + std::string(1, char(FUNC_MARK)));
    char* p = ParseNextItem(text.Get());
    // The first call passes the "x"; this one meets the mark without a code, reports it and stops
    // at the terminator.
    p = ParseNextItem(p);
    EXPECT_EQ(fn_code, 0);
    EXPECT_EQ(text.OffsetOf(p), text.Size());
    const auto boxes = testsupport::GetShownBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("Expr: FALSE"), std::string::npos);
}

}  // namespace
