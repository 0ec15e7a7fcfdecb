// Stand-in until the output dispatcher, the function-code dispatcher and the system message land.
//
// What the device loop uses of them, with their real signatures. The stand-in keeps a log of what was
// played (OutputText) and which function codes ran (ExecuteFunction), which the scripted tests read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/msgtext.h"
#include "runtime/sysmsg.h"
#include "runtime/typedchar.h"

// The output gates, re-armed after every key.
extern uint8_t speech_request;
extern uint8_t display_request;
extern uint8_t output_pending;
// The text being played and the read position in it.
extern char* key_text_buf;
extern char* key_text_pos;
// The result of the last sequence step (2: a stored text was played) and the kind of the last output
// (2 after an icon-sequence selection, else 0).
extern int last_seq_result;
extern int output_kind;

// Plays a text allocated from the scratch pools and frees it.
void OutputText(char* text, int length, int bFinal);
// Runs the function in fn_code.
uint64_t ExecuteFunction(int bExecute);
int RunKeyPopupCommand(int command);


// The stand-in's log: the bytes played, the function codes run.
const std::string& GetPlayedText();
const std::vector<int>& GetExecutedFunctions();
void ClearOutputLog();
