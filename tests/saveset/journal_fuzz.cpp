// Fuzz entry point for the save journal ("VOC\SAVESET.JNL") and the intent list ("VOC\SAVESET.NEW") that a
// start finds after an interrupted save: the first byte chooses which of them the rest is (bit 0: the
// journal, bit 1: the intent list too). With any journal, the recovery keeps every file of a set, each old
// or new, leaves no journal behind when it says it is done, and a second recovery has nothing to do.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/files.h"
#include "platform/paths.h"
#include "vocab/saveset.h"

namespace {

constexpr const char* TARGETS[] = {"VOC\\ORVANDEL.1", "VOC\\KEYS.1", "VOC\\SETTINGS.1"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    plat::CreateFolder("VOC");
    for (const char* target : TARGETS) {
        if (!plat::SaveFileAtomically(target, "old") ||
            !plat::SaveFileAtomically(SaveSetTempName(target), "new"))
            return 0;
    }
    const std::string journal(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) plat::SaveFileAtomically("VOC\\SAVESET.JNL", journal);
    if (data[0] & 2 || !(data[0] & 1)) plat::SaveFileAtomically("VOC\\SAVESET.NEW", journal);

    const bool done = RecoverInterruptedSave();
    if (done && (plat::FileExists("VOC\\SAVESET.JNL") || plat::FileExists("VOC\\SAVESET.NEW")))
        __builtin_trap();
    for (const char* target : TARGETS) {
        std::string bytes;
        if (!plat::ReadWholeFile(target, bytes) || (bytes != "old" && bytes != "new")) __builtin_trap();
    }
    if (done && !RecoverInterruptedSave()) __builtin_trap();
    for (const char* target : TARGETS)
        plat::DeleteFile(SaveSetTempName(target));
    return 0;
}
