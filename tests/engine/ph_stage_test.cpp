// The phonetics stage without its thread: items in, clause phones with durations and pitch commands out.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "speech/engine/ls_tables.h"
#include "speech/engine/ph_state.h"

namespace {

constexpr uint16_t PHONEME = 0x1E00;
constexpr uint16_t CONTROL = 0x1F00;

uint16_t SymbolCode(const std::string& token) {
    static const std::string SYMBOLS = "~=`'\"/\\/-*# ();,.?!+^";
    if (token == "|") return SYM_WORD;
    size_t at = SYMBOLS.find(token);
    if (token.size() == 1 && at != std::string::npos) return static_cast<uint16_t>(SYM_TILDE + at);
    return static_cast<uint16_t>(ls_phoneme_code(token));
}

// The stage's state over a VTM pipe that the harness empties; frames are not sent (switch 2800).
class PhHarness {
public:
    PhHarness() : m_state(std::make_unique<PhState>()) {
        m_engine.vtm_pipe = create_pipe(1, 16384);
        m_engine.debug_word = 0x2800;
        m_state->engine = &m_engine;
        m_state->clause_observer = [this](const PhState& state) { m_clauses.push_back(Trace(state)); };
        ph_start(m_state.get());
    }
    ~PhHarness() { free_pipe(m_engine.vtm_pipe); }
    PhHarness(const PhHarness&) = delete;
    PhHarness& operator=(const PhHarness&) = delete;

    void Item(uint16_t head, std::vector<uint16_t> args = {}) {
        std::vector<uint16_t> item{static_cast<uint16_t>(head | (args.size() << 13))};
        item.insert(item.end(), args.begin(), args.end());
        ph_handle_item(m_state.get(), item.data(), static_cast<int>(args.size()));
        if (!m_keep_vtm) flush_pipe(m_engine.vtm_pipe);
    }
    // Phoneme names and symbols separated by blanks ("|" is the word boundary).
    void Say(const std::string& text) {
        std::istringstream tokens(text);
        for (std::string token; tokens >> token;)
            Item(PHONEME | SymbolCode(token));
    }
    void Control(uint8_t control, std::vector<uint16_t> args = {}) {
        Item(CONTROL | control, std::move(args));
    }

    // "name:frames" for each phone, with ' ` " before stressed phones.
    static std::string Trace(const PhState& state) {
        std::string trace;
        const PhPhones& p = state.phones;
        for (int i = 0; i < p.count; ++i) {
            if (!trace.empty()) trace += ' ';
            static const char* const STRESS[] = {"", "'", "`", "\""};
            trace += STRESS[p.features[i] & FW_STRESS];
            trace += p.code[i] == 0 ? "_" : ls_phoneme_name(p.code[i]);
            trace += ":" + std::to_string(p.duration[i]);
        }
        return trace;
    }
    std::vector<PhPitchCommand> Commands() const {
        return {m_state->pitch_commands, m_state->pitch_commands + m_state->pitch_command_count};
    }
    std::vector<PhPitchCommand> CommandsOfKind(int kind) const {
        std::vector<PhPitchCommand> found;
        for (const PhPitchCommand& c : Commands())
            if (c.kind == kind) found.push_back(c);
        return found;
    }

