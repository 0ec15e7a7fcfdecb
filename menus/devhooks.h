// Runtime services the device's settings screens call. They live in the runtime above this folder, which
// installs them at start-up (InstallServiceHooks); until then each call does nothing and answers 0.
//
//     RunRuntimeFunction(FN_CLEAR_DISPLAY);   // through the function dispatcher
//     SpeakMenuText("equals");                // one utterance through the speech front end
//
// Main thread only.
#pragma once

struct SRuntimeHooks {
    int (*execute_function)(int code) = nullptr;  // runs a function code as a stored message would
    void (*show_system_lock_message)() = nullptr;
    void (*draw_link_lamp)() = nullptr;
    void (*select_kbd_layout)(int layout) = nullptr;  // 0..11
    void (*shut_down_saving)() = nullptr;             // the orderly exit with saving
    int (*run_idle_tasks)(int bPump) = nullptr;
    int (*speak_text)(const char* text) = nullptr;  // queued as one utterance; below 0 when speech failed
    void (*set_main_title)() = nullptr;
    void (*reload_device)() = nullptr;  // global settings, vocabulary and settings of the current area anew
    int (*append_output)(const char* text) = nullptr;  // to the output method; below 1 when it failed
    void (*set_output_routing)(int bOn) = nullptr;     // the output flag of the text being played
    int (*pop_key_event)() = nullptr;                  // the next key code, -1 none (never waits)
    void (*stop_speech)() = nullptr;                   // what is being said and queued ends
};
extern SRuntimeHooks runtime_hooks;

int RunRuntimeFunction(int code);
void ShowLockRefusal();
void DrawOutputLinkLamp();
void SelectKeyboardLayout(int layout);
void ShutDownWithSaving();
int RunIdleStep(int bPump);
int SpeakMenuText(const char* text);
void SetWindowTitle();
// Reads the global settings and the current user area from the files again and shows them.
void ReloadDeviceFromFiles();
int AppendToOutput(const char* text);
void SetOutputRouting(int bOn);
int PopMenuKey();
void StopSpeaking();
