// TtsPipe: the bounded ring of typed elements that joins two engine threads, with blocking write and read.
//
// create_pipe(type, capacity) -> pipe (null for an unknown type); write_pipe blocks while the pipe could
// not hold the elements and one more (so it holds at most capacity - 1); read_pipe blocks until count
// elements are there, or with PIPE_PACKET reads one item whose length is in bits 5-6 of the high byte of its
// first 16-bit element plus one. A killed pipe makes every read return 0 (its reader then ends its thread)
// and every write return at once. One writer thread and one reader thread use a pipe; flush_pipe may come
// from any thread. Element types: 0 bytes, 1 16-bit words, 2/3/4/6 32-bit words, 5 8-byte elements.
//
// A blocked writer is woken by a read only once the pipe is down to its writer wake count (default:
// capacity - 1, that is after any read); set_pipe_writer_wake_count lowers it for a pipe whose reader reads
// on until the pipe is empty, so that a fast writer refills it in one go instead of one item per read.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

constexpr uint32_t PIPE_PACKET = 0xFEEDC0DE;
constexpr int PIPE_OK = 0;
constexpr int PIPE_TOO_LARGE = 1;  // a write that the pipe could never hold

struct TtsPipe {
    uint32_t head_magic = 0x8BAD;
    std::vector<uint8_t> buffer;
    uint32_t write_index = 0;
    uint32_t read_index = 0;
    uint32_t capacity = 0;
    std::atomic<uint32_t> count{0};  // changed under the lock; pipe_count reads it without
    uint32_t element_type = 0;
    uint32_t element_bytes = 0;
    int state = 0;  // 0 normal, 2 killed
    uint32_t writer_wake_count = 0;
    uint32_t writers_waiting = 0;
    std::mutex lock;
    std::condition_variable data_changed;  // data event: set after every write
    std::condition_variable room_changed;  // room event: set after every read or flush
    uint32_t tail_magic = 0xF00D;
};

constexpr int PIPE_KILLED = 2;

TtsPipe* create_pipe(uint32_t element_type, uint32_t capacity);
void free_pipe(TtsPipe* pipe);
// PIPE_OK (also for a killed pipe, whose elements are dropped) or PIPE_TOO_LARGE.
int write_pipe(TtsPipe* pipe, const void* elements, uint32_t count);
// Elements read (for PIPE_PACKET the item's length); 0 when the pipe was killed or count can never fit.
uint32_t read_pipe(TtsPipe* pipe, void* elements, uint32_t count);
// Reads like read_pipe when the elements (or the whole item, with PIPE_PACKET) are there already;
// otherwise reads nothing and returns 0 (killed tells whether the pipe was killed).
uint32_t read_pipe_if_ready(TtsPipe* pipe, void* elements, uint32_t count, bool* killed);
// Reads one whole item of a 16-bit pipe whose head word is there: its length in words is
// item_words(head word), at most max_words; the rest of an item still being written is waited for. 0
// (nothing read, nothing waited for) when the pipe is empty or is flushed meanwhile, when the item could
// never be read whole, or when the pipe was killed (killed tells).
uint32_t read_pipe_item(TtsPipe* pipe, uint16_t* words, uint32_t max_words,
                        uint32_t (*item_words)(uint16_t head), bool* killed);
// Waits until the pipe holds an element; false when it was killed.
bool wait_pipe_data(TtsPipe* pipe);
void kill_pipe(TtsPipe* pipe);
uint32_t pipe_count(TtsPipe* pipe);
void flush_pipe(TtsPipe* pipe);
// Lets a read wake a blocked writer only once count elements or fewer are held (flush and kill always do).
void set_pipe_writer_wake_count(TtsPipe* pipe, uint32_t count);

// Length of the pipe item whose head word is given: 1 to 4 words.
inline uint32_t pipe_item_length(uint16_t head_word) {
    return ((head_word >> 13) & 3u) + 1;
}
