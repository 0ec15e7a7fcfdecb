// Text through the CMD and letter-to-sound stages: bytes into the CMD stage, items out of the PH pipe, with
// the main dictionary the build compiled.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "speech/engine/cmd_module.h"
#include "speech/engine/ls_state.h"
#include "speech/engine/tts_state.h"
#include "tests/engine/cmd_harness.h"

namespace {

std::filesystem::path MainDictionaryPath() {
    return std::filesystem::canonical("/proc/self/exe").parent_path() / "../share/zeph/SPEECH_US.DIC";
}

// The CMD module is fed on the test thread; the LTS stage runs on its own thread, and a reader collects
// what reaches the PH pipe and answers sync points.
class CTextPipe {
public:
    explicit CTextPipe(const TtsDictionary* main_dictionary) {
        m_handle.state = std::make_unique<TtsEngineState>();
        TtsEngineState* state = m_handle.state.get();
        CreateStagePipes(state);
        state->main_dictionary = main_dictionary;
        m_lts.engine = state;
        m_lts.main_dictionary = main_dictionary;
        m_lts.user_dictionary = &state->user_dictionary;
        m_module = std::make_unique<CmdModule>(&m_handle);
        m_stage = std::thread([this] {
            try {
                ls_main_loop(&m_lts);
            } catch (const LtsPipeKilled&) {
            }
        });
        m_reader = std::thread([this] { ReadPh(); });
    }
    ~CTextPipe() {
        kill_pipe(m_handle.state->lts_pipe);
        m_stage.join();
        kill_pipe(m_handle.state->ph_pipe);
        m_reader.join();
        FreeStagePipes(m_handle.state.get());
    }

    // Feeds the text, ends the clause, waits until everything reached the PH pipe and returns those items.
    std::vector<uint16_t> Run(const std::string& text) {
        for (char c : text)
            cmd_feed_byte(m_module.get(), static_cast<uint8_t>(c));
        int syncs_before = Syncs();  // commands that synchronise have had their syncs answered
        cmd_feed_byte(m_module.get(), TTS_BYTE_CLAUSE_END);
        std::unique_lock lock(m_lock);
        m_synced.wait(lock, [&] { return m_syncs > syncs_before; });
        std::vector<uint16_t> items;
        items.swap(m_items);
        return items;
    }

    // Phoneme names and the symbols that shape speech: ' primary and ` secondary stress, / word boundary,
    // - * # syllable, morpheme and compound marks, ( ) phrase marks, and the clause punctuation.
    std::string Render(const std::string& text) {
        std::string out;
        for (uint16_t item : Run(text)) {
            if ((item & 0x1F00) != LS_PHONEME_ITEM) continue;
            int code = item & 0xFF;
            std::string shown = code < LS_PHONEME_COUNT ? ls_phoneme_name(code) : Symbol(code);
            if (!shown.empty()) out += (out.empty() ? "" : " ") + shown;
        }
        return out;
    }

    TtsEngineState* State() { return m_handle.state.get(); }

    // Only the phoneme names.
    std::string Names(const std::string& text) { return PhonemeNames(Run(text)); }

private:
    static std::string Symbol(int code) {
        switch (code) {
            case SYM_PRIMARY:
                return "'";
            case SYM_SECONDARY:
                return "`";
            case SYM_WORD:
                return "/";
            case SYM_SYLLABLE:
                return "-";
            case SYM_MORPHEME:
                return "*";
            case SYM_COMPOUND:
                return "#";
            case SYM_LEFT_PAREN:
                return "(";
            case SYM_PHRASE:
                return ")";
            case SYM_COMMA:
                return ",";
            case SYM_PERIOD:
                return ".";
            case SYM_QUESTION:
                return "?";
            case SYM_EXCLAIM:
                return "!";
            default:
                return std::string(1, '<') + std::to_string(code) + ">";
        }
    }
    static std::string PhonemeNames(const std::vector<uint16_t>& items) {
        std::string out;
        for (uint16_t item : items)
            if ((item & 0x1F00) == LS_PHONEME_ITEM && (item & 0xFF) < LS_PHONEME_COUNT)
                out += (out.empty() ? "" : " ") + ls_phoneme_name(item & 0xFF);
        return out;
    }

    int Syncs() {
        std::lock_guard lock(m_lock);
        return m_syncs;
    }

