// zeph-say: speaks text through the speech engine (in-text commands included).
//
//   zeph-say [-o FILE.wav] [--bench] [TEXT...]
//   zeph-say --phonemes [WORD...]
// Without TEXT it reads standard input, one utterance per line; control bytes (NUL included) count as blanks.
// -o writes the sound into FILE.wav as fast as the engine runs (a [:pause N] is N ms of silence in it, at
// most 60 s, and costs no waiting; sound past the 4 GiB a WAV file can hold is left out with a message);
// --bench prints how many seconds of audio the engine made per second of CPU time.
// The engine uses the main dictionary SPEECH_US.DIC of the working directory or of the build's
// share/zeph, and USER_US.DIC of the working directory when there is one. --phonemes speaks nothing: for
// each argument (or input line) it prints one line of the phoneme names that the letter-to-sound stage
// gives. A [:play] file that is not a regular wave file, or a log file of [:log] (log.txt of the working
// directory) that cannot be written, is told on standard error and the text goes on.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "speech/engine/cmd_wave.h"
#include "speech/engine/ls_runner.h"
#include "speech/engine/tts_engine.h"

namespace {

struct Options {
    std::string wav_path;
    bool bench = false;
    bool phonemes = false;
    std::vector<std::string> words;
};

void PrintUsage() {
    std::fprintf(stderr,
                 "usage: zeph-say [-o FILE.wav] [--bench] [TEXT...]\n       zeph-say --phonemes [WORD...]\n");
}

bool ParseOptions(int argc, char** argv, Options* options) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-o") == 0) {
            if (i + 1 == argc) return false;  // no file name
            options->wav_path = argv[++i];
        } else if (std::strcmp(argv[i], "--bench") == 0) {
            options->bench = true;
        } else if (std::strcmp(argv[i], "--phonemes") == 0) {
            options->phonemes = true;
        } else if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
            return false;
        } else {
            options->words.emplace_back(argv[i]);
        }
    }
    return true;
}

// Control bytes (a NUL among them) would end or steer the engine's text: each counts as a blank, as a tab
// does.
std::string WithControlBytesAsBlanks(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return text;
}

// One line of the stream without its newline (the last line may lack one); false at the end. Read through
// C's stdio: the C++ streams would set up their locales at every start.
bool ReadLine(std::FILE* stream, std::string* line) {
    line->clear();
    int c = 0;
    while ((c = std::getc(stream)) != EOF && c != '\n')
        line->push_back(static_cast<char>(c));
    return c == '\n' || !line->empty();
}

std::vector<std::string> Utterances(const Options& options) {
    std::vector<std::string> utterances;
    if (!options.words.empty()) {
        std::string text;
        for (const std::string& word : options.words)
            text += (text.empty() ? "" : " ") + word;
        utterances.push_back(WithControlBytesAsBlanks(text));
        return utterances;
    }
    for (std::string line; ReadLine(stdin, &line);)
        utterances.push_back(WithControlBytesAsBlanks(line));
    return utterances;
}

// The main dictionary of the working directory, else the one of the build's share/zeph.
std::filesystem::path MainDictionaryFile() {
    std::filesystem::path main_path = "SPEECH_US.DIC";
    if (!std::filesystem::exists(main_path))
        main_path =
            std::filesystem::canonical("/proc/self/exe").parent_path() / "../share/zeph/SPEECH_US.DIC";
    return main_path;
}

int PrintPhonemes(const Options& options) {
    const std::filesystem::path main_path = MainDictionaryFile();
    TtsDictionary main_dictionary, user_dictionary;
    if (ls_map_dictionary(&main_dictionary, main_path.string(), true, nullptr) != 0 ||
        ls_load_dictionary(&user_dictionary, "USER_US.DIC", false, nullptr) != 0) {
        std::fprintf(stderr, "zeph-say: cannot load the dictionary %s\n", main_path.c_str());
        return 1;
    }
    CLtsRunner runner(&main_dictionary, &user_dictionary);
    std::vector<std::string> lines = options.words;
    if (lines.empty()) lines = Utterances(options);
    for (const std::string& line : lines)
        std::printf("%s\n", CLtsRunner::PhonemeNames(runner.Run(line)).c_str());
    return 0;
}

