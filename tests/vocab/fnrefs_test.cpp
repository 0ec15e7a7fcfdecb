// A stored message shown for editing (its function items as names between guillemets) and encoded again
// after the edit keeps every function item it held, parameters and all.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/fncodes.h"
#include "base/msgtext.h"
#include "screen/Editor.h"
#include "screen/editcmds.h"
#include "screen/keytable.h"
#include "tests/support/vocab_fixture.h"
#include "vocab/fnrefs.h"
#include "vocab/orvndl.h"

namespace {

constexpr char ARG1 = char(FUNC_MARK_ARG1);
constexpr char ARG2 = char(FUNC_MARK_ARG2);

std::string Item(std::initializer_list<int> bytes) {
    std::string item;
    for (const int b : bytes)
        item.push_back(char(b));
    return item;
}

class FunctionReferenceTest : public VocabTest {
protected:
    void SetUp() override {
        VocabTest::SetUp();
        ResetKeyTable();
        RebuildKeyIndexMap();
        // Two infrared devices (ids 2 and 7), the second with a comma in its name.
        StoreIr({char(0xFE), 2}, std::string("TV\0", 3));
        StoreIr({2, 4}, std::string("Power\0\x01\x02", 8));  // a learned signal after the name
        StoreIr({char(0xFE), 7}, std::string("Lamp, hall\0", 11));
        StoreIr({7, 0}, std::string("On\0", 3));
    }
    void TearDown() override {
        ResetKeyTable();
        RebuildKeyIndexMap();
        VocabTest::TearDown();
    }
    static void StoreIr(const std::string& key, const std::string& data) {
        ASSERT_EQ(StoreDbRecord(IR_AREA, key.data(), int(key.size()), data.data(), int(data.size()), nullptr,
                                nullptr, 0, DB_NO_COLOR, nullptr, nullptr, 0),
                  DB_OK);
    }
    static std::string IconNameOf(int icon) {
        return static_cast<const char*>(key_table[key_index_map[icon]].IconName);
    }

