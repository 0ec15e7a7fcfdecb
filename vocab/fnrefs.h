// The text form of a function item's parameter: how a message shows it to the user between the item's
// parentheses, and the stored item back from what the user reads or types there.
//
//     p = GetNextItem(p);
//     const std::string shown = FunctionParameterText(fn_code);   // "(TV,Power)"; "" without a parameter
//     const std::string item = StoredFunctionItem(FN_IR, "TV,Power");   // 166 65 device+1 function+1
//
// The two are inverse: for every item a message may hold, StoredFunctionItem(code, the text between the
// parentheses of FunctionParameterText(code)) is the item that was read, so a message edited as text
// keeps its functions. Parameters name what the user knows: a song's title, an infrared device and
// function by their names ("DELETED DEVICE" when the device is gone), a mouse movement, setting or button
// action by its label, a mouse direction by its name with the speed, a theme icon by its name (its number
// when no key or several keys carry that name), a key by "Row%d,Col%d". Names are matched without regard
// to case. Main thread only (reads the decoder outputs of base/msgtext.h).
#pragma once

#include <string>

// The parameter of the item just read (fn_par, fn_str) as "(...)"; "" for a code without one.
std::string FunctionParameterText(int code);
// The stored item of code with the parameter text argument (what stands between the parentheses); "" when
// the argument names nothing the code can take (the reference then stays text). Unknown songs and
// infrared devices are stored as the markers that play nothing (song 14; device 16, function 32).
std::string StoredFunctionItem(int code, const std::string& argument);
