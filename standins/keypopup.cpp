// Stand-in until the key pop-up menu lands.
#include "runtime/keypopup.h"

// Logs each cut, copy or paste request as a letter and its key, in call order, and reports 1 for
// it.
int popup_key = -1;

void ShowKeyPopupMenu(int, int) {}

std::vector<SKeyClipboardCall> key_clipboard_calls;

int CutKey(int key) {
    key_clipboard_calls.push_back({'X', key});
    return 1;
}
int CopyKey(int key) {
    key_clipboard_calls.push_back({'C', key});
    return 1;
}
int PasteKey(int key) {
    key_clipboard_calls.push_back({'V', key});
    return 1;
}
