// Words the dictionaries lack that are made of parts they hold: a suffix after a known root (the suffix
// table), or an English prefix before a known word.
#include <cstdio>
#include <string>

#include "speech/engine/ls_state.h"

namespace {

// The word after a prefix has this many letters at least ("dis" + "as" is no prefixed word).
constexpr size_t SHORTEST_ROOT = 3;

struct Prefix {
    const char* spelling;
    const char* sound;  // phoneme names and stress marks, as ls_say_names reads them
};

// Each prefix's most usual sound before a word of the main dictionary it is added to. Only the prefixes whose
// most usual sound is that of 60 % or more of those words are listed: others vary with the word ("re" r iy,
// r ih or r ax; "un" ax n or ah n; "de", "con", "trans"). Longer prefixes first, so that "inter" is tried
// before "in".
constexpr Prefix PREFIXES[] = {
    {"counter", "k ` aw n t rr"},
    {"electro", "ih l ` eh k t r ow"},
    {"cross", "k r ` ao s"},
    {"extra", "` eh k s t r ax"},
    {"hyper", "hx ` ay p rr"},
    {"inter", "` ih n t rr"},
    {"macro", "m ` ae k r ow"},
    {"micro", "m ` ay k r ow"},
    {"multi", "m ` ah l t iy"},
    {"photo", "f ` ow t ow"},
    {"super", "s ` uw p rr"},
    {"ultra", "` ah l t r ax"},
    {"under", "` ah n d rr"},
    {"back", "b ` ae k"},
    {"down", "d ` aw n"},
    {"fore", "f ` ao r"},
    {"mega", "m ` eh g ax"},
    {"mono", "m ` aa n ax"},
    {"over", "` ow v rr"},
    {"para", "p ` eh r ax"},
    {"post", "p ` ow s t"},
    {"semi", "s ` eh m iy"},
    {"tele", "t ` eh l ax"},
    {"with", "w ih th"},
    {"dis", "d ih s"},
    {"mid", "m ` ih d"},
    {"mis", "m ih s"},
    {"neo", "n ` iy ow"},
    {"non", "n ` aa n"},
    {"out", "` aw t"},
    {"in", "ih n"},
};

bool StartsWith(const std::string& word, const char* prefix) {
    size_t i = 0;
    for (; prefix[i]; ++i)
        if (i >= word.size() || ls_lower(static_cast<uint8_t>(word[i])) != prefix[i]) return false;
    return true;
}

// The part spoken from the dictionaries, a suffix stripped if need be; the lookup buffer is kept.
bool SpeakPart(LtsState* state, const std::string& part) {
    const std::string word = state->lookup;
    state->lookup = part;
    const bool found = ls_find_root(state) || ls_strip_suffix(state, false);
    state->lookup = word;
    return found;
}

// Whether SpeakPart would find the part: a trial that writes nothing and leaves the state as it was.
bool PartKnown(LtsState* state, const std::string& part) {
    const uint32_t pronounce_flags = state->pronounce_flags;
    const std::set<uint32_t> homographs_used = state->homographs_used;
    const uint32_t form_class = ls_current_form_class(state);
    const int last_phoneme = state->last_phoneme;
    state->trial = true;
    const bool known = SpeakPart(state, part);
    state->trial = false;
    state->pronounce_flags = pronounce_flags;
    state->homographs_used = homographs_used;
    ls_current_form_class(state) = form_class;
    state->last_phoneme = last_phoneme;
    return known;
}

bool StripPrefix(LtsState* state) {
    const std::string& word = state->lookup;
    for (const Prefix& prefix : PREFIXES) {
        const size_t length = std::char_traits<char>::length(prefix.spelling);
        if (word.size() < length + SHORTEST_ROOT || !StartsWith(word, prefix.spelling)) continue;
        const std::string root = word.substr(length);
        if (!PartKnown(state, root)) continue;
        if (ls_debug(state, LS_DEBUG_SUFFIX))
            tts_debug_printf(state->engine, "\nPREFIX(%s)", prefix.spelling);
        ls_say_names(state, prefix.sound);
        ls_emit_phoneme(state, SYM_MORPHEME);
        return SpeakPart(state, root);
    }
    return false;
}

}  // namespace

bool ls_speak_known_parts(LtsState* state) {
    return ls_strip_suffix(state, true) || StripPrefix(state);
}
