// Test support: a recording register bus. While a recorder lives, every write of the device's registers
// (CRegisterBus, base/io.h) is kept in order, from any thread.
//
//     testsupport::CRegisterRecorder registers;
//     bt_headset.SetAudioPath(0, 0, 0);
//     EXPECT_EQ(registers.Writes()[0], (testsupport::SRegisterWrite{134, {127, 159, 160, 213}}));
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

namespace testsupport {

struct SRegisterWrite {
    int reg = 0;
    std::vector<uint8_t> bytes;
    bool operator==(const SRegisterWrite&) const = default;
};
std::ostream& operator<<(std::ostream& out, const SRegisterWrite& write);

class CRegisterRecorder {
public:
    CRegisterRecorder();
    ~CRegisterRecorder();
    CRegisterRecorder(const CRegisterRecorder&) = delete;
    CRegisterRecorder& operator=(const CRegisterRecorder&) = delete;

    std::vector<SRegisterWrite> Writes() const;
    // The writes of one register, in order.
    std::vector<SRegisterWrite> WritesTo(int reg) const;
    void Clear();
};

}  // namespace testsupport
