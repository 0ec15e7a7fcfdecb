// The test main and the per-test environment: fresh data folder, scripted message boxes, test clock and
// failing writes, all reset around every test.
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <utility>

#include "app/function_registry.h"
#include "app/main.h"
#include "base/lebytes.h"
#include "base/timers.h"
#include "platform/app.h"
#include "platform/beep.h"
#include "platform/datafolder.h"
#include "platform/filedialog.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/pcdialogs.h"
#include "platform/process.h"
#include "platform/text.h"
#include "screen/progress.h"
#include "tests/support/device_state.h"

namespace testsupport {
namespace {

namespace fs = std::filesystem;

// Runs the test program and gives each test a clean start: a listener makes a temporary data
// folder before the test, puts hooks, clock, write faults and logs back to their defaults, and
// removes the folder afterwards. Message boxes, program look-ups and program starts reach this
// code through plat hooks and are served from two file-wide records, the answer script and the
// desktop. The helper functions fill these records before the tested code runs and read them back
// after it, so what they set lasts for one test.
struct SScript {
    std::mutex mutex;
    std::deque<int> answers;
    std::vector<plat::SMessageBoxRequest> shown;
    bool default_answers = false;
};

SScript& GetScript() {
    static SScript script;
    return script;
}

CTestClock test_clock;

// The outside programs of the test desktop.
struct SDesktop {
    bool programs_installed = true;
    std::vector<std::string> only_programs;  // when not empty: the only programs installed
    bool starts_fail = false;
    std::vector<std::vector<std::string>> started;
};

SDesktop desktop;

void ResetDesktop() {
    desktop = SDesktop();
    plat::SetFindProgramHook([](const std::string& name) {
        if (!desktop.programs_installed) return std::string();
        if (!desktop.only_programs.empty()) {
            // Only the last path part is compared, so "lp" and "/usr/bin/lp" both look for "lp".
            // Without a slash find_last_of gives npos, and npos + 1 is 0, which keeps the whole
            // name.
            const std::string file = name.substr(name.find_last_of('/') + 1);
            if (std::find(desktop.only_programs.begin(), desktop.only_programs.end(), file) ==
                desktop.only_programs.end())
                return std::string();
        }
        // A bare name such as "lp" becomes "/usr/bin/lp" whether or not the host has it, and a
        // path already under /usr/bin/ is accepted the same way; another absolute path must exist
        // on the host. The name must not be empty, as front() needs a character.
        if (name.front() != '/') return "/usr/bin/" + name;
        return name.rfind("/usr/bin/", 0) == 0 || fs::exists(name) ? name : std::string();
    });
    plat::SetStartProgramHook([](const std::vector<std::string>& arguments) {
        // Recorded before the result is given, so GetStartedPrograms also lists starts that were
        // made to fail.
        desktop.started.push_back(arguments);
        return !desktop.starts_fail;
    });
    plat::SetCheckDialogHook({});
    plat::SetOpenFilesHook({});
}

int AnswerBoxFromScript(const plat::SMessageBoxRequest& request) {
    SScript& script = GetScript();
    std::lock_guard lock(script.mutex);
    script.shown.push_back(request);
    if (script.answers.empty()) {
        if (script.default_answers) return plat::GetDefaultAnswer(request.flags);
        ADD_FAILURE() << "A message box was shown with no scripted answer: title \""
                      << plat::Cp1252ToUtf8(request.title) << "\", text \""
                      << plat::Cp1252ToUtf8(request.text) << "\"";
        // The box still gets an answer after the failure is noted, so the test runs on instead of
        // waiting for a user.
        return plat::GetDefaultAnswer(request.flags);
    }
    const int answer = script.answers.front();
    script.answers.pop_front();
    return answer;
}

std::string MakeTemporaryFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zeph-test-XXXXXX";
    return mkdtemp(pattern.data()) ? pattern : "";
}

// Sets up and tears down every test's environment.
class CTestEnvironment : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        m_folder = MakeTemporaryFolder();
        if (m_folder.empty() || !plat::SetDataFolder(m_folder)) {
            ADD_FAILURE() << "cannot make a temporary data folder";
        }
        ResetServices();
    }

    void OnTestEnd(const testing::TestInfo&) override {
        // Listeners end in reverse order, so this still counts towards the test that just ran.
        SScript& script = GetScript();
        {
            std::lock_guard lock(script.mutex);
            if (!script.answers.empty()) {
                ADD_FAILURE() << script.answers.size() << " scripted message box answer(s) were not used";
            }
        }
        ResetServices();
        std::error_code error;
        // The working directory may lie inside the folder about to be removed, so the process
        // steps out of it first.
        fs::current_path(fs::temp_directory_path(error), error);
        if (!m_folder.empty()) RemoveFolder(m_folder);
    }

    // Called on both sides of a test. It also takes the test clock out, so a test that wants it
    // must call UseTestClock itself.
    void ResetServices() {
        SScript& script = GetScript();
        {
            std::lock_guard lock(script.mutex);
            script.answers.clear();
            script.shown.clear();
            script.default_answers = false;
        }
        plat::SetMessageBoxHook(AnswerBoxFromScript);
        ResetDesktop();
        plat::ClearFileFaults();
        plat::SetClock(nullptr);
        test_clock.SetNowMs(0);
        plat::ClearSoundLog();
        plat::SetLogSink({});
    }

    // Folders a test made read-only are made writable first, so that nothing is left behind.
    static void RemoveFolder(const std::string& folder) {
        std::error_code error;
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, error);
        // A directory gets its permissions back before increment steps into it; the other way
        // round, the walk could not enter a locked one.
        for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::end(it);
             it.increment(error)) {
            if (it->is_directory(error))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
        }
        fs::remove_all(folder, error);
    }

    std::string m_folder;
};

