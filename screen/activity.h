// Stand-in until activities land.
#pragma once

#include <map>
#include <string>
#include <vector>

// The temporary activity shown because of a sequence (-1 none) and its frame.
extern int temp_activity;
extern int act_frame;
extern int act_row_drawn;

// The text every activity key gives (stand-in data, set by tests; "" none).
extern std::string activity_key_text;

int bIsActTool(int key);
void ChooseActivityByKey(int key);
// The text of an activity key into *message (a scratch buffer); its length, or negative.
int ReadActivityKey(int activity, int frame, int icon, char** message, int* hasRecording);
void PromoteActivityKey(int activity, int frame, int key);
// Activities by name (stand-in data, set by tests): FindActivityByName answers from it, -1 when absent.
extern std::map<std::string, int> activity_numbers;
int FindActivityByName(const char* name);
// Shows an activity in the activity row; bTemporary makes it the temporary activity (temp_activity).
void SetActivity(int activity, int bTemporary);
// Draws the activity row again (in icon-sequence mode).
void DrawActivityRow();
// Rebuilds the table of activities the choice mode offers (after the vocabulary changed).
void RebuildActivityTable();
// The activity a choice key of the activity row offers in choice mode, -1 none.
int GetChoiceKeyActivity(int key);
// The editors of the activity row: its tool and choice keys, one activity's settings, one activity key.
void AssignActivityKeys(int key);
void ShowModifyActivityMenu(int activity);
void OpenActivityEditor(int activity, int frame, int key);
// The editor calls received, oldest first ("assign 3", "modify 7", "edit 7 0 3"; read by tests).
extern std::vector<std::string> activity_edit_calls;
