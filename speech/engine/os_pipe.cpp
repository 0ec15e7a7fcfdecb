// Bounded typed pipes between the engine threads.
#include "speech/engine/os_pipe.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Carries fixed-size elements from one thread to another through a ring buffer, with one mutex
// guarding the indexes, count and state. A write waits for room, copies its whole batch in and
// signals data; a read waits for its elements, copies them out and may signal room. The copy
// helpers check nothing, so callers must hold the lock and have tested the count first. Reads test
// for a kill before they look at the data, so what is left in a killed pipe is not delivered.
uint32_t ElementBytes(uint32_t element_type) {
    switch (element_type) {
        case 0:
            return 1;
        case 1:
            return 2;
        case 5:
            return 8;
        case 2:
        case 3:
        case 4:
        case 6:
            return 4;
        default:
            return 0;
    }
}

// Copies in two parts when the batch runs past the end of the ring. With capacity 8, write_index 6
// and count 5, two elements go to slots 6 and 7, three to slots 0 to 2, and write_index becomes 11
// % 8 = 3.
void CopyIn(TtsPipe* pipe, const uint8_t* from, uint32_t count) {
    uint32_t first = std::min(count, pipe->capacity - pipe->write_index);
    std::memcpy(&pipe->buffer[pipe->write_index * pipe->element_bytes], from, first * pipe->element_bytes);
    std::memcpy(pipe->buffer.data(), from + first * pipe->element_bytes,
                (count - first) * pipe->element_bytes);
    pipe->write_index = (pipe->write_index + count) % pipe->capacity;
    pipe->count += count;
}

void CopyOut(TtsPipe* pipe, uint8_t* to, uint32_t count) {
    uint32_t first = std::min(count, pipe->capacity - pipe->read_index);
    std::memcpy(to, &pipe->buffer[pipe->read_index * pipe->element_bytes], first * pipe->element_bytes);
    std::memcpy(to + first * pipe->element_bytes, pipe->buffer.data(), (count - first) * pipe->element_bytes);
    pipe->read_index = (pipe->read_index + count) % pipe->capacity;
    pipe->count -= count;
}

// After a read: leaves the lock, then wakes a blocked writer once the pipe is down to its wake count (after
// the unlock, so the woken thread does not block on the lock at once).
void WakeWriterUnlocked(TtsPipe* pipe, std::unique_lock<std::mutex>& lock) {
    // Decided while the lock is still held, since both the waiting count and the wake count are
    // guarded by it.
    const bool wake = pipe->writers_waiting > 0 && pipe->count <= pipe->writer_wake_count;
    lock.unlock();
    if (wake) pipe->room_changed.notify_all();
}

// Looks at the head element without consuming it. The caller must hold the lock and know that the
// pipe is not empty and has 2-byte elements.
uint16_t PeekWord(const TtsPipe* pipe) {
    uint16_t word = 0;
    std::memcpy(&word, &pipe->buffer[pipe->read_index * pipe->element_bytes], sizeof word);
    return word;
}

}  // namespace

TtsPipe* create_pipe(uint32_t element_type, uint32_t capacity) {
    uint32_t element_bytes = ElementBytes(element_type);
    // One slot always stays free, so a capacity of 1 could never hold an element.
    if (element_bytes == 0 || capacity < 2) return nullptr;
    auto* pipe = new (std::nothrow) TtsPipe;
    if (!pipe) return nullptr;
    pipe->element_type = element_type;
    pipe->element_bytes = element_bytes;
    pipe->capacity = capacity;
    pipe->writer_wake_count = capacity - 1;
    pipe->buffer.resize(static_cast<size_t>(capacity) * element_bytes);
    return pipe;
}

// Takes no lock and wakes nobody, so both threads must be done with the pipe before this call.
void free_pipe(TtsPipe* pipe) {
    delete pipe;
}

int write_pipe(TtsPipe* pipe, const void* elements, uint32_t count) {
    if (count >= pipe->capacity) return PIPE_TOO_LARGE;
    std::unique_lock lock(pipe->lock);
    ++pipe->writers_waiting;
    // The batch goes in whole or not at all. With capacity 8 and 5 elements held, a write of 2
    // proceeds (7 < 8) but a write of 3 waits.
    pipe->room_changed.wait(
        lock, [&] { return pipe->state == PIPE_KILLED || pipe->count + count < pipe->capacity; });
    --pipe->writers_waiting;
    if (pipe->state == PIPE_KILLED) return PIPE_OK;
    CopyIn(pipe, static_cast<const uint8_t*>(elements), count);
    lock.unlock();
    pipe->data_changed.notify_all();
    return PIPE_OK;
}

