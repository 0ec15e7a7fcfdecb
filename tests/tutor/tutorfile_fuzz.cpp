// Fuzz entry point for the readers of the icon tutor file and the search database file: the first byte
// picks the reader (bit 0: the search database), the rest is the file. Any bytes either are refused or
// load into an area whose every word can be found again and whose file comes back byte for byte; every
// sequence of a loaded search database is described for the document window (whatever its bytes say).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/buffer.h"
#include "pctools/wwisearch.h"
#include "vocab/dbase.h"
#include "vocab/private/tutor_area.h"
#include "vocab/tutor.h"

namespace {

void DescribeEverySequence(const char* word) {
    search_db_in_area = 1;
    for (const std::string& sequence : FindWordSequences(word)) {
        SSequenceDescription description;
        DescribeSequence(sequence, word, SLookupOptions{}, &description);
        DescribeSequence(sequence, word, SLookupOptions{false, false, false, false, false}, &description);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    if (ITAreaStart == nullptr) ResetItArea(1);
    ResetItArea(0);
    const int bSearchDb = data[0] & 1;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string message;
    if (LoadTutorFileBytes(bytes, bSearchDb, &message) == 1) {
        if (MakeTutorFileBytes() != bytes) __builtin_trap();
        for (const uint8_t* link = ITAreaStart; link[0] == it::LINK_MARK; link += it::LinkLength(link)) {
            for (const uint8_t* r = link + it::LINK_SIZE; r < link + it::LinkLength(link);
                 r += it::RecordSize(r)) {
                char word[IT_MAX_WORD + 1] = {char(link[1])};
                std::memcpy(word + 1, it::RestPtr(r), size_t(it::RestLength(r)));
                char* paths = nullptr;
                if (FindTutorWord(word, it::RestLength(r) + 1, &paths) != it::DataLength(r)) __builtin_trap();
                FreeBuffer(&paths);
                if (bSearchDb && GetAreaStart(ORV_AREA) != nullptr) DescribeEverySequence(word);
            }
        }
    } else if (message.empty() || it_mem_used != it::LINK_SIZE) {
        __builtin_trap();
    }
    ResetItArea(0);
    return 0;
}