    TtsEngineState m_engine;
    std::unique_ptr<PhState> m_state;
    bool m_keep_vtm = false;  // leave the packets in the VTM pipe (and send frames)
    std::vector<std::string> m_clauses;
};

std::string Names(const PhState& state) {
    std::string names;
    for (int i = 0; i < state.phones.count; ++i)
        names += (names.empty() ? "" : " ") +
                 std::string(state.phones.code[i] ? ls_phoneme_name(state.phones.code[i]) : "_");
    return names;
}

// Names with ' ` " before stressed phones.
std::string StressedNames(const PhState& state) {
    std::string names;
    for (int i = 0; i < state.phones.count; ++i) {
        static const char* const STRESS[] = {"", "'", "`", "\""};
        names += (names.empty() ? "" : " ") + std::string(STRESS[state.phones.features[i] & FW_STRESS]) +
                 (state.phones.code[i] ? ls_phoneme_name(state.phones.code[i]) : "_");
    }
    return names;
}

// The clause buffer's entries with " /" where a syllable of the say mode "syllable" begins.
std::string SyllableDivision(const PhClauseBuffer& buffer) {
    std::vector<int> starts = ph_syllable_starts(buffer);
    std::string division;
    for (int i = 1; i < buffer.count; ++i) {
        if (i > 1 && std::find(starts.begin(), starts.end(), i) != starts.end()) division += " /";
        division += (i > 1 ? " " : "") + (buffer.code[i] == SYM_WORD ? "|" : ph_entry_text(buffer.code[i]));
    }
    return division;
}

// Clause buffer and control symbols.

TEST(PhClauseBuffer, RateCommandClampsTo75AndClientRateTo50) {
    PhHarness h;
    h.Control(CONTROL_RATE, {20});
    EXPECT_EQ(h.m_state->rate, 75);
    h.Control(CONTROL_RATE, {900});
    EXPECT_EQ(h.m_state->rate, 600);
    PhClientRequests requests;
    h.m_state->requests = &requests;
    requests.rate = 20;
    requests.pending = TTS_REQUEST_RATE;
    h.Say("aa");
    EXPECT_EQ(h.m_state->rate, 50);
    EXPECT_EQ(requests.pending, 0u);
}

TEST(PhClauseBuffer, NewSpeakerAboveNineLoadsSpeakerOne) {
    PhHarness h;
    h.Control(CONTROL_NEW_SPEAKER, {12});
    EXPECT_EQ(h.m_state->speaker_number, 1);
    h.Control(CONTROL_NEW_SPEAKER, {7});
    EXPECT_EQ(h.m_state->speaker_number, 7);
    EXPECT_EQ(h.m_state->speaker[VP_SX], 0);
}

TEST(PhClauseBuffer, LongClauseIsCutAtTheBufferEnd) {
    PhHarness h;
    for (int i = 0; i < 400; ++i)
        h.Say("aa");
    ASSERT_EQ(h.m_clauses.size(), 1u);
    EXPECT_EQ(h.m_state->buffer.count, 1 + 400 - 298);
}

TEST(PhClauseBuffer, WordBoundariesLateInALongClauseBecomeCommas) {
    PhHarness h;
    for (int i = 0; i < 100; ++i)
        h.Say("t aa |");
    // The first boundary stored at entry 275 or later (after word 92) ends the clause as a comma.
    ASSERT_EQ(h.m_clauses.size(), 1u);
    EXPECT_EQ(h.m_state->clause.type, CLAUSE_COMMA);
    EXPECT_EQ(h.m_state->buffer.count, 1 + 3 * (100 - 92));
}

TEST(PhClauseBuffer, RepeatedCommasStoreOne) {
    for (const char* text : {"aa , ,", "aa , | ,", "aa | , |"}) {
        PhHarness h;
        h.Say(text);
        EXPECT_EQ(h.m_clauses.size(), 1u) << text;
        EXPECT_EQ(h.m_state->buffer.count, 1) << text;
    }
}

TEST(PhClauseBuffer, ControlInTheMiddleEndsTheClauseAsAStatement) {
    PhHarness h;
    h.Say("hx ' aa |");
    h.Control(CONTROL_RATE, {200});
    ASSERT_EQ(h.m_clauses.size(), 1u);
    EXPECT_EQ(h.m_state->clause.type, CLAUSE_PERIOD);
    EXPECT_EQ(h.m_state->rate, 200);
}

TEST(PhClauseBuffer, PitchChangeLastsOneClause) {
    PhHarness h;
    int average = h.m_state->speaker[VP_AP];
    h.Control(CONTROL_PITCH_CHANGE, {20});
    h.Control(CONTROL_PITCH_CHANGE, {50});  // one change at a time
    EXPECT_EQ(h.m_state->speaker[VP_AP], average + 20);
    h.Say("hx ' aa .");
    EXPECT_EQ(h.m_state->speaker[VP_AP], average);
}

TEST(PhClauseBuffer, ResetDropsTheClause) {
    PhHarness h;
    h.Say("hx ' aa");
    h.m_engine.discard = true;
    h.Say("|");
    EXPECT_EQ(h.m_state->buffer.count, 1);
    h.Say("s ' ow .");
    h.Control(CONTROL_SYNC);
    h.m_engine.discard = false;
    EXPECT_TRUE(h.m_clauses.empty());
    h.Say("s ' ow .");
    EXPECT_EQ(h.m_clauses.size(), 1u);
}

TEST(PhClauseBuffer, FormClassesReachTheFeatureWords) {
    PhHarness h;
    h.Control(CONTROL_FORM_CLASS, {0x0002, 0x0000});  // verb (bit 17)
    h.Say("r ' ah n .");
    EXPECT_TRUE(h.m_state->phones.features[1] & FW_VERB);
    EXPECT_EQ(h.m_state->verb_count, 0);  // reset with the buffer
}

// Packet types of the VTM pipe in order, with frames by their phoneme slot ("f<code>", runs merged).
std::vector<std::string> VtmPackets(TtsPipe* pipe) {
    std::vector<std::string> packets;
    uint16_t words[32] = {};
    while (pipe_count(pipe) > 0) {
        read_pipe(pipe, words, 1);
        std::string name;
        if (words[0] == VTM_PACKET_FRAME) {
            read_pipe(pipe, words + 1, VTM_FRAME_WORDS);
            name = "f" + std::to_string(words[1 + VTM_PHONEME]);
        } else if (words[0] == VTM_PACKET_SPEAKER) {
            read_pipe(pipe, words + 1, VTM_SPEAKER_WORDS);
            name = "voice";
        } else if (words[0] == VTM_PACKET_INDEX) {
            read_pipe(pipe, words + 1, 2);
            name = "index" + std::to_string(words[1]);
        } else {
            name = std::to_string(words[0]);
        }
        if (packets.empty() || packets.back() != name) packets.push_back(name);
    }
    return packets;
}

TEST(PhFrames, IndexMarksFollowTheFramesOfTheirPlace) {
    PhHarness h;
    h.m_engine.debug_word = 0;
    h.m_keep_vtm = true;
    h.Say("s ' ow |");
    h.Item(CONTROL | 8, {5, 0});
    h.Say("m ' ow .");
    const std::vector<std::string> expected = {"voice", "f41", "f11", "index5", "f31", "f11", "f0", "11"};
    EXPECT_EQ(VtmPackets(h.m_engine.vtm_pipe), expected);
}

// Speakers.

TEST(PhSpeakers, BuiltInSetsStayWithinTheParameterLimits) {
    for (uint32_t rate : {11025u, 8000u}) {
        for (int speaker = 0; speaker < PH_SPEAKERS; ++speaker) {
            const int16_t* set = ph_builtin_speaker(speaker, rate);
            for (int n = 0; n < PH_VOICE_PARAMS; ++n) {
                EXPECT_GE(set[n], ph_param_min(n)) << speaker << " " << n;
                EXPECT_LE(set[n], ph_param_max(n)) << speaker << " " << n;
            }
            EXPECT_EQ(set[VP_SPEAKER], speaker);
        }
        EXPECT_EQ(ph_builtin_speaker(0, rate)[VP_SX], 1);  // Paul
        EXPECT_EQ(ph_builtin_speaker(1, rate)[VP_SX], 0);  // Betty
        EXPECT_LT(ph_builtin_speaker(0, 8000)[VP_F8], 4000);
    }
}

TEST(PhSpeakers, VoiceParametersAreOffsetsClampedToTheirLimits) {
    PhHarness h;
    int built_in = ph_builtin_speaker(0, h.m_engine.sample_rate)[VP_AP];
    h.Control(CONTROL_NEW_PARAM, {VP_AP, 10});
    EXPECT_EQ(h.m_state->speaker[VP_AP], built_in + 10);
    h.Control(CONTROL_NEW_PARAM, {VP_AP, 1000});
    EXPECT_EQ(h.m_state->speaker[VP_AP], 350);
    h.Control(CONTROL_NEW_PARAM, {VP_AP, static_cast<uint16_t>(-1000)});
    EXPECT_EQ(h.m_state->speaker[VP_AP], 50);
    h.m_state->absolute_voice = true;
    h.Control(CONTROL_NEW_PARAM, {VP_AP, 140});
    EXPECT_EQ(h.m_state->speaker[VP_AP], 140);
    h.Control(CONTROL_NEW_PARAM, {40, 140});  // no such parameter
    EXPECT_EQ(h.m_state->speaker[VP_AP], 140);
    EXPECT_TRUE(h.m_state->voice_changed);
}

TEST(PhSpeakers, VoicePacketScalesTheFixedResonatorsByHeadSize) {
    PhHarness h;
    PhState& s = *h.m_state;
    s.absolute_voice = true;
    ph_set_voice_param(&s, VP_HS, 100);
    ph_set_voice_param(&s, VP_F4, 3300);
    ph_set_voice_param(&s, VP_F5, 6000);
    ph_set_voice_param(&s, VP_RI, 70);
    ph_set_voice_param(&s, VP_BR, 20);
    uint16_t words[VTM_SPEAKER_WORDS];
    ph_build_voice_packet(&s, words);
    EXPECT_EQ(words[VTM_SPK_F4], 3300 * 4100 / 4096);
    EXPECT_EQ(words[VTM_SPK_F5], 6000);
    EXPECT_EQ(words[VTM_SPK_OPEN_SLOPE], 20000 - 160 * 70);
    EXPECT_EQ(words[VTM_SPK_BREATH_FLOOR], 29);
    EXPECT_EQ(words[VTM_SPK_FORMANT_SCALE], 4100);
    EXPECT_EQ(words[VTM_SPK_ENGINE], 0);
    ph_set_voice_param(&s, VP_HS, 65);  // a small head pushes F4 past 4950: switched off
    ph_set_voice_param(&s, VP_F4, 4000);
    ph_build_voice_packet(&s, words);
    EXPECT_EQ(words[VTM_SPK_F4], 6000);
    EXPECT_EQ(words[VTM_SPK_B4], 6000);
}

TEST(PhSpeakers, DerivedValues) {
    PhHarness h;
    PhState& s = *h.m_state;
    s.absolute_voice = true;
    struct Case {
        int gs, closure;
    } cases[] = {{0, 0}, {1, 2820}, {95, 0}, {96, 1}, {100, 5}};
    for (const Case& c : cases) {
        ph_set_voice_param(&s, VP_GS, c.gs);
        ph_derive_speaker_values(&s);
        EXPECT_EQ(s.voice.glottal_closure, c.closure) << c.gs;
    }
    ph_set_voice_param(&s, VP_BR, 10);
    ph_derive_speaker_values(&s);
    EXPECT_EQ(s.voice.breath_factor, 4146);
}

// Input conversion and allophones.

TEST(PhAllophones, ContextRewrites) {
    struct Case {
        const char* input;
        const char* phones;
    } cases[] = {
        {"dh ax | ' ae p el .", "_ dz iy ae p el _"},
        {"dh ax | k ' aa t .", "_ dz ax k aa t ax _"},
        {"s ' ey | dh ax | k ' aa t .", "_ s ey dh ax k aa t ax _"},
        {"' ih n | dh ax | k ' aa t .", "_ ih n dz ax k aa t ax _"},
        {"' ih z | dh ax | k ' aa t .", "_ ih z dz ax k aa t ax _"},
        {"b ' ae z dh ax | k ' aa t .", "_ b ae z dz ax k aa t ax _"},
        {"s ' ey | dh ax | m ' ah dh rr .", "_ s ey dh ax m ah dz rr _"},
        {"w ih dh | ' ae p el .", "_ w ih dz ae p el _"},
        {"w ih ' dh aw t .", "_ w ih dh aw t ax _"},
        {"' dh ih s | ' ih z .", "_ dz ih s ih z _"},
        {"' ih n | ' dh ae t .", "_ ih n dz ae t ix _"},
        {"s ' ey | ' dh ae t .", "_ s ey dh ae t ix _"},
        {"k ' aa r .", "_ k ar _"},
        {"w ' ao t rr .", "_ w ao df rr _"},
        {"' ih t | ' ih z .", "_ ih df ih z _"},
        {"s l ' ih d | ' aa n .", "_ s l ih dx aa n _"},
        {"l ' aa l .", "_ l aa lx _"},
        {"' ae t | dh ax | ' ae p el .", "_ ae tx dz iy ae p el _"},
        {"~ l ' aa ~ l .", "_ l aa l _"},
        {"' ` .", "_ _"},
    };
    for (const Case& c : cases) {
        PhHarness h;
        h.Say(c.input);
        EXPECT_EQ(Names(*h.m_state), c.phones) << c.input;
    }
}

// With plain intonation a secondary stress goes when two stressed syllables follow it in its phrase.
TEST(PhAllophones, SecondaryStressesThinOutBeforeTwoStresses) {
    struct Case {
        const char* input;
        const char* phones;
    } cases[] = {
        {"` ay | w ' aa n t | g ' ow .", "_ ay 'w 'aa n t 'g 'ow _"},
        {"` ay | g ' ow .", "_ `ay 'g 'ow _"},
        {"` ay | w ' aa n t ) g ' ow | hx ' ow m .", "_ `ay 'w 'aa n t 'g 'ow 'hx 'ow m _"},
        {"` ay | w ' aa n t | / g ' ow .", "_ `ay 'w 'aa n t 'g 'ow _"},  // a rise mark: pitch mode 2
    };
    for (const Case& c : cases) {
        PhHarness h;
        h.Say(c.input);
        EXPECT_EQ(StressedNames(*h.m_state), c.phones) << c.input;
    }
}

// A phrase opening that the clause end demotes stresses its word, and "for" and a final "to" keep their
// full vowels.
TEST(PhInput, DemotedPhraseOpeningKeepsTheFullVowel) {
    struct Case {
        const char* input;
        const char* phones;
    } cases[] = {
        {"w ' aa n t ( t uh .", "_ w aa n t uw _"},
        {"w ' ah t ( f rr ?", "_ w ah t f or _"},
        {"g ' ow ( t uh | b ' eh d .", "_ g ow df uh b eh d ix _"},
    };
    for (const Case& c : cases) {
        PhHarness h;
        h.Say(c.input);
        EXPECT_EQ(Names(*h.m_state), c.phones) << c.input;
    }
}

TEST(PhInput, StressMovesOntoTheVowelAndOnsetsShareIt) {
    PhHarness h;
    h.Say("' s t r aa nx .");
    const PhPhones& p = h.m_state->phones;
    ASSERT_EQ(Names(*h.m_state), "_ s t r aa nx _");
    EXPECT_EQ(p.features[4] & FW_STRESS, FW_PRIMARY);
    EXPECT_EQ(p.features[3] & FW_STRESS, FW_PRIMARY);  // distance 1
    EXPECT_EQ(p.features[2] & FW_STRESS, FW_PRIMARY);  // t r is an onset
    EXPECT_EQ(p.features[1] & FW_STRESS, FW_PRIMARY);  // s + t r, a strong onset
    EXPECT_EQ(p.features[5] & FW_STRESS, 0u);
    EXPECT_TRUE(p.features[1] & FW_WORD_INITIAL);
    EXPECT_EQ(p.features[4] & FW_BOUNDARY, BK_PERIOD);
    EXPECT_EQ(p.features[5] & FW_BOUNDARY, BK_PERIOD);
}

TEST(PhInput, ClauseWithoutStressGetsOneAndQuestionsAreMarked) {
    PhHarness h;
    h.Say("s ow | s ow ?");
    const PhPhones& p = h.m_state->phones;
    EXPECT_EQ(p.features[2] & FW_STRESS, FW_PRIMARY);
    EXPECT_TRUE(h.m_state->clause.question);
    EXPECT_EQ(h.m_state->clause.type, CLAUSE_QUESTION);
    h.Say("s ' ow | s ' ow !");
    EXPECT_EQ(p.features[4] & FW_STRESS, FW_EMPHATIC);
    EXPECT_EQ(p.features[2] & FW_STRESS, FW_PRIMARY);
}

TEST(PhInput, SyllablePositions) {
    PhHarness h;
    h.Say("b ' ae n ae n ax | k ' ae t .");
    const PhPhones& p = h.m_state->phones;
    EXPECT_EQ(p.features[2] & FW_POSITION, FW_POSITION_FIRST);
    EXPECT_EQ(p.features[4] & FW_POSITION, FW_POSITION_MIDDLE);
    EXPECT_EQ(p.features[6] & FW_POSITION, FW_POSITION_LAST);
    EXPECT_EQ(p.features[8] & FW_POSITION, 0u);
    EXPECT_EQ(p.features[6] & FW_BOUNDARY, BK_WORD);
    EXPECT_EQ(h.m_state->clause.words, 2);
}

// Durations and rate.

TEST(PhDurations, RateFactors) {
    struct Case {
        int rate, foot, effective, increment, stretch;
    } cases[] = {
        {180, 72, 180, 18245, 17314}, {600, 21, 425, 0, 2048},      {75, 173, 75, 30720, 23552},
        {250, 52, 250, 13032, 12288}, {300, 43, 275, 11170, 10825},
    };
    for (const Case& c : cases) {
        PhHarness h;
        h.m_state->rate = c.rate;
        ph_rate_factors(h.m_state.get());
        const PhRateFactors& r = h.m_state->rate_factors;
        EXPECT_EQ(r.foot_target, c.foot) << c.rate;
        EXPECT_EQ(r.effective_rate, c.effective) << c.rate;
        EXPECT_EQ(r.increment, c.increment) << c.rate;
        EXPECT_EQ(r.stretch, c.stretch) << c.rate;
    }
}

// Sets the phone array from codes and feature words and runs the duration stage.
void RunDurations(PhState* state, const std::vector<std::pair<int, uint32_t>>& phones) {
    state->phones.count = static_cast<int>(phones.size());
    for (size_t i = 0; i < phones.size(); ++i) {
        state->phones.code[i] = static_cast<uint8_t>(phones[i].first);
        state->phones.features[i] = phones[i].second;
        state->phones.user_duration[i] = 0;
    }
    ph_durations(state);
}

TEST(PhDurations, RateScalesTheStretchAndAddsOneFrame) {
    // A word-initial s before a stressed vowel: min 10, inherent 18, 89 / 128 of the difference.
    const std::vector<std::pair<int, uint32_t>> phones = {{PH_SIL, 0},         {PH_S, FW_WORD_INITIAL},
                                                          {PH_AA, FW_PRIMARY}, {PH_T, 0},
                                                          {PH_AX, 0},          {PH_M, 0},
                                                          {PH_AX, 0},          {PH_N, 0},
                                                          {PH_AX, 0},          {PH_T, 0},
                                                          {PH_AX, 0},          {PH_SIL, 0}};
    struct Case {
        int rate, frames;
    } cases[] = {{180, 15}, {600, 2}, {75, 22}};
    for (const Case& c : cases) {
        PhHarness h;
        h.m_state->rate = c.rate;
        RunDurations(h.m_state.get(), phones);
        EXPECT_EQ(h.m_state->phones.duration[1], c.frames) << c.rate;
    }
}

TEST(PhDurations, Silences) {
    struct Case {
        int next;
        uint32_t previous_kind;
        bool plus;
        int frames;
    } cases[] = {
        {PH_B, 0, false, 1},
        {PH_T, 0, false, 1},
        {PH_AA, 0, false, 0},
        {PH_S, 0, false, 0},
        {PH_AA, 0, true, 75 * 18245 / 16384},
    };
    for (const Case& c : cases) {
        PhHarness h;
        h.m_state->clause.plus = c.plus;
        RunDurations(h.m_state.get(), {{PH_SIL, 0}, {c.next, 0}, {PH_SIL, 0}});
        EXPECT_EQ(h.m_state->phones.duration[0], c.frames) << c.next;
    }
    PhHarness h;
    RunDurations(h.m_state.get(),
                 {{PH_SIL, 0}, {PH_AA, BK_COMMA}, {PH_SIL, 0}, {PH_AA, BK_PERIOD}, {PH_SIL, 0}});
    EXPECT_EQ(h.m_state->phones.duration[2], 24 * 18245 / 16384);  // a comma pause of 170 ms
    EXPECT_EQ(h.m_state->phones.duration[4], 65 * 18245 / 16384);
}

TEST(PhDurations, SBeforeShIsTwoFramesAtAnyRate) {
    for (int rate : {75, 180, 600}) {
        PhHarness h;
        h.m_state->rate = rate;
        RunDurations(h.m_state.get(), {{PH_SIL, 0},
                                       {PH_IH, FW_PRIMARY},
                                       {PH_S, 0},
                                       {PH_SH, FW_WORD_INITIAL},
                                       {PH_IY, FW_PRIMARY},
                                       {PH_SIL, 0}});
        EXPECT_EQ(h.m_state->phones.duration[2], 2) << rate;
    }
}

// The carrier phrase of the rhyme test: a word-final stop before a word-initial h closes only briefly, while
// before other fricative-class consonants it keeps the usual cluster shortening.
TEST(PhDurations, StopBeforeHClosesBriefly) {
    struct Case {
        const char* onset;
        int rate;
        const char* junction;
    } cases[] = {
        {"hx", 180, " d:4 'hx:"},
        {"hx", 90, " d:6 'hx:"},  // still scaled by the rate
        {"s", 180, " d:8 's:"},
        {"t", 180, " d:8 't:"},
    };
    for (const Case& c : cases) {
        PhHarness h;
        h.Control(CONTROL_RATE, {static_cast<uint16_t>(c.rate)});
        h.Say(std::string("p l ' iy z | s ' ey | dh ax | w ' rr d | ") + c.onset + " ' ih p | ax g ' eh n .");
        const std::string& trace = h.m_clauses.back();
        EXPECT_NE(trace.find(c.junction), std::string::npos) << trace;
    }
}

TEST(PhDurations, UserDurationIsKept) {
    PhHarness h;
    h.Item(PHONEME | PH_AA, {100});
    h.Say(".");
    EXPECT_EQ(h.m_state->phones.duration[1], (100 + 4) * 10 / 64);
}

TEST(PhDurations, FasterSpeechIsShorter) {
    std::vector<int> totals;
    for (int rate : {90, 180, 400}) {
        PhHarness h;
        h.Control(CONTROL_RATE, {static_cast<uint16_t>(rate)});
        h.Say("dh ax | k ' ae t | s ' ae t | ' aa n | dh ax | m ' ae t .");
        totals.push_back(h.m_state->clause.total);
    }
    EXPECT_GT(totals[0], totals[1]);
    EXPECT_GT(totals[1], totals[2]);
}

// Frames of the first phone with the given code in the clause said.
int FramesOf(const char* text, int code) {
    PhHarness h;
    h.Say(text);
    const PhPhones& p = h.m_state->phones;
    for (int i = 0; i < p.count; ++i)
        if (p.code[i] == code) return p.duration[i];
    return -1;
}

// The glide w is cued by its slow F2 rise into the vowel: an onset w lasts about 80 ms (12 frames or more)
// at the default rate, in a word alone and after another word, not the 64 ms that was heard as h, r or l.
TEST(PhDurations, AnOnsetGlideWIsNotClipped) {
    for (const char* text : {"w ' ao l z .", "w ' rr d | w ' ao l z | ax g ' eh n .", "ax w ' ey ."})
        EXPECT_GE(FramesOf(text, PH_W), 12) << text;
}

// An n before an unstressed t that ends a syllable is cut short ("want to"); when the first syllable of
// the next word follows the t ("want it"), the t is said as d and the n keeps more of its length.
TEST(PhDurations, AnNBeforeAnUnstressedTIsCutShortOrTheTBecomesD) {
    const char* want_it = "w ' aa n t | ' ih t .";
    const char* want_to = "' ay | w ' aa n t | t uw | g ' ow .";
    PhHarness h;
    h.Say(want_it);
    EXPECT_EQ(Names(*h.m_state), "_ w aa n d ih t ix _");
    EXPECT_LT(FramesOf(want_to, PH_N) * 3, FramesOf(want_it, PH_N));
}

TEST(PhDurations, AFinalVoicelessStopReleasedIntoAVowelInitialWordHasAShortClosure) {
    struct Case {
        const char* into_vowel;
        const char* into_consonant;
        int code;
        bool shorter;
    } cases[] = {
        {"m ' ey k | ax g ' eh n .", "m ' ey k | m ' ey k .", PH_K, true},
        {"g ' ey p | ax g ' eh n .", "g ' ey p | m ' ey k .", PH_P, true},
        {"h ' ah b | ax g ' eh n .", "h ' ah b | m ' ey k .", PH_B, false},
        {"w ' eh p t | ax g ' eh n .", "w ' eh p t | m ' ey k .", PH_T, false},
    };
    for (const Case& c : cases) {
        int into_vowel = FramesOf(c.into_vowel, c.code);
        int into_consonant = FramesOf(c.into_consonant, c.code);
        ASSERT_GT(into_vowel, 0) << c.into_vowel;
        if (c.shorter)
            EXPECT_LT(into_vowel, into_consonant) << c.into_vowel;
        else
            EXPECT_GE(into_vowel, into_consonant) << c.into_vowel;
    }
}

// A vowel said before a voiceless consonant and before its voiced partner, in two clauses alike but for it.
struct VoicingPair {
    const char* voiceless;
    const char* voiced;
    int code;
};

// Each pair's vowel before the voiceless consonant lasts less than the given percentage of the other.
void ExpectClippedBelow(const std::vector<VoicingPair>& pairs, int percent) {
    for (const VoicingPair& c : pairs) {
        int voiceless = FramesOf(c.voiceless, c.code);
        int voiced = FramesOf(c.voiced, c.code);
        ASSERT_GT(voiceless, 0) << c.voiceless;
        EXPECT_LT(voiceless * 100, voiced * percent) << c.voiceless << ": " << voiceless << " " << voiced;
    }
}

// A stressed vowel alone in its foot is lengthened toward the foot's length, but not one clipped by the
// voiceless obstruent after it in its word: the length difference that tells "bat" from "bad" is kept.
TEST(PhDurations, TheFootDoesNotLengthenAVowelClippedByAVoicelessConsonant) {
    ExpectClippedBelow({{"b ' ae t | m ' ey k .", "b ' ae d | m ' ey k .", PH_AE},
                        {"l ' ih s | n ' ow .", "l ' ih z | n ' ow .", PH_IH},
                        {"r ' ay t | b ' ae k .", "r ' ay d | b ' ae k .", PH_AY}},
                       90);
}

// A stressed vowel before a voiceless fricative that ends its word, a vowel-initial word next, is about two
// thirds of its length before the voiced fricative ("say the word loose again" against "lose"); clipped by
// half as much, as elsewhere inside a phrase, it kept 0.88 of it.
TEST(PhDurations, AVowelBeforeAFinalVoicelessFricativeIsClippedWhenAVowelFollows) {
    ExpectClippedBelow({{"s ' ey | dh ax | w ' rr d | l ' uw s | ax g ' eh n .",
                         "s ' ey | dh ax | w ' rr d | l ' uw z | ax g ' eh n .", PH_UW},
                        {"s ' ey | dh ax | w ' rr d | w ' ay f | ax g ' eh n .",
                         "s ' ey | dh ax | w ' rr d | w ' ay v | ax g ' eh n .", PH_AY},
                        {"s ' ey | dh ax | w ' rr d | p ' ae th | ax g ' eh n .",
                         "s ' ey | dh ax | w ' rr d | p ' ae dh | ax g ' eh n .", PH_AE}},
                       80);
}

// A consonant that ends one word and begins the next is said once, longer than either alone; a stop
// keeps one closure and one release. Like consonants inside a word stay two.
TEST(PhDurations, ALikeConsonantAcrossAWordBoundaryIsSaidOnceAndLonger) {
    struct Case {
        const char* text;
        const char* second_word_alone;  // the second word after a vowel
        int code;
        int count;
    } cases[] = {
        {"w ' aa n t | t ' ay m .", "m ' iy | t ' ay m .", PH_T, 1},
        {"dh ' ih s | s ' eh n t .", "m ' iy | s ' eh n t .", PH_S, 1},
        {"b ' ih g | g ' ey m .", "m ' iy | g ' ey m .", PH_G, 1},
        {"b ' ih t t rr .", nullptr, PH_T, 2},
    };
    for (const Case& c : cases) {
        PhHarness h;
        h.Say(c.text);
        const PhPhones& p = h.m_state->phones;
        int count = 0, frames = 0;
        for (int i = 0; i < p.count; ++i)
            if (p.code[i] == c.code) {
                ++count;
                frames = p.duration[i];
            }
        EXPECT_EQ(count, c.count) << c.text;
        if (c.second_word_alone) {
            EXPECT_GT(frames, FramesOf(c.second_word_alone, c.code)) << c.text;
        }
    }
}

// Pitch commands.

TEST(PhPitch, ShortClausesGetNoHat) {
    PhHarness h;
    h.Say("hx ax l ' ow | w ' rr l d .");
    EXPECT_TRUE(h.CommandsOfKind(PITCH_STEP).empty());
    EXPECT_EQ(h.CommandsOfKind(PITCH_IMPULSE).size(), 2u);
}

TEST(PhPitch, HatRisesAtTheFirstStressAndFallsAtTheLast) {
    PhHarness h;
    h.Say("dh ax | k ' ae t | s ' ae t | d ' aw n .");
    std::vector<PhPitchCommand> steps = h.CommandsOfKind(PITCH_STEP);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].amplitude, h.m_state->voice.hat_rise);
    EXPECT_LT(steps[1].amplitude, -h.m_state->voice.hat_rise);
    EXPECT_EQ(h.CommandsOfKind(PITCH_IMPULSE).size(), 3u);
}