    // The message as the text prompt shows it, with "Say " typed before it, encoded as the prompt does.
    static std::string EditedAndEncoded(const std::string& stored, std::string* shown) {
        char display[2048];
        ConvertToDisplayText(stored.c_str(), display, sizeof display);
        *shown = display;
        std::string edited = "Say " + *shown;
        edited.push_back('\0');
        const int length = EncodeFunctionReferences(edited.data(), int(edited.size()));
        return std::string(edited.data(), size_t(length));
    }
};

// Every function code in the form its chooser stores it; the codes with a parameter have their own rows.
TEST_F(FunctionReferenceTest, EveryFunctionItemSurvivesRenderEditAndEncode) {
    const int theme_a = 5 + THEME_PARAMETER_OFFSET;
    const int theme_b = 17 + THEME_PARAMETER_OFFSET;
    const std::map<int, std::vector<std::string>> with_parameter = {
        {FN_ROLL_DICE, {Item({ARG1, 8, 1}), Item({ARG1, 8, 6})}},
        {FN_SMART_PUNCT_UATION, {Item({ARG1, 26, '?'}), Item({ARG1, 26, ','})}},
        {FN_OUTPUT_MACRO, {Item({ARG1, 27, 1}), Item({ARG1, 27, 40})}},
        {FN_SING, {Item({ARG1, 29, '@'}), Item({ARG1, 29, 'M'})}},
        {FN_IR, {Item({ARG2, 65, 3, 5}), Item({ARG2, 65, 8, 1})}},
        {FN_SWITCH_USER_AREA, {Item({ARG1, 76, 1}), Item({ARG1, 76, 6})}},
        {FN_ACTIVATE_KEY, {Item({ARG1, 88, 0x01}), Item({ARG1, 88, 0x24}), Item({ARG1, 88, 0x6C})}},
        {FN_MOUSE_MOVE,
         {Item({ARG1, 170, 1}), Item({ARG1, 170, 17}), Item({ARG1, 170, 25}), Item({ARG1, 170, 32})}},
        {FN_MOUSE_SET, {Item({ARG1, 171, 1}), Item({ARG1, 171, 15}), Item({ARG1, 171, 24})}},
        {FN_MOUSE_BUTTON, {Item({ARG1, 172, 1}), Item({ARG1, 172, 8})}},
        {FN_MOUSE_GO, {Item({ARG2, 189, 1, 1}), Item({ARG2, 189, 8, 10})}},
        {FN_SET_1_ICON_THEME, {Item({ARG1, 197, theme_a})}},
        {FN_SET_2_ICON_THEME, {Item({ARG2, 198, theme_a, theme_b})}},
    };
    int tested = 0;
    for (int code = 0; code < 256; ++code) {
        if (!isfunc(code)) continue;
        std::vector<std::string> items;
        if (with_parameter.count(code)) {
            items = with_parameter.at(code);
        } else if (bTakesTextArg(code)) {
            items = {Item({FUNC_MARK, code}) + "(Food, and more)"};
        } else {
            items = {Item({FUNC_MARK, code})};
        }
        for (const std::string& item : items) {
            std::string shown;
            EXPECT_EQ(EditedAndEncoded(item + " now", &shown), "Say " + item + " now")
                << "code " << code << " shown as " << shown;
            ++tested;
        }
    }
    EXPECT_GT(tested, 170);
}

// What the user reads between the parentheses: names, not numbers.
TEST_F(FunctionReferenceTest, ParametersAreShownByName) {
    const std::string icon_a = IconNameOf(5);
    const std::string icon_b = IconNameOf(17);
    const struct {
        std::string stored;
        std::string shown;
    } cases[] = {
        {Item({ARG2, 65, 3, 5}), "\xABIR(TV,Power)\xBB"},
        {Item({ARG2, 65, 8, 1}), "\xABIR(Lamp, hall,On)\xBB"},
        {Item({ARG2, 65, 4, 1}), "\xABIR(DELETED DEVICE)\xBB"},
        {Item({ARG1, 29, 'A'}), "\xABSING(Jack and Jill)\xBB"},
        {Item({ARG1, 170, 1}), "\xABMOUSE-MOVE(LG Up)\xBB"},
        {Item({ARG1, 170, 25}), "\xABMOUSE-MOVE(Ndg Up)\xBB"},
        {Item({ARG1, 171, 24}), "\xABMOUSE-SET(Nudge Rt)\xBB"},
        {Item({ARG1, 172, 7}), "\xABMOUSE-BUTTON(Right Click)\xBB"},
        {Item({ARG2, 189, 2, 3}), "\xABMOUSE-GO(upright,3)\xBB"},
        {Item({ARG1, 197, 5 + THEME_PARAMETER_OFFSET}), "\xABSET-1-ICON-THEME(" + icon_a + ")\xBB"},
        {Item({ARG2, 198, 5 + THEME_PARAMETER_OFFSET, 17 + THEME_PARAMETER_OFFSET}),
         "\xABSET-2-ICON-THEME(" + icon_a + "," + icon_b + ")\xBB"},
    };
    for (const auto& c : cases) {
        char display[512];
        ConvertToDisplayText(c.stored.c_str(), display, sizeof display);
        EXPECT_EQ(std::string(display), c.shown);
    }
}

// Typed references: names in any case; what names nothing is stored as the marker the Part gives, or stays
// text where nothing marks it.
TEST_F(FunctionReferenceTest, TypedReferencesAreStoredByName) {
    const struct {
        std::string typed;
        std::string stored;
    } cases[] = {
        {"\xABIR(tv,POWER)\xBB", Item({ARG2, 65, 3, 5})},
        {"\xABIR(Radio,Power)\xBB", Item({ARG2, 65, 16, 32})},
        {"\xABIR(TV,Volume)\xBB", Item({ARG2, 65, 3, 32})},
        {"\xABSING(amazing grace)\xBB", Item({ARG1, 29, '@'})},
        {"\xABSING(Yankee Doodle Dandy Forever)\xBB", Item({ARG1, 29, '@' + 14})},
        {"\xABMOUSE-GO(down,25)\xBB", Item({ARG2, 189, 5, 10})},
        {"\xABMOUSE-GO(sideways,2)\xBB", "\xABMOUSE-GO(sideways,2)\xBB"},
        {"\xABMOUSE-BUTTON(Left Click)\xBB", Item({ARG1, 172, 3})},
        {"\xABSET-1-ICON-THEME(17)\xBB", Item({ARG1, 197, 17 + THEME_PARAMETER_OFFSET})},
        {"\xABSET-1-ICON-THEME(NO SUCH ICON)\xBB", "\xABSET-1-ICON-THEME(NO SUCH ICON)\xBB"},
        {"\xABSWITCH-USER-AREA(Home)\xBB", Item({FUNC_MARK, FN_SWITCH_USER_AREA_BY_NAME}) + "(Home)"},
        {"\xABSWITCH-USER-AREA(3)\xBB", Item({ARG1, FN_SWITCH_USER_AREA, 3})},
    };
    for (const auto& c : cases) {
        std::string text = c.typed;
        text.push_back('\0');
        const int length = EncodeFunctionReferences(text.data(), int(text.size()));
        EXPECT_EQ(std::string(text.data(), size_t(length)), c.stored) << c.typed;
    }
}

// An icon name that two keys carry cannot name a theme icon: the icon is shown by its number.
TEST_F(FunctionReferenceTest, AThemeIconWhoseNameIsNotItsOwnIsShownByNumber) {
    ASSERT_NE(key_index_map[18], NO_ICON_LOCATION);
    key_table[key_index_map[18]].IconName.SetText(IconNameOf(5).c_str());
    const std::string stored = Item({ARG1, 197, 18 + THEME_PARAMETER_OFFSET});
    std::string shown;
    EXPECT_EQ(EditedAndEncoded(stored, &shown), "Say " + stored);
    EXPECT_EQ(shown, "\xABSET-1-ICON-THEME(18)\xBB");
}

}  // namespace
