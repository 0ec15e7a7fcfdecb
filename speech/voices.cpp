// The two voices of the speech front end (main and prompt): the in-text command that selects each, the
// voice table with its defaults, and the user-defined voice VAL read from "VoiceDef%d.txt".
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/txt.h"
#include "platform/files.h"
#include "platform/log.h"
#include "runtime/globals.h"
#include "screen/menu.h"
#include "screen/msgbox.h"
#include "screen/prompt.h"
#include "speech/private/speechtext.h"
#include "speech/speech.h"
#include "vocab/wpdbase.h"

// Keeps one command string per voice, index 0 for main and 1 for prompt, built from that voice's
// settings. ConfigureVoice is the centre: a standard voice is formatted from the tables, while the
// user-defined voice is read from its file by LoadUserVoice, after EditVoiceDefinition has asked
// for a new definition if one is pending. A typed definition passes ValidateVoiceDefinition before
// it is saved, and that check may rewrite it. The menu steers this through the three flags that
// follow.
char voice_command[2][VOICE_COMMAND_SIZE];
// Set when the user-defined voice is chosen in the menu, and kept after a new definition is saved
// so that ConfigureVoice reads the file again; a cancelled entry clears it.
int user_voice_pending = 0;
int voice_edit_allowed = 0;
int menu_voice_kind = 0;

