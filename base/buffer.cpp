// Scratch-buffer pools: three contiguous pools of guarded slots, and the heap blocks that stand in for a slot
// when no slot fits.
#include "base/buffer.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "base/io.h"

namespace {

template <int SIZE>
struct PoolSlot {
    uint32_t guard;
    uint8_t in_use;
    uint8_t tag;
    uint8_t unused[2];
    char data[SIZE];
};

// The pools lie one after another, each followed by one more guard word, so the guard in front of slot n + 1
// (or the pool's trailing guard) catches an overrun of slot n.
struct Pools {
    PoolSlot<8192> p8k[BUF8K_SLOTS];
    uint32_t guard8k;
    PoolSlot<256> p256[BUF256_SLOTS];
    uint32_t guard256;
    PoolSlot<64> p64[BUF64_SLOTS];
    uint32_t guard64;
};

Pools pools;
std::recursive_mutex pool_mutex;

// Blocks handed out after the pools ran out (or for more than 8192 bytes), by start address, with their size.
std::map<const char*, int> heap_blocks;

// One report to make once the pool lock is released (a report may wait for the main thread).
struct PendingReport {
    std::string expr;
    std::string file;
    std::string line;
};

void ShowReports(const std::vector<PendingReport>& reports) {
    for (const PendingReport& report : reports)
        ReportBox(report.expr.c_str(), report.file.c_str(), report.line.c_str());
}

template <int SIZE, int COUNT>
void CheckPoolGuards(PoolSlot<SIZE> (&pool)[COUNT], uint32_t& trailing_guard, const char* file,
                     std::vector<PendingReport>& reports) {
    int tag_before = 0;
    auto check = [&](uint32_t& guard) {
        if (guard == BUF_GUARD) return;
        reports.push_back({"buffer error", file, std::to_string(tag_before)});
        guard = BUF_GUARD;
    };
    for (PoolSlot<SIZE>& slot : pool) {
        check(slot.guard);
        tag_before = slot.tag;
    }
    check(trailing_guard);
}

void CheckGuardsLocked(std::vector<PendingReport>& reports) {
    CheckPoolGuards(pools.p64, pools.guard64, "\\buf64", reports);
    CheckPoolGuards(pools.p256, pools.guard256, "\\buf256", reports);
    CheckPoolGuards(pools.p8k, pools.guard8k, "\\buf8k", reports);
}

template <int SIZE, int COUNT>
char* TakeFreeSlot(PoolSlot<SIZE> (&pool)[COUNT], int tag) {
    for (PoolSlot<SIZE>& slot : pool) {
        if (slot.in_use) continue;
        slot.in_use = 1;
        slot.tag = static_cast<uint8_t>(tag);
        std::memset(slot.data, 0, SIZE);
        return slot.data;
    }
    return nullptr;
}

template <int SIZE, int COUNT>
std::string BusyTags(PoolSlot<SIZE> (&pool)[COUNT]) {
    std::string tags;
    for (const PoolSlot<SIZE>& slot : pool)
        if (slot.in_use) tags += std::to_string(slot.tag) + " ";
    return tags;
}

PendingReport ExhaustionReport(int tag, int size) {
    return {"caller: " + std::to_string(tag) + " size: " + std::to_string(size) + " " + BusyTags(pools.p8k),
            "\\" + BusyTags(pools.p64), BusyTags(pools.p256)};
}

// The size a heap stand-in gets: the pool size the request would have had, so ReallocBuffer and BufferSize
// behave as with a slot; a larger request gets exactly what it asked for.
int HeapBlockSize(int size) {
    if (size <= 64) return 64;
    if (size <= 256) return 256;
    if (size <= 8192) return 8192;
    return size;
}

char* AllocHeapBlockLocked(int size) {
    const int block_size = HeapBlockSize(size);
    char* block = static_cast<char*>(std::calloc(static_cast<size_t>(block_size), 1));
    if (block != nullptr) heap_blocks[block] = block_size;
    return block;
}

// The heap block that holds p, or heap_blocks.end().
std::map<const char*, int>::iterator FindHeapBlock(const void* p) {
    const char* address = static_cast<const char*>(p);
    auto it = heap_blocks.upper_bound(address);
    if (it == heap_blocks.begin()) return heap_blocks.end();
    --it;
    return address < it->first + it->second ? it : heap_blocks.end();
}

template <int SIZE, int COUNT>
bool IsInPool(const PoolSlot<SIZE> (&pool)[COUNT], const void* p) {
    const char* address = static_cast<const char*>(p);
    return address >= reinterpret_cast<const char*>(&pool[0]) &&
           address < reinterpret_cast<const char*>(&pool[COUNT]);
}

int BufferSizeLocked(const void* p) {
    if (IsInPool(pools.p8k, p)) return 8192;
    if (IsInPool(pools.p256, p)) return 256;
    if (IsInPool(pools.p64, p)) return 64;
    auto heap_block = FindHeapBlock(p);
    return heap_block != heap_blocks.end() ? heap_block->second : 0;
}

// The slot whose data begins at p, or nullptr.
template <int SIZE, int COUNT>
PoolSlot<SIZE>* FindSlot(PoolSlot<SIZE> (&pool)[COUNT], const char* p) {
    for (PoolSlot<SIZE>& slot : pool)
        if (slot.data == p) return &slot;
    return nullptr;
}

// Releases p: "" on success, else the expression text of the report.
template <int SIZE, int COUNT>
const char* ReleaseSlot(PoolSlot<SIZE> (&pool)[COUNT], const char* p, const char* not_in_use_text) {
    PoolSlot<SIZE>* slot = FindSlot(pool, p);
    if (slot == nullptr) return "found";
    if (!slot->in_use) return not_in_use_text;
    slot->in_use = 0;
    return "";
}

const char* ReleaseLocked(const char* p) {
    if (IsInPool(pools.p64, p)) return ReleaseSlot(pools.p64, p, "p64->in_use");
    if (IsInPool(pools.p8k, p)) return ReleaseSlot(pools.p8k, p, "p8k->in_use");
    if (IsInPool(pools.p256, p)) return ReleaseSlot(pools.p256, p, "p256->in_use");
    auto heap_block = heap_blocks.find(p);
    if (heap_block == heap_blocks.end()) return "found";
    heap_blocks.erase(heap_block);
    std::free(const_cast<char*>(p));
    return "";
}

}  // namespace