// The hat's fall on a syllable before the phrase's end: late in that syllable, or, the first time before a
// question's end, just before it.
TEST(PhPitch, AFallBeforeThePhraseEndComesLateInItsSyllable) {
    struct Case {
        const char* text;
        int offset;  // of the fall from the start of the stressed vowel, in frames; -1 for its end less 3
    };
    for (const Case& c : {Case{"dh ax | k ' ae t | s ' ae t | t ' ey b el .", -1},
                          Case{"dh ax | k ' ae t | s ' ae t | t ' ey b el ?", -3}}) {
        PhHarness h;
        h.Say(c.text);
        const PhPhones& p = h.m_state->phones;
        int vowel_start = 0, vowel = 0;
        for (int i = 0; i < p.count; ++i) {
            if (p.code[i] == PH_EY) {
                vowel = i;
                break;
            }
            vowel_start += p.duration[i];
        }
        ASSERT_GT(vowel, 0);
        int time = 0, steps = 0;
        for (const PhPitchCommand& command : h.Commands()) {
            time += command.time;
            if (command.kind == PITCH_STEP && ++steps == 2) break;
        }
        ASSERT_EQ(steps, 2) << c.text;
        EXPECT_EQ(time, vowel_start + (c.offset == -1 ? p.duration[vowel] - 3 : c.offset)) << c.text;
    }
}