namespace {

constexpr int MAX_VOICE_TEXT = VOICE_COMMAND_SIZE - 1;

// The numbers are indexes from 0 to 9 into the three value tables, not the values themselves.
// Speed 2, for example, means a rate of 175.
struct SVoice {
    char letter;
    int speed, pitch, range, range_language_1;
};
// The voice setting is the index into this table, so the order of the entries must not change.
const SVoice voices[NUM_VOICES] = {
    {'p', 2, 2, 4, 3}, {'h', 2, 1, 3, 3}, {'f', 2, 3, 4, 4}, {'d', 2, 2, 5, 5}, {'b', 2, 5, 5, 5},
    {'u', 3, 6, 5, 5}, {'w', 2, 5, 6, 6}, {'r', 2, 1, 3, 3}, {'k', 2, 8, 8, 8}, {'v', 2, 2, 4, 4},
};
const int speech_rates[10] = {125, 150, 175, 200, 225, 250, 275, 300, 350, 375};
const int average_pitches[10] = {60, 90, 120, 150, 180, 210, 240, 270, 300, 330};
const int pitch_ranges[10] = {0, 20, 40, 70, 100, 130, 160, 190, 220, 250};

// A setting outside 0 to 9 is pulled to the nearest end, so it cannot index past the ten-entry
// tables.
int Index(int value) {
    return std::clamp(value, 0, 9);
}

struct SVoiceSettings {
    CIntSetting* voice;
    CIntSetting* speed;
    CIntSetting* pitch;
    CIntSetting* range;
};
// 0 is the main voice and any other number the prompt voice. The pointers lead into status, so
// setting a value through them changes the real setting.
SVoiceSettings SettingsOf(int iVoice) {
    if (iVoice == 0)
        return {&status.DecMainVoice, &status.DecMainSpeed, &status.DecMainPitch, &status.DecMainRange};
    return {&status.DecPromptVoice, &status.DecPromptSpeed, &status.DecPromptPitch, &status.DecPromptRange};
}

std::string VoiceFileName() {
    char name[32];
    std::snprintf(name, sizeof name, "VoiceDef%d.txt", int(global_settings.Area));
    return name;
}

// The file's text, at most MAX_VOICE_TEXT bytes; false when it cannot be read.
bool ReadVoiceFile(std::string* text) {
    plat::FileHandle file =
        plat::OpenFile(VoiceFileName(), plat::FILE_ACCESS_READ, plat::EFileCreation::OPEN_EXISTING);
    if (file == plat::INVALID_FILE) return false;
    // A longer file is cut at this size. The bytes carry no terminator, so the text is built from
    // the count read.
    char buffer[MAX_VOICE_TEXT];
    size_t read = 0;
    const bool ok = plat::ReadFile(file, buffer, sizeof buffer, read);
    plat::CloseFile(file);
    if (!ok) return false;
    text->assign(buffer, read);
    return true;
}

void BuildStandardCommand(int iVoice, char letter) {
    const SVoiceSettings s = SettingsOf(iVoice);
    // Letter p with speed 2, pitch 2 and range 4 gives "[:np :rate 175 :dv ap 120 pr 100]";
    // language 1 adds " g3 055" before the bracket.
    std::snprintf(voice_command[iVoice], VOICE_COMMAND_SIZE, "[:n%c :rate %d :dv ap %d pr %d%s]", letter,
                  speech_rates[Index(*s.speed)], average_pitches[Index(*s.pitch)],
                  pitch_ranges[Index(*s.range)], crnt_language == 1 ? " g3 055" : "");
}

// ":dv" without " ap " or " pr " after it gets the voice's pitch and range inserted after ":dv".
void InsertMissingPitch(std::string* text, int iVoice) {
    const size_t dv = text->find(":dv ");
    if (dv == std::string::npos) return;
    const SVoiceSettings s = SettingsOf(iVoice);
    std::string inserted;
    if (text->find(" ap ", dv) == std::string::npos)
        inserted += " ap " + std::to_string(average_pitches[Index(*s.pitch)]);
    if (text->find(" pr ", dv) == std::string::npos)
        inserted += " pr " + std::to_string(pitch_ranges[Index(*s.range)]);
    // Inserting right behind ":dv" leaves the old space to separate what follows: with pitch 2 and
    // range 4, "[:dv sx 1]" becomes "[:dv ap 120 pr 100 sx 1]".
    text->insert(dv + 3, inserted);
}

// The rate part of a saved definition: ":rate N" taken out of the text, else from the speed index.
std::string TakeRatePart(std::string* text, int iVoice) {
    const size_t rate = text->find(":rate ");
    if (rate == std::string::npos)
        return ":rate " + std::to_string(speech_rates[Index(*SettingsOf(iVoice).speed)]);
    size_t end = rate + 6;
    while (end < text->size() && text->at(end) >= '0' && text->at(end) <= '9')
        ++end;
    std::string part = text->substr(rate, end - rate);
    // "[:rate 200 :dv ap 90 save ]" returns ":rate 200" and leaves "[ :dv ap 90 save ]".
    text->erase(rate, end - rate);
    return part;
}

void LoadUserVoice(int iVoice) {
    std::string text;
    if (!ReadVoiceFile(&text)) {
        ZLOG_WARN(plat::ELogChannel::SPEECH, "the user voice file %s cannot be read",
                  VoiceFileName().c_str());
        // Without a readable file, a command already in the slot stays in use.
        if (!voice_command[iVoice][0]) BuildStandardCommand(iVoice, 'v');
        return;
    }
    // Drops anything behind the last bracket, such as a line end; a text without one becomes
    // empty.
    const size_t last = text.rfind(']');
    text.resize(last == std::string::npos ? 0 : last + 1);
    InsertMissingPitch(&text, iVoice);
    text.resize(std::min<size_t>(text.size(), MAX_VOICE_TEXT));
    const size_t save = text.rfind("save ]");
    // A definition that does not end in exactly "save ]" is used as the voice command itself.
    if (save == std::string::npos || save + 6 != text.size()) {
        std::snprintf(voice_command[iVoice], VOICE_COMMAND_SIZE, "%s", text.c_str());
        return;
    }
    const std::string rate = TakeRatePart(&text, iVoice);
    // A return of 0 means the definition was accepted. The command then just selects the saved
    // voice with ":nv" and adds the rate taken out before.
    if (SpeakVoiceDefinition(text.c_str()) == 0) {
        std::snprintf(voice_command[iVoice], VOICE_COMMAND_SIZE, "[:nv %s]", rate.c_str());
        return;
    }
    SettingsOf(iVoice).voice->SetClamped(0);
    BuildStandardCommand(iVoice, 'v');
}

// One token check of ValidateVoiceDefinition: the text at p starts with the word.
bool StartsWith(const std::string& text, size_t p, const char* word) {
    // The position must not lie beyond the end of the text, because compare throws then.
    return text.compare(p, std::strlen(word), word) == 0;
}

// Walks backwards expecting "]" first and then the two kinds in turn, so "[a][b]" passes while
// "[[a]]" and an unclosed "[a" fail. Text without brackets passes too.
bool bBracketsAlternate(const std::string& text) {
    bool want_close = true;
    for (size_t i = text.size(); i-- > 0;) {
        if (text[i] != '[' && text[i] != ']') continue;
        if ((text[i] == ']') != want_close) return false;
        want_close = !want_close;
    }
    return want_close;
}

size_t SkipSpaces(const std::string& text, size_t p) {
    while (p < text.size() && text[p] == ' ')
        ++p;
    return p;
}

// After a voice selection comes ":" or "]".
bool bVoiceEndOk(const std::string& text, size_t p) {
    p = SkipSpaces(text, p);
    return p < text.size() && (text[p] == ':' || text[p] == ']');
}

// ":rate " at p (":ra " already spelled out): a rate of 75..600 and a space, or nothing before "]" or ":"
// (then the edited voice's rate goes in). Returns the position after the command, npos when invalid.
size_t CheckRate(std::string* text, size_t p, int bPrompt) {
    size_t q = p + 6;
    size_t digits = q;
    while (digits < text->size() && (*text)[digits] >= '0' && (*text)[digits] <= '9')
        ++digits;
    const size_t count = digits - q;
    if (count == 0) {
        q = SkipSpaces(*text, q);
        if (q >= text->size() || ((*text)[q] != ']' && (*text)[q] != ':')) return std::string::npos;
        const std::string rate =
            std::to_string(speech_rates[Index(*SettingsOf(bPrompt ? 1 : 0).speed)]) + " ";
        // Checked before inserting, so filling in the rate cannot push the text past the command
        // size.
        if (text->size() + rate.size() > size_t(MAX_VOICE_TEXT)) return std::string::npos;
        // With speed 2, "[:rate ]" becomes "[:rate 175 ]", and the check continues after the
        // inserted space.
        text->insert(p + 6, rate);
        return p + 6 + rate.size();
    }
    const int rate = std::atoi(text->c_str() + q);
    // The number needs a space behind it even before a bracket: "[:rate 200 ]" passes, "[:rate
    // 200]" does not.
    if (count > 3 || count < 2 || rate < 75 || rate > 600 || digits >= text->size() || (*text)[digits] != ' ')
        return std::string::npos;
    return digits + 1;
}

// ":dv " at p: two-letter parameters with their values, optionally ending in "save ]" (cut after it).
size_t CheckDesignVoice(std::string* text, size_t p) {
    static const char* const PARAMETERS[] = {"ap", "as", "b4", "b5", "bf", "br", "f4", "f5", "g1", "g2",
                                             "g3", "g4", "g5", "gf", "gh", "gn", "gv", "hr", "hs", "la",
                                             "lx", "nf", "pr", "qu", "ri", "sm", "sr", "sx"};
    size_t q = p + 4;
    for (;;) {
        q = SkipSpaces(*text, q);
        if (q >= text->size() || (*text)[q] == ']' || (*text)[q] == ':') return q;
        if (StartsWith(*text, q, "save ]")) {
            text->resize(q + 6);
            // This is the position of the closing bracket, which is now the last character, so the
            // caller finds no further command.
            return q + 5;
        }
        const std::string name = text->substr(q, 2);
        if (std::find_if(std::begin(PARAMETERS), std::end(PARAMETERS),
                         [&](const char* n) { return name == n; }) == std::end(PARAMETERS))
            return std::string::npos;
        q += 2;
        if (q >= text->size() || (*text)[q] != ' ') return std::string::npos;
        q = SkipSpaces(*text, q);
        const size_t value = q;
        while (q < text->size() && (*text)[q] >= '0' && (*text)[q] <= '9')
            ++q;
        // A parameter must have a value made of digits, so a sign or a missing number rejects the
        // whole definition.
        if (q == value) return std::string::npos;
        // This one is a switch and takes a single 0 or 1; for the others the size of the number is
        // not checked.
        if (name == "sx" && (q - value != 1 || ((*text)[value] != '0' && (*text)[value] != '1')))
            return std::string::npos;
    }
}

// The command starting with ":" at p; the position after it, npos when it is not one of the accepted ones.
size_t CheckCommand(std::string* text, size_t p, int bPrompt) {
    static const char* const NAMES[] = {":name PAUL ",  ":name HARRY ", ":name DENNIS ",
                                        ":name FRANK ", ":name BETTY ", ":name URSULA ",
                                        ":name WENDY ", ":name RITA ",  ":name KIT "};
    for (const char* name : NAMES)
        if (StartsWith(*text, p, name))
            return bVoiceEndOk(*text, p + std::strlen(name)) ? p + std::strlen(name) : std::string::npos;
    // The letter v is not in the list, so a definition cannot select the user-defined voice
    // itself.
    if (StartsWith(*text, p, ":n") && p + 3 < text->size() && std::strchr("phdfbuwrk", (*text)[p + 2]) &&
        (*text)[p + 3] == ' ')
        return bVoiceEndOk(*text, p + 4) ? p + 4 : std::string::npos;
    if (StartsWith(*text, p, ":dv ")) return CheckDesignVoice(text, p);
    // Spelled out first because CheckRate counts on the six characters of ":rate ". This makes the
    // text two characters longer.
    if (StartsWith(*text, p, ":ra ")) text->replace(p, 4, ":rate ");
    if (StartsWith(*text, p, ":rate ")) return CheckRate(text, p, bPrompt);
    return std::string::npos;
}

}  // namespace

