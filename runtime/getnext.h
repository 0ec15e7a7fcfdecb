// The next input item of the device, for functions that take their argument from the following input
// (and for the store prompt): the rest of the key text being played, item by item, or else one key read
// and decoded as the main loop decodes it.
//
//     const int item = GetNextInput(GET_NEXT_CHARACTER);   // a character, an accepted function code, or -1
//
// Main thread only.
#pragma once

// The modes of GetNextInput.
constexpr int GET_NEXT_ANY = 1;        // any item ends the wait
constexpr int GET_NEXT_CHARACTER = 2;  // a character or an editing / store-prompt function ends it

// The next item: fn_code when it is a function, else the (translated) character fn_lead; -1 once the
// device shuts down or, in scripted runs, no input is left.
int GetNextInput(int iMode);
// 1 when a function code ends a GET_NEXT_CHARACTER wait.
bool bAcceptedInCharacterWait(int code);
