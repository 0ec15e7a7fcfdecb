// Pending index marks of the phonetic stage.
#include "speech/engine/ph_index_marks.h"

#include "speech/engine/os_pipe.h"

// Keeps index marks in list order until their due position is reached, then turns each into a
// three-word packet for the VTM pipe. Marks enter at the back and leave from the front, while the
// calls between edit due positions or keys in place. The list's lock guards each of these steps.
uint16_t ph_index_packet_type(uint16_t symbol) {
    switch (symbol) {
        case 0x1F13:
            return 263;
        case 0x1F14:
            return 519;
        case 0x1F15:
            return 775;
        case 0x1F16:
            return 1031;
        default:
            return 7;
    }
}

void ph_add_index_mark(TtsIndexMarkList* list, uint16_t symbol, uint16_t value, uint16_t second_value,
                       int32_t due_position) {
    std::lock_guard lock(list->lock);
    list->marks.push_back({symbol, value, second_value, due_position, due_position, due_position, 0});
}

// Due marks are copied out under the lock and written after its release, so a slow pipe write does
// not hold up other users of the list.
void ph_flush_due_index_marks(TtsIndexMarkList* list, int32_t position, TtsPipe* vtm_pipe) {
    std::vector<TtsIndexMark> due;
    {
        std::lock_guard lock(list->lock);
        // Only the front is tested: a mark behind one not yet due waits, even if its own position
        // has passed.
        while (!list->marks.empty() && list->marks.front().due_position <= position) {
            due.push_back(list->marks.front());
            list->marks.pop_front();
        }
    }
    for (const TtsIndexMark& mark : due) {
        uint16_t packet[3] = {ph_index_packet_type(mark.symbol), mark.value, mark.second_value};
        write_pipe(vtm_pipe, packet, 3);
    }
}

void ph_shift_index_marks(TtsIndexMarkList* list, int32_t position, int32_t key_amount,
                          int32_t adjustment_amount) {
    std::lock_guard lock(list->lock);
    for (TtsIndexMark& mark : list->marks) {
        // The threshold includes the mark's own earlier adjustments: with position 10 and
        // adjustment 3, a mark due at 12 is skipped and one at 13 changes. The due position itself
        // stays.
        if (mark.due_position < position + mark.adjustment) continue;
        mark.key += key_amount;
        mark.adjustment += adjustment_amount;
    }
}

void ph_move_index_marks(TtsIndexMarkList* list, int32_t position, int32_t amount) {
    std::lock_guard lock(list->lock);
    for (TtsIndexMark& mark : list->marks)
        if (mark.due_position >= position) mark.due_position += amount;
}

void ph_set_index_mark_due(TtsIndexMarkList* list, int32_t key, int32_t due_position) {
    std::lock_guard lock(list->lock);
    for (TtsIndexMark& mark : list->marks)
        if (mark.key == key) mark.due_position = due_position;
}

void ph_map_index_marks(TtsIndexMarkList* list, const std::vector<int32_t>& map) {
    std::lock_guard lock(list->lock);
    for (TtsIndexMark& mark : list->marks)
        if (mark.due_position >= 0 && mark.due_position < static_cast<int32_t>(map.size()))
            mark.due_position = map[static_cast<size_t>(mark.due_position)];
}

void ph_clear_index_marks(TtsIndexMarkList* list) {
    std::lock_guard lock(list->lock);
    list->marks.clear();
}

std::list<TtsIndexMark> ph_take_index_marks_from(TtsIndexMarkList* list, int32_t position) {
    std::lock_guard lock(list->lock);
    std::list<TtsIndexMark> taken;
    for (auto it = list->marks.begin(); it != list->marks.end();) {
        // Splicing moves the node into the other list, so its successor must be fetched first.
        auto next = std::next(it);
        if (it->due_position >= position) taken.splice(taken.end(), list->marks, it);
        it = next;
    }
    return taken;
}

// Marks go to the back without sorting, so any added meanwhile are flushed before them.
void ph_put_back_index_marks(TtsIndexMarkList* list, std::list<TtsIndexMark> marks) {
    std::lock_guard lock(list->lock);
    list->marks.splice(list->marks.end(), marks);
}