void PrintOpenFailure(const Options& options) {
    std::fprintf(stderr, "zeph-say: the sound output could not be opened%s%s\n",
                 options.wav_path.empty() ? "" : ": ", options.wav_path.c_str());
}

// What an error of the text's own commands tells the user ("" for other notifications): a [:play] file that
// is not a regular wave file is refused, and a log file that cannot be opened is not written.
const char* CommandErrorText(uint32_t error_class, int64_t sub_code) {
    switch (error_class) {
        case CMD_WAVE_CANNOT_OPEN:
            if (sub_code == CMD_WAVE_SUB_MISSING) return "a [:play] file was not found";
            if (sub_code == CMD_WAVE_SUB_NAME_TOO_LONG) return "a [:play] file name is too long";
            return "a [:play] file could not be opened: only a regular wave file is played";
        case CMD_WAVE_NOT_WAVE:
            return "a [:play] file is not a wave file";
        case CMD_WAVE_REFUSED:
            return "a [:play] file is in a format the sound output cannot play";
        case CMD_WAVE_READ_ERROR:
            return "a [:play] file could not be read";
        case TTS_ERROR_LOG_FILE:
            return "the log file log.txt of [:log] could not be opened or written";
        default:
            return "";
    }
}

double CpuSeconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, &options)) {
        PrintUsage();
        return 2;
    }
    if (options.phonemes) return PrintPhonemes(options);
    if (!options.wav_path.empty()) {
        std::remove(options.wav_path.c_str());
        plat::SelectAudioBackend("wav:" + options.wav_path);
    } else if (options.bench) {
        plat::SelectAudioBackend("null:fast");
    }
    std::vector<std::string> utterances = Utterances(options);
    bool any_text = false;
    for (const std::string& text : utterances)
        any_text = any_text || text.find_first_not_of(" \t\r") != std::string::npos;
    if (!any_text) {
        std::fprintf(stderr, "zeph-say: nothing to say: the text is empty\n");
        return 1;
    }
    SetTtsDictionaryPaths(MainDictionaryFile().string(), "USER_US.DIC");
    std::atomic<bool> open_failed{false};
    auto on_notification = [&open_failed](uint32_t type, int64_t value, void*, uint32_t message_id) {
        if (message_id != TTS_MSG_ERROR) return;
        if (type == TTS_AUDIO_OPEN_ERROR) open_failed = true;
        const char* text = CommandErrorText(type, value);
        if (*text) std::fprintf(stderr, "zeph-say: %s\n", text);
    };
    // A file or a fast null device takes the sound at once, so the output's ring runs dry between pieces
    // of sound; kept open, the device is not closed and opened again each time.
    uint32_t flags = TTS_FLAG_REPORT_OPEN_ERRORS;
    if (!options.wav_path.empty() || options.bench) flags |= TTS_FLAG_KEEP_AUDIO_OPEN;
    TtsHandle* tts = nullptr;
    int result = StartTtsEngine(&tts, -1, flags, on_notification, nullptr);
    if (result != TTS_OK) {
        if (result == TTS_NO_WAVE_DEVICE)
            std::fprintf(stderr, "zeph-say: no sound device could be opened\n");
        else if (open_failed)
            PrintOpenFailure(options);
        else
            std::fprintf(stderr, "zeph-say: the speech engine did not start (code %d)\n", result);
        return 1;
    }
    double cpu_start = CpuSeconds();
    int64_t audio_bytes = 0;
    for (size_t i = 0; i < utterances.size(); ++i) {
        SpeakTtsText(tts, utterances[i].c_str(), TTS_SPEAK_FORCE_END);
        SyncTtsEngine(tts);
        int64_t position = 0;
        GetTtsPlayPosition(tts, &position);
        audio_bytes += position;
        if (i + 1 < utterances.size()) ResetTtsEngine(tts, false);  // the shutdown resets after the last
    }
    double cpu_seconds = CpuSeconds() - cpu_start;
    ShutDownTtsEngine(tts);
    if (open_failed) {
        PrintOpenFailure(options);
        return 1;
    }
    if (options.bench) {
        double audio_seconds = static_cast<double>(audio_bytes) / 22050.0;
        std::printf("%.2f s of audio in %.3f s of CPU: %.1f audio seconds per CPU second\n", audio_seconds,
                    cpu_seconds, cpu_seconds > 0 ? audio_seconds / cpu_seconds : 0.0);
    }
    return 0;
}