    void ReadPh() {
        for (;;) {
            uint16_t item[4] = {};
            uint32_t length = read_pipe(m_handle.state->ph_pipe, item, PIPE_PACKET);
            if (length == 0) return;
            std::lock_guard lock(m_lock);
            m_items.insert(m_items.end(), item, item + length);
            if ((item[0] & 0x1FFF) == TTS_SYMBOL_SYNC) {
                ++m_syncs;
                m_synced.notify_all();
                TtsSyncPointHeard(&m_handle, length > 1 ? item[1] : 0);
            }
        }
    }

    TtsHandle m_handle;
    LtsState m_lts;
    std::unique_ptr<CmdModule> m_module;
    std::mutex m_lock;
    std::vector<uint16_t> m_items;
    std::condition_variable m_synced;
    int m_syncs = 0;
    std::thread m_stage;
    std::thread m_reader;
};

class TextPipe : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_main = new TtsDictionary;
        if (ls_load_dictionary(s_main, MainDictionaryPath().string(), true, nullptr) != 0)
            s_main->loaded = false;
    }
    static void TearDownTestSuite() {
        delete s_main;
        s_main = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(s_main->loaded) << "the build made no main dictionary";
        m_pipe = std::make_unique<CTextPipe>(s_main);
    }
    static TtsDictionary* s_main;
    std::unique_ptr<CTextPipe> m_pipe;
};

TtsDictionary* TextPipe::s_main = nullptr;

TEST_F(TextPipe, SentencesBecomePhonemes) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"hello world", "hx ax l ow w rr l d"},
        {"It's 3:45 on 12/25/2026.",
         "ih t s th r iy f or t iy f ay v aa n t w eh l v s l ae sh t w eh n t iy f ay v s l ae sh t w eh n "
         "t iy "
         "t w eh n t iy s ih k s"},
        {"$12.50", "t w eh l v d aa l rr z eh n d f ih f t iy s eh n t s"},
        {"$1", "w ah n d aa l rr"},
        {"Dr. Smith lives on Main St.", "d aa k t rr s m ih th l ay v z aa n m ey n s t r iy t"},
        {"the St. Louis arch", "dh ax s ey n t l uw ih s aa r ch"},
        {"1st 2nd 3rd 12th", "f rr s t s eh k ax n d th rr d t w eh l f th"},
        {"the 21st and the 100th", "dh ax t w eh n t iy f rr s t ae n d dh ax w ah n hx ah n d r ax d th"},
        {"in 2005", "ih n t w eh n t iy ow f ay v"},
        {"at 09:05", "ae t n ay n ow f ay v"},
        {"at 12:00", "ae t t w eh l v"},
        {"7:05:09", "s eh v ax n ow f ay v ow n ay n"},
        {"12-jan-2005", "jh ae n yu eh r iy t w eh l f th t w eh n t iy ow f ay v"},
        {"50%", "f ih f t iy p rr s eh n t"},
        {"-7", "m ay n ax s s eh v ax n"},
        {"5 ft. tall", "f ay v f iy t t ao l"},
        {"1 ft. long", "w ah n f uh t l ao nx"},
        {"in. the house", "ih n dh ax hx aw s"},
        {"I'm here, I've seen it and I'll stay.", "ay m hx ih r ay v s iy n ih t ae n d ay l s t ey"},
        {"They're sure we'd go.", "dh rr sh uh r w iy d g ow"},
    };
    for (const auto& [text, names] : cases)
        EXPECT_EQ(m_pipe->Names(text), names) << text;
}

// Latin-1 signs and fractions: spelled by the letter table, or looked up as signs before a number.
TEST_F(TextPipe, SignsAndFractionCharacters) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"\xBD", "w ah n hx ae f"},
        {"3\xBD", "th r iy eh n d w ah n hx ae f"},
        {"\xA7"
         "5",
         "s eh k sh ax n f ay v"},
        {"\xB1"
         "5",
         "p l ah s ao r m ay n ax s f ay v"},
        {"5\xA2", "f ay v s eh n t s"},
        {"\xA3"
         "1.50",
         "w ah n p aw n d eh n d f ih f t iy p eh n s"},
        {"caf\xE9", "k ax f ey"},
    };
    for (const auto& [text, names] : cases)
        EXPECT_EQ(m_pipe->Names(text), names) << text;
}

// All-capital words are spelled when no English word could begin or end with their letters, or when they
// are all vowels; others are read as words.
TEST_F(TextPipe, AcronymsAreSpelledOrRead) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"NBC", "eh n b iy s iy"},
        {"IOU", "ay ow yx uw"},
        {"FBI", "eh f b iy ay"},
        {"NASA", "n ae s ax"},
        {"the BBC news", "dh ax b iy b iy s iy n uw z"},
    };
    for (const auto& [text, names] : cases)
        EXPECT_EQ(m_pipe->Names(text), names) << text;
}

