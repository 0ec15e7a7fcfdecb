// The program's services that the device code (runtime, vocab, screen, menus, speech) calls. They live
// above it: the program's top (start-up, the window procedure, the menu bar), the links and the PC tools,
// which install them at start-up (InstallServiceHooks); until then each call does nothing and answers 0.
//
//     RunRuntimeFunction(FN_CLEAR_DISPLAY);   // through the function dispatcher
//     SpeakMenuText("equals");                // one utterance through the speech front end
//     RequestShutDown(1, 1);                  // the orderly exit, saving
//
// Main thread only, except DeliverTouchInput (the timer thread's touch acceptance).
#pragma once

#include <cstdint>
#include <string>

class CSettings;
namespace plat {
class CSurface;
}

struct SRuntimeHooks {
    int (*execute_function)(int code) = nullptr;  // runs a function code as a stored message would
    void (*show_system_lock_message)() = nullptr;
    void (*draw_link_lamp)() = nullptr;
    void (*select_kbd_layout)(int layout) = nullptr;       // 0..11
    void (*shut_down)(int bSave, int iSaveArg) = nullptr;  // the orderly exit
    int (*run_idle_tasks)(int bPump) = nullptr;
    int (*speak_text)(const char* text) = nullptr;  // queued as one utterance; below 0 when speech failed
    void (*set_main_title)() = nullptr;
    void (*reload_device)() = nullptr;  // global settings, vocabulary and settings of the current area anew
    int (*append_output)(const char* text) = nullptr;  // to the output method; below 1 when it failed
    void (*set_output_routing)(int bOn) = nullptr;     // the output flag of the text being played
    int (*pop_key_event)() = nullptr;                  // the next key code, -1 none (never waits)
    void (*stop_speech)() = nullptr;                   // what is being said and queued ends
    void (*load_toolbox)() = nullptr;
    void (*use_saved_settings)(const CSettings& slot) = nullptr;
    void (*reset_all_settings)(int bRedraw) = nullptr;
    void (*gray_menu_commands)() = nullptr;  // the menu-bar commands a device menu grays
    void (*deliver_touch)() = nullptr;       // the touch accepted by the touch timing
    int (*activation_beeps)() = nullptr;     // the PC preference "activation beeps"
    void (*set_user_key_menu_texts)(int which) = nullptr;
    void (*free_mask_lists)() = nullptr;
    void (*remember_marked_sequence)(const char* sequence, int length, const char* text) = nullptr;
    void (*import_icons)() = nullptr;  // the icon import dialog, then the imported icons' categories
    void (*delete_imported_icon)(const char* name) = nullptr;
    int (*draw_icon_file)(const char* name, plat::CSurface& picture) = nullptr;
    int (*convert_old_icon)(std::string& bytes) = nullptr;
    int (*show_message_box)(const std::string& text, const std::string& caption, uint32_t type) = nullptr;
    int (*load_map)(const char* path, int bAllAreas) = nullptr;  // a memory image as an overlay
    int (*export_notebook_text)(const char* name) = nullptr;     // a notebook's text to a PC file
    int (*import_notebook_text)() = nullptr;                     // a PC text file as a notebook
    bool (*restore_default_word_lists)() = nullptr;  // false when a list could not be removed or copied
    int (*show_bluetooth_menu)() = nullptr;          // 0 when no Bluetooth module is set up
    int (*show_bt_speaker_menu)() = nullptr;
    void (*show_advanced_ir_setup)() = nullptr;  // the advanced infrared settings
};
extern SRuntimeHooks runtime_hooks;

int RunRuntimeFunction(int code);
void ShowLockRefusal();
void DrawOutputLinkLamp();
void SelectKeyboardLayout(int layout);
void ShutDownWithSaving();
// The orderly exit (bSave: the notebook, the database and the data log are saved first).
void RequestShutDown(int bSave, int iSaveArg);
int RunIdleStep(int bPump);
int SpeakMenuText(const char* text);
void SetWindowTitle();
// Reads the global settings and the current user area from the files again and shows them.
void ReloadDeviceFromFiles();
int AppendToOutput(const char* text);
void SetOutputRouting(int bOn);
int PopMenuKey();
void StopSpeaking();
// Loads the Toolbox vocabulary (its memory image).
void LoadToolboxVocabulary();
// Takes a saved-settings slot into the running settings.
void TakeSavedSettings(const CSettings& slot);
// Every user-area setting to its default.
void ResetSettingsToDefaults(int bRedraw);
void GrayMenuBarCommands();
void DeliverTouchInput();
// 1 when the PC preference asks for a beep at each activation.
int ActivationBeepsWanted();
// The user-key items of the menu bar show their keys' messages (which: one key, 0 all).
void UpdateUserKeyMenuTexts(int which);
void FreeVocabularyMaskLists();
void NoteMarkedSequence(const char* sequence, int length, const char* text);
void ImportIconFiles();
// The BlueTooth Menu (0: no module, nothing shown) and the Bluetooth Speaker Menu.
int ShowBluetoothMenuOfModule();
int ShowBluetoothSpeakerMenu();
void DeleteImportedIcon(const char* name);
// An icon that no library holds, drawn from its own picture file (an imported icon) over the whole of
// `picture` (a 32-bit surface of the picture size) on white; 0 when there is no such picture.
int DrawImportedIconFile(const char* name, plat::CSurface& picture);
// An imported icon of a memory image older than version 350, still in the device's raw 8-bit format, becomes
// a PNG picture in place; 1 when the bytes hold a picture afterwards (other pictures are left as they are,
// and so is everything without PC tools to convert it), 0 for a broken raw icon.
int ConvertOldMemoryImageIcon(std::string& bytes);
// The PC message box (answered by the test scripts in tests); 0 when none could be shown.
int ShowPcMessageBox(const std::string& text, const std::string& caption, uint32_t type);
// Reads a memory image file (a DOS name) into the current user area, or into every user area; 1 when the
// whole image was read.
int LoadMapImage(const char* path, int bAllAreas);
// "Save Notebook to Disk": the named notebook's text to a file the user chooses; 1 when written.
int ExportNotebookToDisk(const char* name);
// "Load Notebook From Disk": a text file the user chooses becomes a notebook of the current area.
int ImportNotebookFromDisk();
// The user's word lists give way to the default ones; false when a list could not be removed or copied
// (true when no PC tools are there to keep word lists).
bool RestoreWordListDefaults();
// "ADVANCED INFRARED SETUP MENU" of the infrared links.
void ShowAdvancedInfraredSetup();