int GetSpeechRateValue(int index) {
    return speech_rates[Index(index)];
}
int GetAveragePitchValue(int index) {
    return average_pitches[Index(index)];
}
int GetPitchRangeValue(int index) {
    return pitch_ranges[Index(index)];
}

void ConfigureVoice(int iVoice, int bStartup) {
    // Another synthesizer leaves the command strings untouched; a negative value is let through
    // and handled like the built-in one.
    if (synth_in_use != SYNTH_BUILT_IN && synth_in_use >= 0) return;
    const int voice = Index(*SettingsOf(iVoice).voice);
    if (voice != USER_VOICE) {
        BuildStandardCommand(iVoice, voices[voice].letter);
        return;
    }
    if (voice_edit_allowed && user_voice_pending) {
        // 1 means a new definition was saved and must be loaded below. 0 means that nothing new
        // was entered or saved, and a command already in the slot is kept unless this is start-up.
        user_voice_pending = EditVoiceDefinition(iVoice);
        // Entering the definition used the prompt line, so the menu's own prompt is shown again.
        ShowPromptById(TXT_SPEECH_MENU, TXT_CHOOSE_VOICE_THEN_MODIFY);
        if (in_menu) RedrawMenu(1);
    }
    // The file is read at start-up and after a new definition; otherwise the slot keeps its command.
    if (!user_voice_pending && !bStartup && voice_command[iVoice][0]) return;
    user_voice_pending = 0;
    LoadUserVoice(iVoice);
}

