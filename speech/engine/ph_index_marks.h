// The list of pending index marks: marks the phonetic stage has read but whose place in the sound is not
// reached yet. It keeps them in order and releases each into the VTM pipe (as an index packet) once the
// frames before it were sent.
//
// ph_add_index_mark appends; ph_flush_due_index_marks(list, position, vtm_pipe) writes every mark due at
// or before the position; the shift, move, map and set-due calls adjust positions as the phonetic stage
// stretches or moves phones; ph_clear_index_marks empties the list (reset). Positions are in the units of
// the phonetic stage. Any thread may call; the list has its own lock.
#pragma once

#include <cstdint>
#include <list>
#include <mutex>
#include <vector>

struct TtsPipe;

struct TtsIndexMark {
    uint16_t symbol = 0;  // control symbol that made the mark (0x1F08, 0x1F09, 0x1F13..0x1F16)
    uint16_t value = 0;
    uint16_t second_value = 0;
    int32_t position = 0;  // where it was created
    int32_t key = 0;
    int32_t due_position = 0;
    int32_t adjustment = 0;
};

struct TtsIndexMarkList {
    std::mutex lock;
    std::list<TtsIndexMark> marks;
};

// VTM packet type of the index packet made from a mark's control symbol (7, 263, 519, 775 or 1031).
uint16_t ph_index_packet_type(uint16_t symbol);

void ph_add_index_mark(TtsIndexMarkList* list, uint16_t symbol, uint16_t value, uint16_t second_value,
                       int32_t due_position);
void ph_flush_due_index_marks(TtsIndexMarkList* list, int32_t position, TtsPipe* vtm_pipe);
void ph_shift_index_marks(TtsIndexMarkList* list, int32_t position, int32_t key_amount,
                          int32_t adjustment_amount);
void ph_move_index_marks(TtsIndexMarkList* list, int32_t position, int32_t amount);
void ph_set_index_mark_due(TtsIndexMarkList* list, int32_t key, int32_t due_position);
// Every mark due at a position p inside the map (0 <= p < map size) becomes due at map[p].
void ph_map_index_marks(TtsIndexMarkList* list, const std::vector<int32_t>& map);
void ph_clear_index_marks(TtsIndexMarkList* list);
// Takes out the marks due at or after the position (a later part of a clause spoken in pieces);
// ph_put_back_index_marks appends them again.
std::list<TtsIndexMark> ph_take_index_marks_from(TtsIndexMarkList* list, int32_t position);
void ph_put_back_index_marks(TtsIndexMarkList* list, std::list<TtsIndexMark> marks);
