// Test support: the recording register bus.
#include "tests/support/register_recorder.h"

#include <mutex>

#include "base/io.h"

namespace testsupport {

namespace {

// Collects register writes in one list shared by the whole process and guarded by recorded_mutex.
// Only one recorder should live at a time: building one empties the list and installs the sink,
// and destroying one removes the sink.
std::mutex recorded_mutex;
std::vector<SRegisterWrite> recorded;

void RecordWrite(int reg, const uint8_t* data, int count) {
    std::lock_guard<std::mutex> lock(recorded_mutex);
    recorded.push_back({reg, std::vector<uint8_t>(data, data + count)});
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const SRegisterWrite& write) {
    out << write.reg << ":";
    for (uint8_t byte : write.bytes)
        out << " " << int(byte);
    return out;
}

CRegisterRecorder::CRegisterRecorder() {
    Clear();
    CRegisterBus::InstallSink(RecordWrite);
}

CRegisterRecorder::~CRegisterRecorder() {
    CRegisterBus::InstallSink(nullptr);
}

std::vector<SRegisterWrite> CRegisterRecorder::Writes() const {
    std::lock_guard<std::mutex> lock(recorded_mutex);
    return recorded;
}

std::vector<SRegisterWrite> CRegisterRecorder::WritesTo(int reg) const {
    std::vector<SRegisterWrite> writes;
    // Writes() takes the mutex itself and returns a copy, so this method must not hold the lock
    // around the call.
    for (const SRegisterWrite& write : Writes())
        if (write.reg == reg) writes.push_back(write);
    return writes;
}

void CRegisterRecorder::Clear() {
    std::lock_guard<std::mutex> lock(recorded_mutex);
    recorded.clear();
}

}  // namespace testsupport