void ApplyVoiceSettings() {
    ConfigureVoice(0, 0);
    ConfigureVoice(1, 0);
}

void SetMainVoiceDefaults(int voice) {
    voice = Index(voice);
    status.DecMainVoice.SetClamped(voice);
    status.DecMainSpeed.SetClamped(voices[voice].speed);
    status.DecMainPitch.SetClamped(voices[voice].pitch);
    // The language changes the default range alone; speed and pitch are the same for both cases.
    status.DecMainRange.SetClamped(crnt_language == 1 ? voices[voice].range_language_1 : voices[voice].range);
}

void SetPromptVoiceDefaults(int voice) {
    voice = Index(voice);
    status.DecPromptVoice.SetClamped(voice);
    status.DecPromptSpeed.SetClamped(voices[voice].speed);
    status.DecPromptPitch.SetClamped(voices[voice].pitch);
    status.DecPromptRange.SetClamped(crnt_language == 1 ? voices[voice].range_language_1
                                                        : voices[voice].range);
}

// Returns 1 and writes the completed text back, so the caller's buffer must hold
// VOICE_COMMAND_SIZE bytes. The checks edit a copy, and a rejected text stays as it was typed.
int ValidateVoiceDefinition(char* text, int bPrompt) {
    std::string edited(text);
    if (!bBracketsAlternate(edited)) return 0;
    for (size_t p = edited.find(':'); p != std::string::npos;) {
        const size_t next = CheckCommand(&edited, p, bPrompt);
        if (next == std::string::npos) return 0;
        // The search continues behind the accepted command, in the text as edited so far, so
        // inserted characters do not shift it.
        p = edited.find(':', next);
    }
    if (edited.size() > size_t(MAX_VOICE_TEXT)) return 0;
    std::memcpy(text, edited.c_str(), edited.size() + 1);
    return 1;
}

int EditVoiceDefinition(int bPrompt) {
    char text[VOICE_COMMAND_SIZE] = "";
    std::string start;
    // The current definition is offered as the starting text; without a readable file the entry
    // starts empty.
    if (ReadVoiceFile(&start)) std::snprintf(text, sizeof text, "%s", start.c_str());
    int length = 0;
    for (;;) {
        if (!PromptForText(MAX_VOICE_TEXT, text, &length, FN_PROMPT_OK,
                           "Enter a valid speech :dv command.") ||
            length == 0)
            return 0;
        text[length] = 0;
        // An invalid text stays in the buffer and is offered again for correction, until it passes
        // or the entry is cancelled or left empty.
        if (ValidateVoiceDefinition(text, bPrompt)) break;
        DeviceMessageBox(MSGBOX_OK, TXT[TXT_INVALID_VOICE_DEFINITION_COMMAND]);
    }
    const bool saved = plat::ReplaceFileAtomically(VoiceFileName(), [&](plat::FileHandle file) {
        size_t written = 0;
        // Measured anew, because the validation may have lengthened or cut the text since length
        // was set. A short write counts as a failure.
        return plat::WriteFile(file, text, std::strlen(text), written) && written == std::strlen(text);
    });
    if (!saved) {
        DeviceMessageBox(MSGBOX_OK, TXT[TXT_UNABLE_TO_SAVE_VOICE]);
        return 0;
    }
    return 1;
}