bool ResolveOrFail(std::string_view dos_name, std::string& host_path) {
    if (plat::ResolvePath(dos_name, host_path)) return true;
    ADD_FAILURE() << "cannot resolve " << dos_name << ": " << plat::GetLastFileError();
    return false;
}

}  // namespace

std::string GetDataFolder() {
    return plat::GetDataFolder();
}

// The helpers use the host's files directly, so injected write faults never hit the test's own set-up.
bool WriteDataFile(std::string_view dos_name, std::string_view bytes) {
    std::string host_path;
    if (!ResolveOrFail(dos_name, host_path)) return false;
    std::error_code error;
    fs::create_directories(fs::path(host_path).parent_path(), error);
    std::ofstream file(host_path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (file.good()) return true;
    ADD_FAILURE() << "cannot write " << dos_name;
    return false;
}

std::string ReadDataFile(std::string_view dos_name) {
    std::string host_path;
    if (!ResolveOrFail(dos_name, host_path)) return "";
    std::ifstream file(host_path, std::ios::binary);
    if (!file) {
        ADD_FAILURE() << "cannot read " << dos_name;
        return "";
    }
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Unlike ReadDataFile this fails no test: a file that cannot be opened gives an empty string, just
// as an empty file does.
std::string ReadHostBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void WriteHostBytes(const std::string& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), std::streamsize(bytes.size()));
}

