// Fuzz entry point for the list readers of vocabulary masking. The first byte chooses: even, the bytes are
// a word-list file (read by the import and by a load into the masking lists); odd, they are the chunks of
// a stored sequence list (as a memory image may bring them: truncated references, numbers out of range),
// loaded into the masking lists and applied to the database. Nothing may crash; an import keeps at most
// MAX_LIST_WORDS words of at most MASK_TEXT_MAX characters, one a line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/buffer.h"
#include "pctools/SeqList.h"
#include "pctools/VocList.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "vocab/dbase.h"
#include "vocab/tutor.h"

namespace {

void CheckImportedList(const std::string& name) {
    std::string bytes;
    if (!plat::ReadWholeFile(WordListPath(name), bytes)) __builtin_trap();
    const std::vector<std::string> lines = SplitTextLines(bytes, bytes.size() + 1);
    if (lines.size() > size_t(MAX_LIST_WORDS)) __builtin_trap();
    for (const std::string& line : lines)
        if (line.empty() || line.size() > size_t(MASK_TEXT_MAX)) __builtin_trap();
}

void FuzzWordList(const std::string& bytes) {
    plat::CreateFolder("WordLists");
    if (!plat::SaveFileAtomically("fuzzlist.txt", bytes)) __builtin_trap();
    if (!ImportWordListFile(plat::ResolvePathOrEmpty("fuzzlist.txt"), "Fuzz").bSaved) __builtin_trap();
    CheckImportedList("Fuzz");
    if (!plat::SaveFileAtomically(WordListPath("Raw"), bytes)) __builtin_trap();
    LoadWordListIntoMask("Raw", 0, MASK_ORDER_WORDS);
}

void FuzzSequenceList(const std::string& bytes) {
    if (OrvAreaStart == nullptr) InitDbImages(1);
    if (ITAreaStart == nullptr) ResetItArea(1);
    ClearArea(ORV_AREA);
    const char chunks = bytes.empty() ? 0 : bytes[0];
    const std::string header_key{char(SEQ_LIST_HEADER), 0};
    StoreDbRecord(ORV_AREA, header_key.data(), 2, &chunks, 1, nullptr, "Fuzz", 0, DB_NO_COLOR, nullptr,
                  nullptr, 0);
    const std::string body = bytes.size() > 1 ? bytes.substr(1, DB_MAX_MESSAGE - 1) : std::string();
    for (int c = 0; c < 2 && !body.empty(); ++c) {
        const std::string key{char(SEQ_LIST_CHUNK), 0, char(c)};
        StoreDbRecord(ORV_AREA, key.data(), 3, body.data(), int(body.size()), nullptr, nullptr, 0,
                      DB_NO_COLOR, nullptr, nullptr, 0);
    }
    LoadSequenceListIntoMask("Fuzz", 0, MASK_ORDER_WORDS);
    std::string problem;
    ApplySequenceList("fuzz", &problem);
    ClearArea(ORV_AREA);
    *GetAreaDirtyFlag(ORV_AREA) = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InitBufferPools();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (size == 0 || data[0] % 2 == 0)
        FuzzWordList(bytes.empty() ? bytes : bytes.substr(1));
    else
        FuzzSequenceList(bytes.substr(1));
    return 0;
}
