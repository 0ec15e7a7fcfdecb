// Message text to the computer through the Bluetooth computer-access adapter (the output method
// "BlueTooth").
//
//     SendBluetoothOutput("Hello ");   // the adapter's link takes it; the review log too while a review runs
//
// Text the adapter does not take (not paired, not connected, the link lost while sending) is not lost
// silently: the user is told once, with the adapter's status, until text goes out again. Main thread.
#pragma once

// 1 when the adapter took the whole text; otherwise the review log's answer when it wrote the text, else -1
// (the output of the rest of the text stops).
int SendBluetoothOutput(const char* text);
