// The runtime services of the settings screens, reached through the hooks the runtime installs.
#include "menus/devhooks.h"

SRuntimeHooks runtime_hooks;

int RunRuntimeFunction(int code) {
    return runtime_hooks.execute_function ? runtime_hooks.execute_function(code) : 0;
}

void ShowLockRefusal() {
    if (runtime_hooks.show_system_lock_message) runtime_hooks.show_system_lock_message();
}

void DrawOutputLinkLamp() {
    if (runtime_hooks.draw_link_lamp) runtime_hooks.draw_link_lamp();
}

void SelectKeyboardLayout(int layout) {
    if (runtime_hooks.select_kbd_layout) runtime_hooks.select_kbd_layout(layout);
}

void ShutDownWithSaving() {
    if (runtime_hooks.shut_down_saving) runtime_hooks.shut_down_saving();
}

int RunIdleStep(int bPump) {
    return runtime_hooks.run_idle_tasks ? runtime_hooks.run_idle_tasks(bPump) : 0;
}

int SpeakMenuText(const char* text) {
    return runtime_hooks.speak_text ? runtime_hooks.speak_text(text) : 0;
}

void SetWindowTitle() {
    if (runtime_hooks.set_main_title) runtime_hooks.set_main_title();
}

void ReloadDeviceFromFiles() {
    if (runtime_hooks.reload_device) runtime_hooks.reload_device();
}

int AppendToOutput(const char* text) {
    return runtime_hooks.append_output ? runtime_hooks.append_output(text) : 0;
}

void SetOutputRouting(int bOn) {
    if (runtime_hooks.set_output_routing) runtime_hooks.set_output_routing(bOn);
}

int PopMenuKey() {
    return runtime_hooks.pop_key_event ? runtime_hooks.pop_key_event() : -1;
}

void StopSpeaking() {
    if (runtime_hooks.stop_speech) runtime_hooks.stop_speech();
}