TEST(PhPitch, QuestionTakesAQuarterOfTheRiseAndOfTheImpulses) {
    PhHarness statement, question;
    statement.Say("w ' ah t | ' ih z | dh ' ae t .");
    question.Say("w ' ah t | ' ih z | dh ' ae t ?");
    std::vector<PhPitchCommand> steps = question.CommandsOfKind(PITCH_STEP);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps[0].amplitude, question.m_state->voice.hat_rise / 4);
    EXPECT_EQ(question.CommandsOfKind(PITCH_IMPULSE)[0].amplitude,
              statement.CommandsOfKind(PITCH_IMPULSE)[0].amplitude / 4);
}

TEST(PhPitch, CommandTimesAddUpToThePhoneTimes) {
    PhHarness h;
    h.Say("dh ax | k ' ae t | s ' ae t | d ' aw n .");
    int time = 0;
    for (const PhPitchCommand& c : h.Commands()) {
        EXPECT_GE(c.time, 0);
        time += c.time;
    }
    EXPECT_LE(time, h.m_state->clause.total / 71);
}

TEST(PhPitch, TheCommandAfterTheLastReplacesIt) {
    PhHarness h;
    int running = 0;
    for (int i = 0; i <= PH_MAX_PITCH_COMMANDS; ++i)
        ph_add_pitch_command(h.m_state.get(), PITCH_IMPULSE, i, 1, 20, &running);
    EXPECT_EQ(h.m_state->pitch_command_count, PH_MAX_PITCH_COMMANDS);
    EXPECT_EQ(h.m_state->pitch_commands[PH_MAX_PITCH_COMMANDS - 1].amplitude, PH_MAX_PITCH_COMMANDS);
    ph_add_pitch_command(h.m_state.get(), PITCH_RESET, 0, -5, 0, &running);
    EXPECT_EQ(h.m_state->pitch_commands[PH_MAX_PITCH_COMMANDS - 1].time, 0);  // never negative
}