uint32_t read_pipe(TtsPipe* pipe, void* elements, uint32_t count) {
    std::unique_lock lock(pipe->lock);
    uint32_t wanted = count == PIPE_PACKET ? 1 : count;
    for (;;) {
        if (pipe->state == PIPE_KILLED) return 0;
        // The length is worked out again on each pass, because the head word may only arrive
        // during the wait. Until then wanted is 1; a head of 0x2000 then makes it 2.
        if (count == PIPE_PACKET && pipe->count > 0)
            wanted = pipe->element_bytes == 2 ? pipe_item_length(PeekWord(pipe)) : 1;
        if (wanted >= pipe->capacity) return 0;
        if (pipe->count >= wanted) break;
        pipe->data_changed.wait(lock);
    }
    CopyOut(pipe, static_cast<uint8_t*>(elements), wanted);
    WakeWriterUnlocked(pipe, lock);
    return wanted;
}

uint32_t read_pipe_if_ready(TtsPipe* pipe, void* elements, uint32_t count, bool* killed) {
    std::unique_lock lock(pipe->lock);
    *killed = pipe->state == PIPE_KILLED;
    if (*killed || pipe->count == 0) return 0;
    uint32_t wanted = count;
    if (count == PIPE_PACKET) wanted = pipe->element_bytes == 2 ? pipe_item_length(PeekWord(pipe)) : 1;
    // An item that is only partly written stays in the pipe untouched, so a later call can read it
    // whole.
    if (wanted >= pipe->capacity || pipe->count < wanted) return 0;
    CopyOut(pipe, static_cast<uint8_t*>(elements), wanted);
    WakeWriterUnlocked(pipe, lock);
    return wanted;
}

uint32_t read_pipe_item(TtsPipe* pipe, uint16_t* words, uint32_t max_words,
                        uint32_t (*item_words)(uint16_t head), bool* killed) {
    std::unique_lock lock(pipe->lock);
    for (;;) {
        *killed = pipe->state == PIPE_KILLED;
        if (*killed || pipe->count == 0 || pipe->element_bytes != sizeof(uint16_t)) return 0;
        // The callback runs with the lock held, so it must not call back into this pipe.
        uint32_t wanted = item_words(PeekWord(pipe));
        if (wanted > max_words || wanted >= pipe->capacity) return 0;
        if (pipe->count >= wanted) {
            CopyOut(pipe, reinterpret_cast<uint8_t*>(words), wanted);
            WakeWriterUnlocked(pipe, lock);
            return wanted;
        }
        pipe->data_changed.wait(lock);
    }
}

bool wait_pipe_data(TtsPipe* pipe) {
    std::unique_lock lock(pipe->lock);
    pipe->data_changed.wait(lock, [&] { return pipe->state == PIPE_KILLED || pipe->count > 0; });
    return pipe->state != PIPE_KILLED;
}

void kill_pipe(TtsPipe* pipe) {
    std::lock_guard lock(pipe->lock);
    pipe->state = PIPE_KILLED;
    // Both sides are woken, since either the reader or the writer may be blocked and must see the
    // new state.
    pipe->data_changed.notify_all();
    pipe->room_changed.notify_all();
}

// Without the lock the result is only a snapshot, which the other thread may change at once.
uint32_t pipe_count(TtsPipe* pipe) {
    return pipe->count;
}

// The state is left alone, so a killed pipe stays killed.
void flush_pipe(TtsPipe* pipe) {
    std::lock_guard lock(pipe->lock);
    pipe->write_index = 0;
    pipe->read_index = 0;
    pipe->count = 0;
    pipe->room_changed.notify_all();
}

void set_pipe_writer_wake_count(TtsPipe* pipe, uint32_t count) {
    std::lock_guard lock(pipe->lock);
    // The pipe never holds more than capacity - 1, so a larger count would mean the same as this
    // limit.
    pipe->writer_wake_count = std::min(count, pipe->capacity - 1);
}
