/*
 * Builds short clauses of named phones and checks the parameter tracks that the phonetics code
 * derives from them. The fixture fills the phone arrays and a plain voice in one state; a check
 * then asks a target function directly, sets up phones and reads the tracks of the last one, or
 * runs the frames and reads one phone's collected values. Set-up goes from the first phone on,
 * since a phone's start depends on what the one before it left. Other checks cover time scaling,
 * division, pitch and the layout of the voice tables.
 */
#include "speech/engine/ph_tracks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "speech/engine/cmd_phonemes.h"
#include "speech/engine/ph_voice_data.h"

namespace {

using Frame = std::array<uint16_t, VTM_FRAME_WORDS>;

struct Phone {
    const char* name;
    uint32_t word = 0;  // feature word
    int frames = 0;     // 0: the inherent duration
};

uint8_t Code(const char* name) {
    // The lookup takes two characters, so a one-letter name is padded with a space: "s" is looked
    // up as 's' and ' ', "iy" as 'i' and 'y'.
    int code = cmd_arpabet_phoneme(name[0], name[1] ? name[1] : ' ');
    EXPECT_GE(code, 0) << name;
    return static_cast<uint8_t>(code);
}

// A phonetics state holding one clause of phones, with a plain male or female voice.
struct Clause {
    PhState state;
    std::vector<Frame> frames;
    std::vector<int> phone_of_frame;

    explicit Clause(std::vector<Phone> phones, bool male = true) {
        state.voice.male = male;
        state.voice.breath_factor = 4096;
        state.voice.filter_coef = 2250;
        state.voice.average_pitch = male ? 1200 : 2000;
        state.voice.pitch_range = 4100;
        state.voice.assertiveness = 4100;
        for (const Phone& phone : phones) {
            int i = state.phones.count++;
            state.phones.code[i] = Code(phone.name);
            state.phones.features[i] = phone.word;
            // A length of 0 cannot be asked for here, since it selects the inherent one; a check
            // that needs an empty phone writes the duration afterwards.
            state.phones.duration[i] = static_cast<int16_t>(
                phone.frames > 0 ? phone.frames : ph_inherent_frames(state.phones.code[i]));
        }
    }

    // Sets up phone i alone (its tracks), without running frames.
    void SetUp(int i) {
        // The frame lists stay as they are, and the tracks now describe phone i alone. Callers set
        // up the earlier phones first, because the start of a track is drawn toward the end value
        // of the phone before.
        state.phone_index = i;
        state.phone_duration = state.phones.duration[i];
        state.frame_in_phone = 0;
        ph_setup_phone(&state);
    }

    // Plays the whole clause frame by frame. The state is not reset first, so a second run
    // continues from what the first one left, and its frames are added to the list unless the
    // caller clears it.
    void Run() {
        for (int i = 0; i < state.phones.count; ++i) {
            state.phone_index = i;
            state.phone_duration = state.phones.duration[i];
            for (int f = 0; f < state.phone_duration; ++f) {
                state.frame_in_phone = f;
                // Set-up comes once a phone, before the frame's values are taken from its tracks;
                // a phone of 0 frames never gets here and is not set up.
                if (f == 0) ph_setup_phone(&state);
                ph_voicing_period(&state);
                ph_frame_values(&state);
                Frame frame;
                std::copy(std::begin(state.frame), std::end(state.frame), frame.begin());
                frames.push_back(frame);
                phone_of_frame.push_back(i);
            }
        }
    }

    // The phone is given by its index in the clause, not its code, and the result is empty when it
    // had no frames.
    std::vector<int> Slot(int phone, int slot) const {
        std::vector<int> values;
        for (size_t k = 0; k < frames.size(); ++k)
            if (phone_of_frame[k] == phone) values.push_back(frames[k][static_cast<size_t>(slot)]);
        return values;
    }