TEST_F(TextPipe, BracketedPhonemesPassThroughInArpabetMode) {
    EXPECT_EQ(m_pipe->Names("[:phoneme arpabet speak on]"), "");
    EXPECT_EQ(m_pipe->Names("[hx ax l ow]"), "hx ax l ow");
    EXPECT_EQ(m_pipe->Names("say [hx ax l ow] twice"), "s ey hx ax l ow t w ay s");
}

TEST_F(TextPipe, StressAndBoundariesReachThePhoneticsStage) {
    EXPECT_EQ(m_pipe->Render("hello, world?"), "hx ax - l ' ow , w ' rr l d ?");
    EXPECT_EQ(m_pipe->Render("what time is it?"), "w ' ah t / t ' ay m / ih z / ih t .");
}

// In running speech the function words are unstressed: the article, "of", "to" and the pronouns with a
// reduced vowel, the words whose weak form would be a lone schwa between consonants ("can", "was", "at")
// with their full vowel; content words keep their stress.
TEST_F(TextPipe, FunctionWordsTakeTheirWeakForms) {
    EXPECT_EQ(
        m_pipe->Render("Can you tell her a pot of tea was on the table at six?"),
        "k ae n / yx uw / t ' eh l / hx rr / <120> ax / p ' aa t / ax v / t ' iy / w ah z / aa n / dh ax / "
        "t ' ey - b ax l / ae t / s ' ih k s ?");
}

// Twins of one spelling are chosen by the words before them; a capitalised twin by the capital.
TEST_F(TextPipe, HomographsFollowTheirContext) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"I have read it", "ay hx ae v r eh d ih t"},
        {"to read", "t uw r iy d"},
        {"the lead", "dh ax l eh d"},
        {"to lead", "t uw l iy d"},
        {"the wind", "dh ax w ih n d"},
        {"we polish the Polish silver", "w iy p aa l ih sh dh ax p ow l ih sh s ih l v rr"},
    };
    for (const auto& [text, names] : cases)
        EXPECT_EQ(m_pipe->Names(text), names) << text;
}

// A homograph that heads a clause is read as a command; elsewhere its context chooses. Conjunctions and
// "to" open a phrase; in spell mode they are spelled like any word.
TEST_F(TextPipe, ClauseStartAndPhraseOpeningWords) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Close the door.", "k l ' ow z / dh ax / d ' ao r ."},
        {"It is close.", "ih t / ih z / k l ' ow s ."},
        {"Read it. I have read it.", "r ' iy d / ih t . ` ay / hx ' ae v / r ' eh d / ih t ."},
        {"use it", "yx ' uw z / ih t"},
        {"Present your ticket.", "p r iy z ' eh n t / yx rr / t ' ih - k ax t ."},
        {"bread and butter", "b r ' eh d / <120> ( ae n d / b ' ah - t rr"},
        {"tea or coffee, but not both",
         "t ' iy / <120> ( or / k ' aa - f iy , <120> ( b ah t / n ' aa t / b ' ow th"},
        {"go to bed", "g ' ow / <120> ( t uw / b ' eh d"},
    };
    for (const auto& [text, rendered] : cases)
        EXPECT_EQ(m_pipe->Render(text), rendered) << text;
    EXPECT_EQ(m_pipe->Render("[:mode spell on]and use"), "' ey / ' eh n / d ' iy , yx ' uw / ' eh s / ' iy");
    m_pipe->Render("[:mode spell off]");
}

// Debug switches of the stage: echoes on the console, and the drain switch that lets only syncs through.
TEST_F(TextPipe, DebugSwitchesEchoOrDrain) {
    TtsEngineState* state = m_pipe->State();
    state->debug_word = 0x4FFF;
    ::testing::internal::CaptureStderr();
    m_pipe->Names("hello");
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("LTS debug switch description:"),
              std::string::npos);
    EXPECT_EQ(state->debug_word, 0u);
    state->debug_word = 0x4420;
    ::testing::internal::CaptureStderr();
    m_pipe->Names("NBC to live");
    std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("SPELL IT (HIT)"), std::string::npos) << printed;
    EXPECT_NE(printed.find("HOMO:(10)"), std::string::npos) << printed;  // the row of "to" before a verb
    state->debug_word = 0x4800;
    EXPECT_EQ(m_pipe->Names("hello world"), "");
    state->debug_word = 0;
    EXPECT_EQ(m_pipe->Names("hello"), "hx ax l ow");
}