void InitBufferPools() {
    std::lock_guard lock(pool_mutex);
    auto init = [](auto& pool, uint32_t& trailing_guard) {
        for (auto& slot : pool) {
            slot.guard = BUF_GUARD;
            slot.in_use = 0;
            slot.tag = 0;
        }
        trailing_guard = BUF_GUARD;
    };
    init(pools.p8k, pools.guard8k);
    init(pools.p256, pools.guard256);
    init(pools.p64, pools.guard64);
}

void CheckBufferGuards() {
    std::vector<PendingReport> reports;
    {
        std::lock_guard lock(pool_mutex);
        CheckGuardsLocked(reports);
    }
    ShowReports(reports);
}

char* AllocBuffer(int tag, int size) {
    std::vector<PendingReport> reports;
    char* buffer = nullptr;
    {
        std::lock_guard lock(pool_mutex);
        CheckGuardsLocked(reports);
        if (size <= 64) buffer = TakeFreeSlot(pools.p64, tag);
        if (buffer == nullptr && size <= 256) buffer = TakeFreeSlot(pools.p256, tag);
        if (buffer == nullptr && size <= 8192) buffer = TakeFreeSlot(pools.p8k, tag);
        if (buffer == nullptr) {
            reports.push_back(ExhaustionReport(tag, size));
            buffer = AllocHeapBlockLocked(size);
        }
    }
    ShowReports(reports);
    return buffer;
}

int FreeBuffer(char** bptr) {
    if (*bptr == nullptr) {
        ReportAssertion("*bptr != NULL", __FILE__, __LINE__);
        return 0;
    }
    std::vector<PendingReport> reports;
    {
        std::lock_guard lock(pool_mutex);
        CheckGuardsLocked(reports);
        const char* failure = ReleaseLocked(*bptr);
        if (*failure != '\0') reports.push_back({failure, __FILE__, std::to_string(__LINE__)});
    }
    *bptr = nullptr;
    ShowReports(reports);
    return 1;
}

void FreeBufferIfSet(char** bptr) {
    if (*bptr) FreeBuffer(bptr);
}

int BufferSize(const void* p) {
    std::lock_guard lock(pool_mutex);
    return BufferSizeLocked(p);
}

char* ReallocBuffer(char** bptr, int size, int tag) {
    if (*bptr != nullptr && BufferSize(*bptr) >= size) return *bptr;
    if (*bptr != nullptr) FreeBuffer(bptr);
    return AllocBuffer(tag, size);
}

int bBuf8kFree() {
    std::lock_guard lock(pool_mutex);
    for (const auto& slot : pools.p8k)
        if (!slot.in_use) return 1;
    return 0;
}
