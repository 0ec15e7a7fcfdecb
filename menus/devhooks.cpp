// The program's services for the device code, reached through the hooks the program installs.
#include "menus/devhooks.h"

// Forwards calls from the device code to services that the program's upper layers install as
// function pointers, so the lower code needs no link to them. A wrapper tests its own pointer and
// either passes the arguments on or gives a fixed answer, so a partly filled table works too. That
// answer is usually 0, but where 0 would mean a key, a broken icon or a failure, another value is
// used.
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
    // Takes the same path as any other exit, so one hook serves both.
    RequestShutDown(1, 1);
}

void RequestShutDown(int bSave, int iSaveArg) {
    // Without a hook this simply returns and the program runs on, so callers must not count on the
    // exit having happened.
    if (runtime_hooks.shut_down) runtime_hooks.shut_down(bSave, iSaveArg);
}

int RunIdleStep(int bPump) {
    return runtime_hooks.run_idle_tasks ? runtime_hooks.run_idle_tasks(bPump) : 0;
}

int SpeakMenuText(const char* text) {
    // The hook reports failed speech with a value below 0, so the 0 given without a hook does not
    // read as a failure.
    return runtime_hooks.speak_text ? runtime_hooks.speak_text(text) : 0;
}

void SetWindowTitle() {
    if (runtime_hooks.set_main_title) runtime_hooks.set_main_title();
}

void ReloadDeviceFromFiles() {
    if (runtime_hooks.reload_device) runtime_hooks.reload_device();
}

int AppendToOutput(const char* text) {
    // Here the 0 does read as a failure, since the hook's results below 1 mean the text was not
    // delivered.
    return runtime_hooks.append_output ? runtime_hooks.append_output(text) : 0;
}

void SetOutputRouting(int bOn) {
    if (runtime_hooks.set_output_routing) runtime_hooks.set_output_routing(bOn);
}

int PopMenuKey() {
    // 0 can be a real key, the menu's first row, so "no key" has to be -1; a loop that empties the
    // queue until -1 then ends at once.
    return runtime_hooks.pop_key_event ? runtime_hooks.pop_key_event() : -1;
}

void StopSpeaking() {
    if (runtime_hooks.stop_speech) runtime_hooks.stop_speech();
}

void LoadToolboxVocabulary() {
    if (runtime_hooks.load_toolbox) runtime_hooks.load_toolbox();
}

void TakeSavedSettings(const CSettings& slot) {
    if (runtime_hooks.use_saved_settings) runtime_hooks.use_saved_settings(slot);
}

void ResetSettingsToDefaults(int bRedraw) {
    if (runtime_hooks.reset_all_settings) runtime_hooks.reset_all_settings(bRedraw);
}

void GrayMenuBarCommands() {
    if (runtime_hooks.gray_menu_commands) runtime_hooks.gray_menu_commands();
}

void DeliverTouchInput() {
    // Runs on the timer thread and reads the pointer without a lock, so the hook has to be
    // installed before that thread starts and not be changed while it runs.
    if (runtime_hooks.deliver_touch) runtime_hooks.deliver_touch();
}

int ActivationBeepsWanted() {
    return runtime_hooks.activation_beeps ? runtime_hooks.activation_beeps() : 0;
}

void UpdateUserKeyMenuTexts(int which) {
    if (runtime_hooks.set_user_key_menu_texts) runtime_hooks.set_user_key_menu_texts(which);
}

void FreeVocabularyMaskLists() {
    if (runtime_hooks.free_mask_lists) runtime_hooks.free_mask_lists();
}

void NoteMarkedSequence(const char* sequence, int length, const char* text) {
    if (runtime_hooks.remember_marked_sequence)
        runtime_hooks.remember_marked_sequence(sequence, length, text);
}

void ImportIconFiles() {
    if (runtime_hooks.import_icons) runtime_hooks.import_icons();
}

void DeleteImportedIcon(const char* name) {
    if (runtime_hooks.delete_imported_icon) runtime_hooks.delete_imported_icon(name);
}

int DrawImportedIconFile(const char* name, plat::CSurface& picture) {
    // Without a hook the surface is left untouched, so on 0 the caller still has to fill it.
    return runtime_hooks.draw_icon_file ? runtime_hooks.draw_icon_file(name, picture) : 0;
}

int ConvertOldMemoryImageIcon(std::string& bytes) {
    // With no converter the bytes stay as they are and count as usable; 0 would declare the icon
    // broken.
    return runtime_hooks.convert_old_icon ? runtime_hooks.convert_old_icon(bytes) : 1;
}

int ShowPcMessageBox(const std::string& text, const std::string& caption, uint32_t type) {
    // 0 is no button's answer, so a caller asking a question has to handle it apart from yes or
    // no.
    return runtime_hooks.show_message_box ? runtime_hooks.show_message_box(text, caption, type) : 0;
}

int LoadMapImage(const char* path, int bAllAreas) {
    return runtime_hooks.load_map ? runtime_hooks.load_map(path, bAllAreas) : 0;
}

int ExportNotebookToDisk(const char* name) {
    return runtime_hooks.export_notebook_text ? runtime_hooks.export_notebook_text(name) : 0;
}

int ImportNotebookFromDisk() {
    return runtime_hooks.import_notebook_text ? runtime_hooks.import_notebook_text() : 0;
}

bool RestoreWordListDefaults() {
    // With no hook there are no word lists to replace, which counts as success; false is kept for
    // a list that could not be removed or copied.
    return runtime_hooks.restore_default_word_lists ? runtime_hooks.restore_default_word_lists() : true;
}

int ShowBluetoothMenuOfModule() {
    // A missing hook and a missing module give the same 0; the diagnostics menu answers it with an
    // error beep and skips its redraw.
    return runtime_hooks.show_bluetooth_menu ? runtime_hooks.show_bluetooth_menu() : 0;
}

int ShowBluetoothSpeakerMenu() {
    return runtime_hooks.show_bt_speaker_menu ? runtime_hooks.show_bt_speaker_menu() : 0;
}

void ShowAdvancedInfraredSetup() {
    if (runtime_hooks.show_advanced_ir_setup) runtime_hooks.show_advanced_ir_setup();
}
