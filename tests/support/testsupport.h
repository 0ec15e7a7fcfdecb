// Test support: what every test program of the project links (it provides main()).
//
// Every test runs in its own fresh, empty temporary data folder (also the working directory), which is
// removed afterwards; built-in content is copied in only on request (CopyBuiltInContent). Message boxes
// are answered from a script: ScriptAnswers({plat::IDYES}) queues answers, each box takes the next one,
// and a box with no scripted answer fails the test loudly (and gets its default answer). Answers left
// unused at the end of a test fail it too. UseTestClock() swaps the tick counters onto a clock advanced
// by hand. Outside programs are found and started on a scripted desktop. FailWritesAfterBytes /
// FailWritesAfterOperations make file writes fail (disk full) so every save path can be tested for failure.
// Everything is reset between tests. Runs headless (offscreen Qt).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/msgbox.h"

namespace testsupport {

// Host path of this test's data folder.
std::string GetDataFolder();

// Files in the data folder by DOS-style name (resolved as device code would). Both fail the test (and
// return false / "") when the file cannot be written or read.
bool WriteDataFile(std::string_view dos_name, std::string_view bytes);
std::string ReadDataFile(std::string_view dos_name);
bool DataFileExists(std::string_view dos_name);
// Writes a file of the data folder as WriteDataFile does; its host path.
std::string HostFile(const std::string& name, const std::string& bytes);

// Host files by path, past the device's file layer and its injected faults: the whole content (empty when
// the file cannot be read), and a write that replaces it.
std::string ReadHostBytes(const std::string& path);
void WriteHostBytes(const std::string& path, std::string_view bytes);
// The little-endian 32-bit number at a byte offset of a file's bytes.
uint32_t Read32(const std::string& bytes, size_t at);

// The frequencies of the tones played so far (beeps left out), in order.
std::vector<uint32_t> TonesHeard();

// Copies the built-in content ($ZEPH_SHARE) into this test's data folder.
void CopyBuiltInContent();

// Message boxes.
void ScriptAnswers(std::initializer_list<int> answers);
// For runs where boxes are a legitimate outcome of random input: a box with no scripted answer gets its
// default answer without failing the test (GetShownBoxes still lists it). Off again in the next test.
void AnswerUnscriptedBoxesByDefault(bool on);
// Every box shown (answered by script or not) in this test, oldest first.
std::vector<plat::SMessageBoxRequest> GetShownBoxes();
// Whether the text names the file (its name without folders, case ignored).
bool bNamesFile(const std::string& text, const std::string& file_path);

// The consistency reports ("assertion: ...") the device logs from any thread while this lives (it holds the
// log sink).
class CConsistencyReports {
public:
    CConsistencyReports();
    ~CConsistencyReports();
    CConsistencyReports(const CConsistencyReports&) = delete;
    CConsistencyReports& operator=(const CConsistencyReports&) = delete;
    // The reports logged since the last call.
    std::vector<std::string> Take();

private:
    struct SLog;
    std::shared_ptr<SLog> m_log;
};

// The test clock: starts at 0 ms when installed.
class CTestClock : public plat::IClock {
public:
    uint64_t GetNowMs() const override { return m_now_ms; }
    void AdvanceMs(uint64_t delta_ms) { m_now_ms += delta_ms; }
    void SetNowMs(uint64_t now_ms) { m_now_ms = now_ms; }

private:
    std::atomic<uint64_t> m_now_ms{0};
};
// Installs the test clock for the rest of this test and returns it.
CTestClock& UseTestClock();

// Outside programs: every program is installed (found as /usr/bin/NAME; a full path is found when it lies
// in /usr/bin or exists) and every start works and is
// recorded (the program and its arguments), until a test says otherwise. The check dialog and the Open
// dialogs get no answer hook (cancelled).
void UninstallPrograms();
// Only the named programs (file names, e.g. "xdg-open") are installed.
void InstallOnlyPrograms(const std::vector<std::string>& names);
void FailProgramStarts();
std::vector<std::vector<std::string>> GetStartedPrograms();

// Failing writes for the rest of this test (or until StopFailingWrites).
void FailWritesAfterBytes(int64_t bytes);
void FailWritesAfterOperations(int64_t operations);
void StopFailingWrites();

// Polls a state another thread sets, for up to ten seconds; false when it never came.
template <typename Predicate>
bool WaitUntil(Predicate done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

// Timer ticks for a wait that counts timer time (DelayMs) where no timer thread runs: while it lives, a
// thread of its own runs a tick (50 ms of timer time) every millisecond and, before each, calls onTick.
class CTimerTicker {
public:
    explicit CTimerTicker(std::function<void()> onTick = {});
    ~CTimerTicker();
    CTimerTicker(const CTimerTicker&) = delete;
    CTimerTicker& operator=(const CTimerTicker&) = delete;
    int Ticks() const { return m_ticks.load(); }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_ticks{0};
    std::thread m_thread;
};

// Runs action with timer time going by (a CTimerTicker); true when a progress pop-up stood meanwhile (looked
// at on the main thread, between the messages the wait pumps).
bool bProgressPopupStoodWhile(const std::function<void()>& action);

// The files one vocabulary save writes as a set.
inline const char* const VOCABULARY_SET_FILES[] = {"VOC\\ORVANDEL.1", "VOC\\SPELL.1",    "VOC\\PAGE.1",
                                                   "VOC\\ACT.1",      "VOC\\PRONDICT",   "VOC\\IR",
                                                   "VOC\\AREA.1",     "VOC\\SETTINGS.1", "VOC\\KEYS.1"};

}  // namespace testsupport