TEST(PhPitch, UserTargetsGiveTheImpulses) {
    PhHarness h;
    h.Say("k");
    h.Item(PHONEME | SYM_PRIMARY, {0, 50});
    h.Say("ae t |");
    h.Item(PHONEME | SYM_PRIMARY, {0, 0});
    h.Say("s ae t .");
    EXPECT_EQ(h.m_state->clause.pitch_mode, 3);
    std::vector<PhPitchCommand> impulses = h.CommandsOfKind(PITCH_IMPULSE);
    ASSERT_EQ(impulses.size(), 2u);
    int rise = h.m_state->voice.stress_rise;
    EXPECT_EQ(impulses[0].amplitude, rise * (10 * 1050 - 9999) / 32);
    EXPECT_EQ(impulses[1].amplitude, rise * 1 / 32);
}

TEST(PhPitch, ReleaseVowelAfterAClauseFinalStop) {
    PhHarness h;
    h.Say("s ' aa t .");
    ASSERT_EQ(Names(*h.m_state), "_ s aa t ax _");
    EXPECT_EQ(h.m_state->phones.duration[4], 4);
    EXPECT_TRUE(h.m_state->phones.features[4] & FW_RELEASE);
    h.Say("b ' aa d .");
    EXPECT_EQ(Names(*h.m_state), "_ b aa d ix _");  // voiced
    h.Say("s ' ih t .");
    EXPECT_EQ(Names(*h.m_state), "_ s ih t ix _");  // after a front vowel
}