// No bounds are checked here: the four bytes from at onwards must lie inside bytes.
uint32_t Read32(const std::string& bytes, size_t at) {
    return GetLe32(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
}

std::vector<uint32_t> TonesHeard() {
    std::vector<uint32_t> tones;
    for (const plat::SSoundRecord& sound : plat::GetSoundLog())
        if (!sound.is_beep) tones.push_back(sound.frequency_hz);
    return tones;
}

bool DataFileExists(std::string_view dos_name) {
    return plat::FileExists(dos_name);
}

std::string HostFile(const std::string& name, const std::string& bytes) {
    EXPECT_TRUE(WriteDataFile(name, bytes));
    return plat::ResolvePathOrEmpty(name);
}

void CopyBuiltInContent() {
    if (plat::CopyMissingFiles(plat::GetBuiltInContentFolder(), plat::GetDataFolder()) < 0) {
        ADD_FAILURE() << "no built-in content at " << plat::GetBuiltInContentFolder();
    }
}

void ScriptAnswers(std::initializer_list<int> answers) {
    SScript& script = GetScript();
    std::lock_guard lock(script.mutex);
    // Adds to what is still queued: {1, 2} followed by {3} answers 1, 2, 3. An answer left over
    // fails the test at its end.
    script.answers.insert(script.answers.end(), answers.begin(), answers.end());
}

void AnswerUnscriptedBoxesByDefault(bool on) {
    SScript& script = GetScript();
    std::lock_guard lock(script.mutex);
    script.default_answers = on;
}

std::vector<plat::SMessageBoxRequest> GetShownBoxes() {
    SScript& script = GetScript();
    std::lock_guard lock(script.mutex);
    return script.shown;
}

CTestClock& UseTestClock() {
    test_clock.SetNowMs(0);
    plat::SetClock(&test_clock);
    return test_clock;
}

// The thread starts while the object is still being constructed and uses m_stop and m_ticks at
// once, so the class must declare both before m_thread. Each round runs onTick, if there is one,
// then TimerTick, then sleeps a millisecond.
CTimerTicker::CTimerTicker(std::function<void()> onTick)
    : m_thread([this, onTick = std::move(onTick)] {
          while (!m_stop.load()) {
              if (onTick) onTick();
              TimerTick();
              ++m_ticks;
              std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
      }) {}

CTimerTicker::~CTimerTicker() {
    m_stop = true;
    // Waits for the round in progress to finish; after this no tick runs, and whatever onTick
    // refers to may go away.
    m_thread.join();
}

bool bProgressPopupStoodWhile(const std::function<void()>& action) {
    // Static, because a look queued to the main thread may run only after this function has
    // returned.
    static std::atomic<bool> stood{false};
    static std::atomic<int> looked{0};
    stood = false;
    looked = 0;
    {
        // Time goes on only once the main thread has looked (or has not pumped for a second, as before the
        // wait starts): a pop-up that stands for a wait is seen however the two threads are scheduled.
        CTimerTicker ticker([] {
            // Each round queues one look and holds back TimerTick until looked moves on from
            // before, say from 4 to 5, or 1000 sleeps of a millisecond have passed. During the
            // action stood only goes from false to true, so one sighting is enough.
            const int before = looked.load();
            plat::QueueToMainThread([] {
                stood = stood || progress_popup_active;
                ++looked;
            });
            for (int waited_ms = 0; looked.load() == before && waited_ms < 1000; ++waited_ms)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        action();
    }
    return stood.load();
}

void UninstallPrograms() {
    desktop.programs_installed = false;
}

// An empty list means no limit, not that nothing is installed; UninstallPrograms does that.
void InstallOnlyPrograms(const std::vector<std::string>& names) {
    desktop.only_programs = names;
}

void FailProgramStarts() {
    desktop.starts_fail = true;
}

std::vector<std::vector<std::string>> GetStartedPrograms() {
    return desktop.started;
}

void FailWritesAfterBytes(int64_t bytes) {
    plat::SetFileFaults({bytes, -1});
}

void FailWritesAfterOperations(int64_t operations) {
    plat::SetFileFaults({-1, operations});
}

void StopFailingWrites() {
    plat::ClearFileFaults();
}

// Looks for the last path part, ignoring case: "Cannot open NOTES.TXT" names "/tmp/notes.txt". A
// path ending in a slash has an empty last part, which is found in any text.
bool bNamesFile(const std::string& text, const std::string& file_path) {
    const auto lower = [](std::string value) {
        for (char& c : value)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return value;
    };
    return lower(text).find(lower(fs::path(file_path).filename().string())) != std::string::npos;
}

struct CConsistencyReports::SLog {
    std::mutex mutex;
    std::vector<std::string> reports;
};

// The sink shares ownership of the log, so a message being logged on another thread while this
// object goes away still has a live SLog to write to. Only texts that begin with "assertion:" are
// kept.
CConsistencyReports::CConsistencyReports() : m_log(std::make_shared<SLog>()) {
    plat::SetLogSink([log = m_log](plat::ELogLevel, plat::ELogChannel, std::string_view text) {
        if (text.rfind("assertion:", 0) != 0) return;
        std::lock_guard lock(log->mutex);
        log->reports.emplace_back(text);
    });
}

CConsistencyReports::~CConsistencyReports() {
    plat::SetLogSink({});
}

std::vector<std::string> CConsistencyReports::Take() {
    std::lock_guard lock(m_log->mutex);
    // Returns and empties the log in one locked step, so a report is handed out once and none is
    // lost in between.
    return std::exchange(m_log->reports, {});
}

}  // namespace testsupport

int main(int argc, char** argv) {
    // The last argument 0 leaves a value already in the environment alone, so a run can choose
    // another platform or audio output.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("ZEPH_AUDIO", "null", 0);
    testing::InitGoogleTest(&argc, argv);
    RegisterAllFunctions();
    InstallUpcalls();
    plat::CPlatformApp app(argc, argv);
    // The listener list takes ownership. Start events pass through it in order and end events in
    // reverse, so CDeviceStateReset starts after the data folder is made and ends before it is
    // removed.
    testing::UnitTest::GetInstance()->listeners().Append(new testsupport::CTestEnvironment);
    testing::UnitTest::GetInstance()->listeners().Append(new testsupport::CDeviceStateReset);
    const int result = RUN_ALL_TESTS();
    plat::StopSound();
    return result;
}
