// Stand-in until storing and editing sequences lands.
//
// The display form of the function item last read by GetNextItem (fn_code, fn_str): the opening guillemet,
// the function's name, "(" text argument ")" for the codes that take one, the closing guillemet.
#pragma once

// Writes at most len - 1 characters and a terminator into buf; the length written. style is ignored.
int RenderFunctionCall(char* buf, int len, int style);
