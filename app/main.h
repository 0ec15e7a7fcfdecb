// Start-up and shutdown of the program.
//
// The program is one process whose main thread runs the device's firmware loop: WinMain sets up the
// window (InitInstance), starts the device (StartDeviceLoop, with StartDevice of app/init.h) and then runs
// the device loop (RunDeviceLoop, runtime/deviceloop.h), which waits for one device key at a time, decodes
// it and plays it. The window procedure (app/hid.h) only feeds keys into the key queue
// (runtime/keyqueue.h); every wait pumps the window's messages.
//
//     int main(int argc, char** argv) {
//         plat::CPlatformApp app(argc, argv);
//         ... data folder ...
//         return WinMain(1);                 // 0 after an orderly shutdown
//     }
//
// Shutdown is one orderly routine, ShutDownDevice, reached from the close box, log-off, Exit and the
// device's own power key: it saves, closes the links and asks every wait to end; the loop returns and
// FinalShutdown stops and joins the timer thread and frees everything in order. Nothing ends the process
// from inside. Main thread only.
#pragma once

#include "runtime/globals.h"

// The program: window, device loop, shutdown. Returns the process's exit code: 0 after an orderly
// shutdown and when another copy was already running (it was raised), 1 when the screen is smaller than
// 800 x 600 or the window cannot be made.
int WinMain(int nCmdShow);
// Installs every upcall of base/upcalls.h: what the basic services, the device, the links and the PC tools
// call above them. WinMain does it first; test programs do it once at start.
void InstallUpcalls();
// Window set-up: 1 = window created, 0 = do not run.
int InitInstance(int nCmdShow);
// 1 when a screen of this size holds the 800 x 600 device; otherwise tells the user (message box) and
// returns 0.
int CheckScreenSize(int width, int height);
// The device's start-up before the device loop runs: the vocabulary, prediction and help buffers, the PC
// tools, StartDevice, speech, the first tips and the phone.
void StartDeviceLoop();

// Orderly exit: saves the window position and (bSave) the notebook, the database and the data log, closes
// the links and requests the end of every wait. Returns; the loop then ends.
void ShutDownDevice(int ignored1, int ignored2, int bSave, int iSaveArg, int ignored3);
// Stops the timer thread and frees everything in order (after the loop has ended).
void FinalShutdown();

// "class name, Area n - area name - version" as the window title.
int SetMainTitle();
// Hides or shows the menu bar, keeping the 800 x 600 client area.
void ShowMenuBar();
void RegisterEngineMessages();

// Puts the loop's own state back to a fresh start, after ResetTimers (for scripted tests).
void ResetDeviceLoopState();