// A clause that already fills the phone array keeps its final stop without a release vowel; one slot
// short of full, the vowel takes the last slot.
TEST(PhPitch, ReleaseVowelNeverOverrunsAFullClause) {
    struct Case {
        int count;
        int expected_count;
    };
    for (const Case& c : {Case{PH_MAX_PHONES, PH_MAX_PHONES}, Case{PH_MAX_PHONES - 1, PH_MAX_PHONES}}) {
        PhHarness h;
        PhPhones& p = h.m_state->phones;
        for (int i = 0; i < c.count; ++i) {
            p.code[i] = i % 2 ? uint8_t{PH_AA} : uint8_t{PH_T};
            p.duration[i] = 6;
        }
        p.code[0] = PH_SIL;
        p.code[c.count - 2] = PH_T;
        p.code[c.count - 1] = PH_SIL;
        p.code[PH_MAX_PHONES] = 0xEE;  // the spare slot past the array
        p.count = c.count;
        ph_pitch_commands(h.m_state.get());
        EXPECT_EQ(p.count, c.expected_count) << c.count;
        EXPECT_EQ(p.code[p.count - 1], PH_SIL) << c.count;
        EXPECT_EQ(p.code[PH_MAX_PHONES], 0xEE) << c.count;
        if (c.count < PH_MAX_PHONES) {
            EXPECT_TRUE(p.features[p.count - 2] & FW_RELEASE);
        }
    }
}