    // Shows the phone set up last, so after Run it describes the final phone that had frames.
    const PhTrack& Track(int track) const { return state.tracks.tracks[track]; }
};

TEST(PhSegmentTime, ScalesTimesByTheDurationRatio) {
    // The ratio is a fraction of 16384: 16384 keeps the length, 8192 halves it and 32767 is just
    // under double.
    struct Case {
        int ms, inherent, ratio, frames;
    } cases[] = {
        {40, 27, 16384, 6},    // at the inherent duration a time keeps its length: 40 ms = 6 frames
        {0, 27, 16384, 1},     // never below one frame
        {160, 27, 16384, 25},  // second half, mirrored about the middle
        {40, 27, 8192, 1},     // a phone half as long: early times are squeezed toward the start
        {80, 27, 8192, 5},     // and the middle moves in
        {40, 27, 32767, 16},   // twice as long: times move toward the middle, which moves out
        {160, 27, 32767, 45},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ph_scale_segment_time(c.ms, c.inherent, c.ratio), c.frames)
            << c.ms << " ms, " << c.inherent << " frames, ratio " << c.ratio;
}

TEST(PhSegmentTime, StaysInsideTheScaledPhone) {
    for (int ratio : {4096, 8192, 16384, 24576, 32767})
        for (int ms = 0; ms <= 170; ms += 10) {
            // The limit is the scaled length cut to whole frames, plus one: at ratio 4096 it is 27
            // * 4096 / 16384 = 6, so 7, and at 32767 it is 53 + 1 = 54.
            int frame = ph_scale_segment_time(ms, 27, ratio);
            EXPECT_GE(frame, 1);
            EXPECT_LE(frame, 27 * ratio / 16384 + 1) << ms << " ms at ratio " << ratio;
        }
}

TEST(PhTransitionDivision, LongTransitionsDivideExactlyAndNeverReadPastTheTable) {
    // The table holds 16384 / frames, and its entry for 0 is 16384 / 1, so a transition of no
    // frames leaves the amount undivided.
    EXPECT_EQ(ph_reciprocal(0), 16384);
    EXPECT_EQ(ph_reciprocal(16), 1024);
    for (int frames = 1; frames <= 16; ++frames) {
        // Up to 16 frames the quotient comes from a reciprocal cut to a whole number, which loses
        // a fraction: for 7 frames 16384 / 7 = 2340. Hence the tolerance of 2, where the longer
        // divisions below must match exactly.
        EXPECT_NEAR(ph_divide_by_frames(8000, frames), 8000 / frames, 2) << frames;
        EXPECT_NEAR(ph_divide_by_frames(-8000, frames), -8000 / frames, 2) << frames;
    }
    for (int frames = 17; frames <= 60; ++frames) {
        EXPECT_EQ(ph_divide_by_frames(8000, frames), 8000 / frames) << frames;
        EXPECT_EQ(ph_divide_by_frames(-8000, frames), -8000 / frames) << frames;
    }
    EXPECT_EQ(ph_divide_by_frames(8000, 0), 8000);
    EXPECT_EQ(ph_divide_by_frames(8000, -3), 8000);
}

TEST(PhTargets, AspirationNasalZeroAndDefaults) {
    Clause c(
        {{"_"}, {"hx"}, {"iy", FW_PRIMARY}, {"hx"}, {"aa", FW_PRIMARY}, {"m"}, {"n"}, {"nx"}, {"s"}, {"_"}});
    EXPECT_EQ(ph_phone_target(&c.state, TR_AH, 1), 53);  // hx before a front vowel
    EXPECT_EQ(ph_phone_target(&c.state, TR_AH, 3), 60);  // hx before aa
    for (int i : {0, 2, 4, 5, 8})
        EXPECT_EQ(ph_phone_target(&c.state, TR_AH, i), 0) << i;
    for (int i : {5, 6, 7})
        EXPECT_EQ(ph_phone_target(&c.state, TR_FZ, i), 400) << i;
    for (int i : {0, 2, 8})
        EXPECT_EQ(ph_phone_target(&c.state, TR_FZ, i), 290) << i;
    // hx has no formants of its own: it takes the next phone's first value.
    EXPECT_EQ(ph_next_target(&c.state, TR_F2, 1), ph_next_target(&c.state, TR_F2, 2));
    // The male table's telling rows.
    EXPECT_EQ(ph_phone_target(&c.state, TR_F1, 8), 320);
    EXPECT_EQ(ph_phone_target(&c.state, TR_F2, 8), 1420);
    EXPECT_EQ(ph_phone_target(&c.state, TR_F3, 8), 2550);
}

TEST(PhTargets, FrontVowelsNarrowTheirSecondAndThirdBandwidths) {
    const char* vowels[] = {"iy", "ih", "ey", "eh", "ae", "ix", "aa", "ah", "uw", "ax", "er"};
    for (bool male : {true, false}) {
        std::vector<Phone> phones = {{"_"}};
        for (const char* vowel : vowels)
            phones.push_back({vowel, FW_PRIMARY});
        phones.push_back({"_"});
        Clause c(phones, male);
        const PhVoiceSet& set = ph_voice_set(&c.state);
        // Phone 0 is the leading silence, so phone i is vowels[i - 1], and the first six names are
        // the front vowels. Reordering the list would change what is expected of each.
        for (int i = 1; i <= static_cast<int>(std::size(vowels)); ++i) {
            const uint8_t code = c.state.phones.code[i];
            const bool front = i <= 6;
            for (int track : {TR_B2, TR_B3}) {
                // The product is formed before the division and the result is cut: 84 * 3 / 5 =
                // 252 / 5 = 50. Dividing first would give 16 * 3 = 48.
                const int32_t table = set.targets[track == TR_B2 ? PH_ROW_B2 : PH_ROW_B3][code];
                EXPECT_EQ(ph_phone_target(&c.state, track, i), front ? table * 3 / 5 : table)
                    << vowels[i - 1] << (male ? " male" : " female") << " track " << track;
            }
            EXPECT_EQ(ph_phone_target(&c.state, TR_B1, i), set.targets[PH_ROW_B1][code]) << vowels[i - 1];
        }
        if (male) {
            EXPECT_EQ(ph_phone_target(&c.state, TR_B2, 1), 50);   // iy: the table's 84
            EXPECT_EQ(ph_phone_target(&c.state, TR_B3, 1), 105);  // and 175
        }
    }
}

TEST(PhTargets, FormantCorrectionStaysWithinFourHundredHertz) {
    Clause c({{"_"}, {"t"}, {"uw"}, {"t"}, {"yu"}, {"n"}, {"w"}, {"ay"}, {"lx"}, {"_"}});
    for (int i = 0; i < c.state.phones.count; ++i)
        for (int track = TR_F1; track <= TR_F3; ++track)
            for (int segment = 0; segment < 4; ++segment) {
                int32_t h = ph_formant_correction(&c.state, track, i, segment);
                EXPECT_GE(h, -400);
                EXPECT_LE(h, 400);
            }
    // Unstressed uw between alveolars: (200 + 200) x 1.5, limited to 400.
    EXPECT_EQ(ph_formant_correction(&c.state, TR_F2, 2, 0), 400);
    // With stress the factor of 1.5 falls away, but 200 + 200 is already the limit, so the value
    // does not move. The phrase break below leaves half of that sum.
    c.state.phones.features[2] = FW_PRIMARY;
    EXPECT_EQ(ph_formant_correction(&c.state, TR_F2, 2, 0), 400);
    c.state.phones.features[2] = FW_PRIMARY | BK_PHRASE;
    EXPECT_EQ(ph_formant_correction(&c.state, TR_F2, 2, 0), 200);
}

TEST(PhTracks, IyHoldsItsFirstF1ThenFallsToTheLastAtThePhoneEnd) {
    Clause c({{"_", 0, 6}, {"iy", FW_PRIMARY}, {"_", 0, 6}});
    c.Run();
    std::vector<int> f1 = c.Slot(1, VTM_F1);
    ASSERT_EQ(f1.size(), static_cast<size_t>(ph_inherent_frames(Code("iy"))));
    // iy has its inherent length here, so the time is scaled with 16384, which means unchanged.
    // The hold includes frame hold itself: the first lower value can come one frame later.
    int hold = ph_scale_segment_time(40, static_cast<int>(f1.size()), 16384);
    for (int f = 0; f <= hold; ++f)
        EXPECT_EQ(f1[static_cast<size_t>(f)], 345) << "frame " << f;
    for (size_t f = static_cast<size_t>(hold) + 1; f < f1.size(); ++f)
        EXPECT_LE(f1[f], f1[f - 1]) << "frame " << f;
    EXPECT_NEAR(f1.back(), 330, 4) << "one frame short of the phone's end";
}

TEST(PhTracks, UnstressedPhonesMoveFurtherTowardTheirNeighbours) {
    Clause stressed({{"_"}, {"s"}, {"ae", FW_PRIMARY}, {"s"}, {"_"}});
    Clause unstressed({{"_"}, {"s"}, {"ae", 0}, {"s"}, {"_"}});
    stressed.SetUp(0);
    stressed.SetUp(1);
    stressed.SetUp(2);
    unstressed.SetUp(0);
    unstressed.SetUp(1);
    unstressed.SetUp(2);
    // ae has a trajectory; its first value is pulled 10 % toward the previous end either way.
    EXPECT_EQ(stressed.Track(TR_F1).base, unstressed.Track(TR_F1).base);
    Clause plain({{"_"}, {"s"}, {"n", FW_PRIMARY}, {"iy", FW_PRIMARY}, {"_"}});
    Clause weak({{"_"}, {"s"}, {"n", 0}, {"iy", FW_PRIMARY}, {"_"}});
    for (int i = 0; i <= 2; ++i) {
        plain.SetUp(i);
        weak.SetUp(i);
    }
    // The distance of a base from the table's target shows how far it was pulled. Without stress
    // the pull must be larger, yet under 1.6 times the stressed one: with a plain distance of 10 a
    // weak one of 15 passes and 16 fails.
    int32_t target = ph_voice_sets[0].targets[PH_ROW_F1][Code("n")];
    EXPECT_LT(std::abs(weak.Track(TR_F1).base - target) * 10,
              std::abs(plain.Track(TR_F1).base - target) * 16);
    EXPECT_GT(std::abs(weak.Track(TR_F1).base - target), std::abs(plain.Track(TR_F1).base - target));
}

TEST(PhTracks, NoTransitionIsLongerThanItsPhoneOrTwentyFrames) {
    Clause c({{"_"},
              {"m", 0, 3},
              {"aa", FW_PRIMARY, 60},
              {"n", 0, 2},
              {"iy", 0, 3},
              {"s", 0, 30},
              {"t", 0, 25},
              {"r", 0, 1},
              {"uw", FW_PRIMARY, 45},
              {"_", 0, 40}});
    for (int i = 0; i < c.state.phones.count; ++i) {
        c.SetUp(i);
        int duration = c.state.phones.duration[i];
        // The bound is 20 frames for a long phone and the phone's own length for a short one: 20
        // for the aa of 60 frames, 3 for the m of 3.
        int longest = std::min(duration, 20);
        for (int track = 1; track < PH_TRACKS; ++track) {
            const PhTrack& t = c.Track(track);
            // The offset shrinks by the decrement each frame, so their quotient is the length of
            // the starting transition; a decrement of 0 means there is none.
            if (t.decrement != 0) {
                EXPECT_LE(t.offset / t.decrement, longest) << "phone " << i << " track " << track;
            }
            EXPECT_GE(t.end_start, duration - longest) << "phone " << i << " track " << track;
            EXPECT_GE(t.end_start, 0);
        }
    }
}

TEST(PhTracks, NasalZeroGlidesOutOfAndIntoNasals) {
    Clause out({{"_"}, {"m"}, {"aa", FW_PRIMARY, 30}, {"_"}});
    out.Run();
    EXPECT_EQ(out.Slot(1, VTM_FZ).back(), 400);
    std::vector<int> zero = out.Slot(2, VTM_FZ);
    // The vowel starts 80 above its resting 290 and has given that up after 13 frames, so frame 12
    // is the last one still above it.
    EXPECT_NEAR(zero[0], 370, 2);
    EXPECT_GT(zero[12], 290);
    EXPECT_EQ(zero[13], 290);
    Clause short_vowel({{"_"}, {"m"}, {"aa", FW_PRIMARY, 8}, {"_"}});
    short_vowel.Run();
    // A shorter vowel gets there at its end: its last frame is one eighth of the way short.
    EXPECT_EQ(short_vowel.Slot(2, VTM_FZ).back(), 290 + 80 / 8);

    Clause into({{"_"}, {"aa", FW_PRIMARY, 30}, {"en", 0, 25}, {"_"}});
    into.SetUp(0);
    into.SetUp(1);
    // Read before Run, which would leave the tracks of the final silence. The rise takes the last
    // 20 of the 30 frames, so it starts from 290 at frame 10 and is past 360 by frame 29.
    EXPECT_EQ(into.Track(TR_FZ).end_start, 30 - 20);
    into.Run();
    zero = into.Slot(1, VTM_FZ);
    EXPECT_EQ(zero[10], 290);
    EXPECT_GT(zero[29], 360);
}

// Through a nasal murmur F2 and F3 glide from vowel to vowel over the whole phone, while F1 holds its own
// target.
TEST(PhTracks, NasalFormantsGlideThroughTheMurmurButF1Holds) {
    Clause c({{"_"}, {"iy", FW_PRIMARY, 30}, {"n", 0, 10}, {"aa", FW_PRIMARY, 30}, {"_"}});
    c.Run();
    const std::vector<int> f1 = c.Slot(2, VTM_F1), f2 = c.Slot(2, VTM_F2);
    EXPECT_EQ(*std::min_element(f1.begin(), f1.end()), *std::max_element(f1.begin(), f1.end()));
    EXPECT_GT(f2.front() - f2.back(), 50);
}

TEST(PhTracks, ShortConsonantsBetweenVowelsBendF2TowardTheFarVowel) {
    // The bend lasts 13 frames less a quarter of the consonant, cut to whole frames: 13 - 6 / 4 =
    // 12 starts it at frame 18 of 30, and 13 - 12 / 4 = 10 at frame 20. Consonants of 16 and 20
    // frames give no bend at all.
    struct Case {
        int consonant_frames;
        int length;  // of the second F2 movement at the first vowel's end, 0 for none
    } cases[] = {{6, 13 - 6 / 4}, {12, 13 - 12 / 4}, {16, 0}, {20, 0}};
    for (const Case& k : cases) {
        Clause c(
            {{"_"}, {"aa", FW_PRIMARY, 30}, {"d", 0, k.consonant_frames}, {"iy", FW_PRIMARY, 30}, {"_"}});
        c.SetUp(0);
        // The consonant and iy are not set up: the bend belongs to aa, whose set-up looks ahead to
        // both of them.
        c.SetUp(1);
        const PhTrackState& t = c.state.tracks;
        if (k.length > 0) {
            EXPECT_EQ(t.f2_start, 30 - k.length) << k.consonant_frames;
            EXPECT_GT(t.f2_increment, 0) << "toward the higher F2 of iy";
        } else {
            EXPECT_EQ(t.f2_increment, 0) << k.consonant_frames;
        }
        EXPECT_EQ(t.pending_amount, 0) << "taken by the F2 track";
    }
}

TEST(PhSource, BurstsAfterClosuresUnlessTheNextPhoneCoversThem) {
    struct Case {
        std::vector<Phone> phones;
        bool burst;
    } cases[] = {
        {{{"_"}, {"aa", FW_PRIMARY}, {"t"}, {"aa"}, {"_"}}, true},
        {{{"_"}, {"aa", FW_PRIMARY}, {"t"}, {"n"}, {"_"}}, false},                   // stop before a nasal
        {{{"_"}, {"aa", FW_PRIMARY}, {"t"}, {"k"}, {"_"}}, false},                   // stop before a stop
        {{{"_"}, {"aa", FW_PRIMARY}, {"d"}, {"s", FW_WORD_INITIAL}, {"_"}}, false},  // the fricative of
        {{{"_"}, {"aa", FW_PRIMARY}, {"b"}, {"v", FW_WORD_INITIAL}, {"_"}},
         false},                                                            // the next word releases it
        {{{"_"}, {"aa", FW_PRIMARY}, {"k"}, {"s"}, {"_"}}, true},           // inside a word
        {{{"_"}, {"aa", FW_PRIMARY}, {"ch", 0, 12}, {"k"}, {"_"}}, true},   // affricate, other place group
        {{{"_"}, {"aa", FW_PRIMARY}, {"ch", 0, 12}, {"t"}, {"_"}}, false},  // affricate, same place group
    };
    for (const Case& k : cases) {
        Clause c(k.phones);
        c.SetUp(0);
        c.SetUp(1);
        c.SetUp(2);
        int duration = c.state.phones.duration[2];
        // Each burst row is held at 0 during the closure. A hold that ends before the phone does
        // leaves room for a burst; one that lasts the full duration keeps the row silent to the
        // end.
        for (int track = TR_A2; track <= TR_AB; ++track) {
            EXPECT_EQ(c.Track(track).hold_value, 0);
            if (k.burst)
                EXPECT_LT(c.Track(track).hold_frame, duration) << c.state.phones.code[3];
            else
                EXPECT_EQ(c.Track(track).hold_frame, duration) << c.state.phones.code[3];
        }
    }
}

TEST(PhSource, AFricativeAfterAStopStartsWithoutTheStopsBurst) {
    for (const char* stop : {"t", "d"}) {
        Clause c({{"_"}, {"aa", FW_PRIMARY}, {stop}, {"s", FW_WORD_INITIAL}, {"iy", FW_PRIMARY}, {"_"}});
        c.Run();
        for (int slot : {VTM_A3, VTM_A6})  // the alveolar burst's rows that s has not
            EXPECT_EQ(c.Slot(3, slot).front(), 0) << stop << " slot " << slot;
        EXPECT_GT(c.Slot(3, VTM_A4).front(), 0) << stop;
    }
}

// The burst rows of a released stop decay into the next phone, a sonorant or a fricative alike.
TEST(PhSource, BurstDecaysIntoTheNextPhone) {
    for (const char* after_stop : {"l", "aa", "f", "v"}) {
        Clause c({{"_"}, {"aa", FW_PRIMARY}, {"d"}, {after_stop}, {"ay", FW_PRIMARY}, {"_"}});
        c.Run();
        int strongest = 0;
        for (int slot = VTM_A2; slot <= VTM_A6; ++slot)
            strongest = std::max(strongest, c.Slot(3, slot).front());
        EXPECT_GT(strongest, 0) << after_stop;
    }
}

// A voicing end that falls below ten under the vowel's own level (a vowel before a stressed h) is held three
// above that floor over the last three frames; before silence it takes twelve.
TEST(PhSource, VoicingEndHeldAboveItsFloor) {
    for (auto [next, frames] : {std::pair{"hx", 3}, std::pair{"_", 12}}) {
        Clause c({{"_"}, {"aa", FW_PRIMARY, 30}, {next, FW_PRIMARY}, {"aa", FW_PRIMARY}, {"_"}});
        c.SetUp(0);
        c.SetUp(1);
        EXPECT_EQ(c.Track(TR_AV).end_start, 30 - frames) << next;
    }
}

TEST(PhSource, AspirationAfterVoicelessStops) {
    // Without modifiers the aspiration lasts 6 frames at level 55. A front phone after the vowel
    // takes 3 off the level, a missing stress takes off 3 and shortens it to 4 frames, and an s
    // before the stop cuts it to 2 frames at the full level.
    struct Case {
        std::vector<Phone> phones;
        int vowel;
        int frames, level;
    } cases[] = {
        {{{"_"}, {"p"}, {"aa", FW_PRIMARY}, {"yx"}, {"_"}}, 2, 6, 52},  // before a front phone
        {{{"_"}, {"p"}, {"aa", FW_PRIMARY}, {"_"}}, 2, 6, 55},
        {{{"_"}, {"p"}, {"aa", 0}, {"_"}}, 2, 4, 52},
        {{{"_"}, {"p"}, {"l"}, {"aa", FW_PRIMARY}, {"_"}}, 2, 7, 55},  // unstressed liquid: 55 - 3 + 3
        {{{"_"}, {"s"}, {"p"}, {"aa", FW_PRIMARY}, {"_"}}, 3, 2, 55},
    };
    for (const Case& k : cases) {
        Clause c(k.phones);
        for (int i = 0; i <= k.vowel; ++i)
            c.SetUp(i);
        // Aspiration and silent voicing are held for the same number of frames, so the voice sets
        // in when the breath ends.
        EXPECT_EQ(c.Track(TR_AH).hold_frame, k.frames);
        EXPECT_EQ(c.Track(TR_AH).hold_value, k.level);
        EXPECT_EQ(c.Track(TR_AV).hold_frame, k.frames);
        EXPECT_EQ(c.Track(TR_AV).hold_value, 0);
        EXPECT_EQ(c.Track(TR_B1).hold_value, c.Track(TR_B1).base + 500);
    }
}

TEST(PhSource, VoicedStopBeforeAVoicelessPhoneKeepsAWeakVoiceBar) {
    Clause c({{"_"}, {"aa", FW_PRIMARY}, {"b", 0, 10}, {"s"}, {"_"}});
    c.SetUp(0);
    c.SetUp(1);
    c.SetUp(2);
    EXPECT_EQ(c.Track(TR_AV).hold_value, 10);
    EXPECT_EQ(c.Track(TR_AV).hold_frame, 8);
    EXPECT_EQ(c.Track(TR_B1).hold_value, 1000);
    EXPECT_EQ(c.Track(TR_B2).hold_value, 1000);
    EXPECT_EQ(c.Track(TR_B3).hold_value, 1500);
    EXPECT_EQ(c.Track(TR_B3).hold_frame, 10);
}

// The voice bar of dh lies well under the vowels around it (the narrow dental constriction), in both
// voices, so that "see the" does not run into one vowel; v and z keep a stronger bar. The murmur of n
// has the low, damped first resonance of m and nx (a vowel-like n is heard as r).
TEST(PhSource, DhDipsTheVoicingAndNasalMurmursStayLow) {
    for (bool male : {true, false}) {
        Clause c({{"_"},
                  {"iy", FW_PRIMARY, 20},
                  {"dh", 0, 10},
                  {"ax", 0, 12},
                  {"v", 0, 10},
                  {"aa", FW_PRIMARY, 20},
                  {"_"}},
                 male);
        c.Run();
        const std::vector<int> vowel = c.Slot(1, VTM_AV), dh = c.Slot(2, VTM_AV), v = c.Slot(4, VTM_AV);
        const int dh_floor = *std::min_element(dh.begin(), dh.end());
        EXPECT_GE(vowel[10] - dh_floor, 20) << (male ? "male" : "female");
        EXPECT_GT(*std::min_element(v.begin(), v.end()), dh_floor + 5) << (male ? "male" : "female");

        Clause murmurs({{"_"}, {"aa", FW_PRIMARY, 20}, {"n", 0, 10}, {"aa", 0, 12}, {"m", 0, 10}, {"_"}},
                       male);
        murmurs.Run();
        // Frame 5 is the middle of each 10-frame nasal, where the murmur is furthest from the
        // vowels on both sides.
        const int n_f1 = murmurs.Slot(2, VTM_F1)[5], m_f1 = murmurs.Slot(4, VTM_F1)[5];
        EXPECT_LE(n_f1, m_f1 + 60) << (male ? "male" : "female");
        EXPECT_GE(murmurs.Slot(2, VTM_B1)[5], 80) << (male ? "male" : "female");
    }
}

TEST(PhFrameValues, TiltRisesWithAHighFemalePitch) {
    struct Case {
        int pitch, ft, gain;
    } cases[] = {{2050, 40, 0}, {2300, 100, 5}, {1500, 100, 0}};
    for (const Case& k : cases) {
        Clause c({{"_"}, {"aa"}, {"_"}}, false);
        c.state.voice.tilt_with_pitch = k.ft;
        // The pitch is written straight into the state and ph_voicing_period is not called, so the
        // frame uses exactly this value. The female average is 2000: 300 above it raises the tilt
        // by 5 at a factor of 100, while a pitch below it gives 0.
        c.state.voicing.pitch = k.pitch;
        c.state.frame_in_phone = 5;
        ph_frame_values(&c.state);
        EXPECT_EQ(c.state.frame[VTM_TILT], k.gain) << k.pitch;
    }
}

TEST(PhVoicing, NotesAndPeriods) {
    Clause c({{"_"}, {"aa", FW_PRIMARY}, {"_"}});
    // A number is read in more than one way: 13 selects a note and turns vibrato on, while 440 is
    // a frequency in hertz, kept in tenths as 4400, without vibrato. 2013 gives the same target as
    // 13.
    ph_note_command(&c.state, 13);
    EXPECT_EQ(c.state.voicing.note_target, 1280);
    EXPECT_TRUE(c.state.voicing.vibrato);
    ph_note_command(&c.state, 440);
    EXPECT_EQ(c.state.voicing.note_target, 4400);
    EXPECT_FALSE(c.state.voicing.vibrato);
    ph_note_command(&c.state, 2013);
    EXPECT_EQ(c.state.voicing.note_target, 1280);
    // The period is 400000 / pitch, kept between 78 and 800. Pitch 6000 would give 66 and is
    // lifted to 78, 1000 gives 400, and a pitch of 0 yields the longest period instead of a
    // division by zero.
    EXPECT_EQ(ph_voicing_period_of(6000), 78);
    EXPECT_EQ(ph_voicing_period_of(5121), 78);
    EXPECT_EQ(ph_voicing_period_of(500), 800);
    EXPECT_EQ(ph_voicing_period_of(0), 800);
    EXPECT_EQ(ph_voicing_period_of(1000), 400);
}

TEST(PhVoicing, ContourFollowsTheClauseTypeAndSize) {
    // A comma clause of size 3 gets contour 1 after a period but 0 after another comma, and size 5
    // after a period gets 0 too. With size 1 after a period, the ending picks the contour: 4, 3 or
    // 2.
    struct Case {
        EPhClauseType previous, type;
        int size;
        int contour;  // 0 = A .. 4 = E
    } cases[] = {
        {CLAUSE_PERIOD, CLAUSE_COMMA, 3, 1},       {CLAUSE_COMMA, CLAUSE_COMMA, 3, 0},
        {CLAUSE_PERIOD, CLAUSE_COMMA, 5, 0},       {CLAUSE_PERIOD, CLAUSE_PERIOD, 2, 0},
        {CLAUSE_PERIOD, CLAUSE_PERIOD, 1, 4},      {CLAUSE_PERIOD, CLAUSE_QUESTION, 1, 3},
        {CLAUSE_PERIOD, CLAUSE_EXCLAMATION, 1, 2},
    };
    for (const Case& k : cases) {
        Clause c({{"_"}, {"aa", FW_PRIMARY}, {"_"}});
        c.state.clause.type = k.previous;
        // The first run is there for its effect on the state: it leaves the previous clause type
        // behind, which the second run needs to choose its contour.
        c.Run();
        c.state.clause.type = k.type;
        c.state.clause.size = k.size;
        c.frames.clear();
        c.Run();
        EXPECT_EQ(c.state.voicing.contour_table, k.contour) << k.type << " " << k.size;
    }
}

TEST(PhVoicing, PitchStaysInRangeWhateverTheCommands) {
    Clause c({{"_", 0, 0}, {"aa", FW_PRIMARY, 0}, {"n", 0, 30}, {"_", 0, 0}});
    // Written directly, since a length of 0 in the phone list means the inherent one. Run gives
    // this phone neither set-up nor frames, while the commands stay in the list.
    c.state.phones.duration[1] = 0;
    PhPitchCommand commands[] = {{0, 300, PITCH_GLIDE, 0},
                                 {0, 200, PITCH_IMPULSE, 0},
                                 {2, -500, PITCH_STEP, 0},
                                 {1, 600, PITCH_TARGET, 0},
                                 {1, 20000, PITCH_TARGET, 0}};
    for (int mode : {1, 3, 4, 6}) {
        // Each mode gets a fresh copy of the commands, whose amounts go as far as -500 and 20000.
        // The rest of the state carries over from the mode before.
        std::copy(std::begin(commands), std::end(commands), c.state.pitch_commands);
        c.state.pitch_command_count = 5;
        c.state.clause.pitch_mode = mode;
        c.frames.clear();
        c.Run();
        for (const Frame& frame : c.frames) {
            EXPECT_GE(frame[VTM_PERIOD], 78);
            EXPECT_LE(frame[VTM_PERIOD], 800);
        }
    }
}

TEST(PhVoicing, MaleDeclarativeFallsThroughTheClause) {
    Clause c({{"_", 0, 4},
              {"s", 0},
              {"aa", FW_PRIMARY},
              {"m", 0},
              {"aa", 0},
              {"n", 0},
              {"aa", FW_PRIMARY},
              {"_", 0, 10}});
    c.state.clause.size = 3;
    c.Run();
    std::vector<int> first = c.Slot(2, VTM_PERIOD);
    std::vector<int> last = c.Slot(6, VTM_PERIOD);
    EXPECT_LT(first[first.size() / 2], last[last.size() / 2])
        << "the pitch is lower (the period longer) at the end";
    // Turns the period back into a pitch: 333 gives 400000 / 333 = 1201. The bounds are 90 and 150
    // Hz, around the voice's average of 120.
    int pitch = 400000 / first[first.size() / 2];
    EXPECT_GT(pitch, 900);
    EXPECT_LT(pitch, 1500);
}

// A word-initial vowel marked for a glottal onset starts with a dip of pitch (a longer period) when a
// continuant or a vowel ends the word before; a stop before it is released into the vowel.
TEST(PhVoicing, AGlottalOnsetDipsThePitchAtTheStartOfAWordInitialVowel) {
    const uint32_t onset = FW_PRIMARY | FW_WORD_INITIAL | FW_GLOTTAL_ONSET;
    struct Case {
        const char* before;
        bool dip;
    } cases[] = {{"n", true}, {"s", true}, {"aa", true}, {"iy", true}, {"t", false}};
    for (const Case& k : cases) {
        // The two clauses compared differ in the onset flag alone, so a difference in the period
        // comes from it. The third frame of the vowel is read.
        auto first_period = [&](uint32_t vowel_word) {
            Clause c(
                {{"_", 0, 4}, {"aa", FW_PRIMARY}, {k.before, BK_WORD}, {"aa", vowel_word}, {"_", 0, 10}});
            c.state.clause.size = 3;
            c.Run();
            return c.Slot(3, VTM_PERIOD).at(2);
        };
        const int plain = first_period(FW_PRIMARY | FW_WORD_INITIAL);
        const int marked = first_period(onset);
        if (k.dip)
            EXPECT_GT(marked, plain + 10) << k.before;
        else
            EXPECT_EQ(marked, plain) << k.before;
    }
}

TEST(PhVoicing, DebugSwitchLogsEachPhoneWithItsDurationAndPitch) {
    Clause c({{"_", 0, 3}, {"aa", FW_PRIMARY, 20}, {"_", 0, 3}});
    TtsEngineState engine;
    engine.debug_word = 0x200A;  // log phones, to the console
    c.state.engine = &engine;
    testing::internal::CaptureStderr();
    c.Run();
    std::string log = testing::internal::GetCapturedStderr();
    // The log must begin with the first silence. Both durations fit 7.1 a frame: 3 frames give
    // 21.3, cut to 21, and 20 frames give 142.
    EXPECT_EQ(log.find("_ 21 "), 0u) << log;
    EXPECT_NE(log.find("\naa 142 "), std::string::npos) << log;
    engine.debug_word = 0;
    testing::internal::CaptureStderr();
    c.frames.clear();
    c.Run();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(PhVoiceData, TablesFollowTheirLayouts) {
    for (const PhVoiceSet& set : ph_voice_sets) {
        for (int row = 0; row < PH_TARGET_ROWS; ++row)
            for (int code = 0; code < PH_PHONES; ++code) {
                int16_t value = set.targets[row][code];
                // A value below -1 is no target but a negated index into segments, where a list
                // runs up to a -1: -25 stands for the list at segments[25]. Checking the index
                // before each read keeps the walk inside the table even when an end mark is
                // lacking.
                if (value < -1) {
                    ASSERT_LT(-value, set.segment_words);
                    int k = -value;
                    while (set.segments[k] != -1)
                        ASSERT_LT(++k, set.segment_words);
                }
            }
        for (int code = 1; code <= 23; ++code)
            for (int row = PH_ROW_F1; row <= PH_ROW_F3; ++row)
                EXPECT_LT(set.targets[row][code], -1) << "every vowel has a trajectory, phone " << code;
    }
    for (int code = 0; code < PH_PHONES; ++code)
        if (ph_amplitude_rows[code] > 0) {
            // A row number above 0 is an offset into the amplitude table, and 24 entries from
            // there on have to exist.
            EXPECT_LE(ph_amplitude_rows[code] + 24, ph_amplitude_table_size) << code;
        }
    for (const auto& table : ph_builtin_speakers)
        for (const auto& speaker : table)
            for (int number = 0; number < PH_VOICE_PARAMS; ++number) {
                EXPECT_GE(speaker[number], ph_param_min(number)) << number;
                EXPECT_LE(speaker[number], ph_param_max(number)) << number;
            }
}

}  // namespace