// The search trace shows the steps of a lookup down to its hit in the engine's words; the form-class dump
// shows one mask per word.
TEST_F(TextPipe, SearchTraceAndFormClassDump) {
    m_pipe->State()->debug_word = 0x4050;
    ::testing::internal::CaptureStderr();
    m_pipe->Names("the world.");
    std::string printed = ::testing::internal::GetCapturedStderr();
    m_pipe->State()->debug_word = 0;
    for (const char* line :
         {"ls_dict_find_word:  HIT", "ls_dict_find_word:  cap:0\n", "ls_dict_find_word:  HIT complete.\n"})
        EXPECT_NE(printed.find(line), std::string::npos) << line << printed;
    EXPECT_TRUE(printed.find("ls_dict_find_word:  up \n") != std::string::npos ||
                printed.find("ls_dict_find_word:  down \n") != std::string::npos)
        << printed;
    size_t dump = printed.find("[form class array: ");
    ASSERT_NE(dump, std::string::npos) << printed;
    std::string masks = printed.substr(dump, printed.find(']', dump) - dump);
    EXPECT_EQ(std::count(masks.begin(), masks.end(), ' '), 4) << masks;  // "class", "array:" and two words
}

// Random text of the characters the word rules care about passes both stages without harm.
TEST_F(TextPipe, RandomTextPassesBothStages) {
    const std::string alphabet =
        "abcXYZ0123456789 .,:;!?-/$'\"()%&*+=<>#@\xA3\xA7\xB1\xB6\xBC\xBD\xA2\xB0\xE9StDrjan";
    uint32_t seed = 4242;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int round = 0; round < 300; ++round) {
        std::string text(1 + (next() >> 16) % 40, ' ');
        for (char& c : text)
            c = alphabet[(next() >> 16) % alphabet.size()];
        m_pipe->Run(text);
    }
    EXPECT_EQ(m_pipe->Names("hello"), "hx ax l ow");
}

// Mode and say-mode changes reach the PH pipe in their place among the words (the pronounce flags stay
// with the letter-to-sound stage); the words before a change are spoken as they were.
TEST_F(TextPipe, ModeChangesReachPhoneticsInTheirPlace) {
    // A clause end inside the text is not waited for, so the last change goes in a run of its own.
    std::vector<uint16_t> items =
        m_pipe->Run("hello [:mode citation on]world [:pronounce name]hello [:say syllable]world");
    std::vector<uint16_t> last = m_pipe->Run("[:say clause]");
    items.insert(items.end(), last.begin(), last.end());
    std::vector<std::string> pieces(1);
    std::vector<std::vector<uint16_t>> modes;
    for (size_t i = 0; i < items.size(); i += pipe_item_length(items[i])) {
        uint16_t item = items[i];
        if ((item & 0x1FFF) == TTS_SYMBOL_MODE) {
            modes.push_back({items[i + 1], items[i + 2]});
            pieces.emplace_back();
        } else if ((item & 0x1F00) == LS_PHONEME_ITEM && (item & 0xFF) < LS_PHONEME_COUNT) {
            pieces.back() += (pieces.back().empty() ? "" : " ") + ls_phoneme_name(item & 0xFF);
        }
    }
    const std::vector<std::vector<uint16_t>> expected_modes = {
        {TTS_MODE_SET, TTS_MODE_CITATION}, {TTS_MODE_SAY, TTS_SAY_SYLLABLE}, {TTS_MODE_SAY, 0}};
    EXPECT_EQ(modes, expected_modes);
    const std::vector<std::string> expected_pieces = {"hx ax l ow", "w rr l d hx ax l ow", "w rr l d", ""};
    EXPECT_EQ(pieces, expected_pieces);
    m_pipe->Run("[:mode citation off]");
}

// In name mode a capitalised word that no dictionary knows is classed by origin before its letter rules:
// the letter trigrams of a Polish name are Slavic.
TEST_F(TextPipe, NamesGetTheirOriginClassInNameMode) {
    m_pipe->State()->debug_word = 0x4080;
    ::testing::internal::CaptureStderr();
    m_pipe->Names("[:mode name on]we met Przybyszewski and Tom");
    std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("[Name: Przybyszewski type : Slavic]"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("[Name: Tom"), std::string::npos);  // a dictionary word
}

}  // namespace