// Through the clause buffer: clauses of stops that fill the phone array to its end, with a release
// vowel wanted after the last stop.
TEST(PhPitch, ClauseOfStopsFillsThePhoneArrayWithoutOverrun) {
    int longest = 0;
    for (int stops = 290; stops < 300; ++stops) {
        PhHarness h;
        h.m_state->clause_observer = [&longest](const PhState& state) {
            const PhPhones& p = state.phones;
            EXPECT_LE(p.count, PH_MAX_PHONES);
            EXPECT_EQ(p.code[p.count - 1], PH_SIL);
            longest = std::max(longest, p.count);
        };
        h.Say("s ' aa");
        for (int i = 0; i < stops; ++i)
            h.Say("t");
        h.Say(".");
    }
    EXPECT_EQ(longest, PH_MAX_PHONES);
}

// A stressed vowel that begins a content word inside the clause is marked for a glottal onset, and so is
// any word-initial vowel after a vowel (hiatus); a clause-initial vowel, and an unstressed one or a
// function word's after a consonant, are not.
TEST(PhPitch, WordInitialVowelsAskForAGlottalOnsetWhenStressedOrAfterAVowel) {
    struct Case {
        const char* before;  // said before the word
        bool function;       // the word is a function word
        const char* word;
        int vowel;  // the word's vowel in the phone array
        bool onset;
    } cases[] = {
        {"s ' iy |", false, "' iy t .", 3, true},        // the same vowel before it
        {"' ow n |", false, "' ae p el .", 3, true},     // a consonant before it
        {"", false, "' ae p el .", 1, false},            // clause-initial
        {"' ow n |", false, "ax b ' aw t .", 3, false},  // unstressed
        {"' ow n |", true, "' ih z .", 3, false},        // function word
        {"s ' iy |", true, "' ih z .", 3, true},         // function word after a vowel
        {"s ' ow |", false, "ax b ' aw t .", 3, true},   // unstressed after a vowel
    };
    for (const Case& c : cases) {
        PhHarness h;
        h.Say(c.before);
        if (c.function) h.Control(CONTROL_FORM_CLASS, {0x0080, 0x0000});  // function word (bit 23)
        h.Say(c.word);
        const PhPhones& p = h.m_state->phones;
        ASSERT_LT(c.vowel, p.count) << c.word;
        EXPECT_EQ((p.features[c.vowel] & FW_GLOTTAL_ONSET) != 0, c.onset) << c.before << " " << c.word;
        int marked = 0;
        for (int i = 0; i < p.count; ++i)
            marked += (p.features[i] & FW_GLOTTAL_ONSET) != 0;
        EXPECT_EQ(marked, c.onset ? 1 : 0) << c.word;
    }
}

TEST(PhPitch, TransitionValues) {
    PhHarness h;
    h.Say("s ' ow | m ' ow | z ' ow .");
    const PhPhones& p = h.m_state->phones;
    EXPECT_EQ(p.transition[1], 30);  // stressed after silence
    EXPECT_EQ(p.transition[2], 30);  // sonorant after s
    EXPECT_EQ(p.transition[3], 50);
    EXPECT_EQ(p.transition[5], 50);
    EXPECT_EQ(p.transition[6], 70);  // after a voiced obstruent without burst
    EXPECT_EQ(p.transition[7], 30);  // voiceless silence after a voiced phone
}

// Modes handed on in pipe order.

