// Stand-in until activities land.
#include "screen/activity.h"

#include <cstring>

#include "runtime/buffer.h"

// Answers activity queries from two tables filled elsewhere, activity_key_text and
// activity_numbers, and logs editing requests as strings in activity_edit_calls. SetActivity and
// DrawActivityRow share act_row_drawn, which the first clears and the second sets.
int temp_activity = -1;
int act_frame = 0;
int act_row_drawn = 0;
std::string activity_key_text;

int bIsActTool(int) {
    return 0;
}
void ChooseActivityByKey(int) {}
int ReadActivityKey(int, int, int, char** message, int* hasRecording) {
    if (hasRecording) *hasRecording = 0;
    // Tested before the allocation, so on -1 *message stays untouched, while *hasRecording is
    // already 0.
    if (activity_key_text.empty()) return -1;
    *message = AllocBuffer(167, int(activity_key_text.size()) + 1);
    std::memcpy(*message, activity_key_text.data(), activity_key_text.size());
    return int(activity_key_text.size());
}
void PromoteActivityKey(int, int, int) {}

std::map<std::string, int> activity_numbers;

int FindActivityByName(const char* name) {
    // find() adds no entry for an unknown name, as operator[] would. The name becomes a
    // std::string, so it must not be null.
    const auto found = activity_numbers.find(name);
    return found == activity_numbers.end() ? -1 : found->second;
}
void SetActivity(int activity, int bTemporary) {
    // A lasting activity leaves temp_activity as it was, but the row counts as undrawn either way.
    if (bTemporary) temp_activity = activity;
    act_row_drawn = 0;
}
void DrawActivityRow() {
    act_row_drawn = 1;
}
void RebuildActivityTable() {}

std::vector<std::string> activity_edit_calls;

int GetChoiceKeyActivity(int) {
    return -1;
}
void AssignActivityKeys(int key) {
    activity_edit_calls.push_back("assign " + std::to_string(key));
}
void ShowModifyActivityMenu(int activity) {
    activity_edit_calls.push_back("modify " + std::to_string(activity));
}
void OpenActivityEditor(int activity, int frame, int key) {
    activity_edit_calls.push_back("edit " + std::to_string(activity) + " " + std::to_string(frame) + " " +
                                  std::to_string(key));
}
