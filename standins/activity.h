// Stand-in until activities land.
#pragma once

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
int FindActivityByName(const char* name);
int IsActivityMasked(int activity, int flags, int* reason);
