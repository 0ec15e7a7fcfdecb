// Stand-in until activities land.
#pragma once

#include <map>
#include <string>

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