// Citation mode on a short clause marked with the caret (a word said alone) keeps full vowels.
TEST(PhModes, CarefulModeKeepsFullVowelsInAShortClauseSaidAlone) {
    struct Case {
        bool citation;
        const char* input;
        const char* phones;
    } cases[] = {
        {true, "^ ax .", "_ ey _"},
        {true, "ax .", "_ ax _"},  // no caret
        {false, "^ ax .", "_ ax _"},
        {true, "^ eh t .", "_ ae t ix _"},
        {true, "^ f ' rr .", "_ f or _"},
        {false, "^ f ' rr .", "_ f rr _"},
        {true, "^ t ' uh .", "_ t uw _"},
        {true, "^ ax | b ' ih g .", "_ ax b ih g ix _"},  // more than five phones
    };
    for (const Case& c : cases) {
        PhHarness h;
        if (c.citation) h.Control(CONTROL_MODE, {TTS_MODE_SET, TTS_MODE_CITATION});
        h.Say(c.input);
        EXPECT_EQ(Names(*h.m_state), c.phones) << c.input << (c.citation ? " in citation mode" : "");
    }
}

// A mode item ends the clause it arrives in, so the change applies from the next clause on.
TEST(PhModes, ModeItemsApplyFromTheNextClause) {
    PhHarness h;
    h.Say("^ ax");
    h.Control(CONTROL_MODE, {TTS_MODE_SET, TTS_MODE_CITATION});
    EXPECT_EQ(Names(*h.m_state), "_ ax _");
    h.Say("^ ax .");
    EXPECT_EQ(Names(*h.m_state), "_ ey _");
    h.Control(CONTROL_MODE, {TTS_MODE_REPLACE, 0x10});
    h.Say("^ ax .");
    EXPECT_EQ(Names(*h.m_state), "_ ax _");
    h.Control(CONTROL_MODE, {TTS_MODE_SET, TTS_MODE_CITATION});
    h.Control(CONTROL_MODE, {TTS_MODE_CLEAR, TTS_MODE_CITATION});
    EXPECT_EQ(h.m_state->mode_bits, 0x10u);
    h.Control(CONTROL_MODE, {TTS_MODE_SAY, TTS_SAY_SYLLABLE});
    EXPECT_EQ(h.m_state->say_mode, TTS_SAY_SYLLABLE);
}

TEST(PhModes, SyllablesAreCutAtWordsAndBeforeTheLastConsonantBetweenNuclei) {
    struct Case {
        const char* input;
        const char* division;
    } cases[] = {
        {"hx ax l ' ow", "hx ax / l ' ow"},
        {"w ' ih n d ow", "w ' ih n / d ow"},
        {"' s t r aa nx | k ' ae t", "' s t r aa nx | / k ' ae t"},
        {"' ae k t ih nx", "' ae k / t ih nx"},
        {"p ' iy ax n ow", "p ' iy / ax / n ow"},
        {"' ah n - d rr - s t ' ae n", "' ah n - / d rr - / s t ' ae n"},
        {"s t r", "s t r"},
    };
    for (const Case& c : cases) {
        PhHarness h;
        h.Say(c.input);
        EXPECT_EQ(SyllableDivision(h.m_state->buffer), c.division) << c.input;
    }
}

// In say mode "syllable" each syllable is a clause of its own; index marks keep their place and order.
TEST(PhModes, SyllableSayModeSpeaksEachSyllableAsAClause) {
    PhHarness h;
    h.Control(CONTROL_MODE, {TTS_MODE_SAY, TTS_SAY_SYLLABLE});
    h.m_engine.debug_word = 0;
    h.m_keep_vtm = true;
    h.Say("hx ax");
    h.Item(CONTROL | 8, {5, 0});
    h.Say("l ' ow | w ' rr l d");
    h.Item(CONTROL | 8, {6, 0});
    h.Say(".");
    EXPECT_EQ(h.m_clauses.size(), 3u);
    // Frames by phone code: hx ax _ | l ow _ | w rr lx d ix _
    const std::vector<std::string> expected = {"voice", "f28", "f17", "f0",  "index5", "f27", "f11", "f0",
                                               "f24",   "f15", "f30", "f48", "index6", "f18", "f0",  "11"};
    EXPECT_EQ(VtmPackets(h.m_engine.vtm_pipe), expected);
}

// A golden trace of phones and durations for a few clauses at the default rate and speaker. The ae of "sad",
// alone in its foot, is lengthened by the foot (38); the ae of "cat" and of "sat", clipped by their t (the t
// of "sat" flapped before "on"), keep their own length (29, 17); "the" after the pause and after "on" is
// said with the dental stop dz; the pretonic schwa of the short "hello" stays at its minimum (4).
TEST(PhGolden, PhonesAndDurations) {
    PhHarness h;
    h.Say("dh ax | k ' ae t | s ' ae t | ' aa n | dh ax | m ' ae t .");
    h.Say("hx ax l ' ow , | hx ' aw | ' aa r | yx uw ?");
    h.Say("' ay | th ' ih nx k | s ' ow !");
    h.Say("dh ax | k ' ae t | s ' ae d | ' aa n | dh ax | m ' ae t .");
    const std::vector<std::string> golden = {
        "_:1 dz:8 ax:9 'k:14 'ae:29 t:9 's:14 'ae:17 df:7 'aa:32 n:9 dz:4 ax:9 'm:11 'ae:31 t:11 ix:4 _:72",
        "_:0 hx:10 ax:4 'l:12 'ow:43 _:26",
        "_:0 'hx:12 'aw:51 'ar:37 yx:9 uw:31 _:72",
        "_:0 'ay:43 'th:17 'ih:22 nx:10 k:8 \"s:20 \"ow:55 _:72",
        "_:1 dz:8 ax:9 'k:14 'ae:29 t:9 's:14 'ae:38 dx:7 'aa:32 n:9 dz:4 ax:9 'm:11 'ae:31 t:11 ix:4 _:72",
    };
    EXPECT_EQ(h.m_clauses, golden);
}

}  // namespace

// Control items that arrive without their arguments (a short packet) read them as zero: no read past the
// item.
TEST(PhStage, ControlsWithoutArgumentsReadZeros) {
    for (int control = 0; control < 32; ++control) {
        PhHarness h;
        const uint16_t lone = static_cast<uint16_t>(CONTROL | control);
        ph_handle_item(h.m_state.get(), &lone, 0);
        flush_pipe(h.m_engine.vtm_pipe);
        h.Say("s ' ow .");
        EXPECT_FALSE(h.m_clauses.empty()) << "control " << control;
    }
}
