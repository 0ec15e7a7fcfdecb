// Memory transfer: saving and opening device memory images (".mti" files), the toolbox vocabulary that
// every start loads from "Voc\Default\Toolbox.mti" (or "Simple.mti"), and the transfer menu.
//
//     SaveMtiToHostFile("/home/me/all.mti", 0, &error);      // the entire device; 1 saved
//     LoadMtiFromHostFile("/home/me/all.mti", MTI_MODE_LOAD, 0, &message);   // 1 loaded
//     LoadToolbox();                                          // at start-up and by SIMPLE- / FULL-TOOLBOX
//     LoadMtiBytes(bytes, MTI_MODE_ICONS, 0, &message);        // only the imported icons and scenes
//
// A load is all-or-nothing: the whole stream is read and checked (header, check values, block order,
// lengths, file names) and stored into the database image, whose old areas are kept aside until the end;
// the user-area files are written as one save set (vocab/saveset.h) only once the whole stream is read. A
// refused or failed load leaves the vocabulary and every file as they were. The stream itself is
// links/mti_stream.h. Main thread only.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "links/mti_stream.h"

// The image of one user area (1..6), or of the entire device (0), into a stream: 1 written, else 0 or a
// negative stream result.
int WriteMemoryImage(CMtiStreamWriter& out, int oneArea);
// The toolbox page (page 3) as a stream of its own (the built-in toolbox files are written with it).
int WriteToolboxImage(CMtiStreamWriter& out);

// Chosen pages and activities (the "Save Pages and Activities" rows): the activities are written first.
struct SMtiPagesChoice {
    std::vector<int> pages;
    std::vector<int> activities;
    bool bSingle = false;  // "Save a Page" / "Save an Activity": the one page or activity
};
// The header's kind text of the choice ("CORVALE PAGE", "CORVALE ACTIVITIES" ...).
const char* PagesKindText(const SMtiPagesChoice& choice);
// The chosen pages and activities of the current user area, with the recordings of their keys.
int WritePagesImage(CMtiStreamWriter& out, const SMtiPagesChoice& choice);

// The note at the data folder's root that names the image file a save into a host file is writing; the next
// start after that save was cut short (a kill, a power cut) removes the hidden temporary file it left beside
// the image (RemoveInterruptedImageSave).
inline constexpr const char* IMAGE_SAVE_NOTE_FILE = "MTISAVE.TXT";
void RemoveInterruptedImageSave();

// Saves into a host file (atomically). 1 saved; 0 with the stream result in *pError (MTI_DISK_FULL,
// MTI_DISK_ERROR ...); the old file is kept.
int SaveMtiToHostFile(const std::string& hostPath, int oneArea, int* pError);
int SavePagesToHostFile(const std::string& hostPath, const SMtiPagesChoice& choice, int* pError);
// Loads a host file: mode MTI_MODE_LOAD (erasing first) or MTI_MODE_MERGE, into one user area (1..6) or
// the entire device (0). 1 loaded; 0 with the user's message in *message (nothing changed).
int LoadMtiFromHostFile(const std::string& hostPath, int mode, int oneArea, std::string* message);
// The same on the bytes of a stream (the fuzz entry point uses it); the bytes are read where they are, so
// pass them with std::move when they are no longer needed.
int LoadMtiBytes(std::string bytes, int mode, int oneArea, std::string* message);
// Reads a memory image file of the entire device (a host path) for one user area (1..6) without storing or
// writing anything: the area files of its user areas, and of the shared dictionary area and (when the image
// brought infrared codes) the infrared area, by area. 1 read; 0 with why not in *message (the image is
// damaged, or not one of the entire device).
int ReadUserAreaOfImageFile(const std::string& hostPath, int userArea, std::map<int, std::string>* areaFiles,
                            std::string* message);
// The area file of an area (of user area userArea, or the shared dictionary or infrared area) that the
// newest memory image of the entire device kept in the folder Backups holds; images that do not read whole
// are passed over. 1 with its bytes and the image's file name; 0 when no image holds it.
int FindAreaFileInBackups(int area, int userArea, std::string* bytes, std::string* imageName);
// The same on the stream of any channel; on a link this device is the receiver: it answers every record and
// sends "?" when the load is refused or fails.
int LoadMtiFromChannel(CMtiChannel& channel, int mode, int oneArea, std::string* message);

// The transfer menu's actions: the PC dialog, the transfer under the progress pop-up, the message box. 1
// when done.
int SaveMtiFile(int oneArea);
int SavePagesMtiFile(const SMtiPagesChoice& choice, const std::string& proposedName);
int LoadMtiFile(int mode, int oneArea);

// Loads the toolbox page into the tools area from "Voc\Default\Toolbox.mti", or "Voc\Default\Simple.mti"
// while global_settings.SimpleMode is on. A missing or damaged file is reported and leaves the tools area
// as it was.
void LoadToolbox();

// Reads a memory image file (a DOS name) as a vocabulary overlay: into the current user area, or with
// bAllAreas into every user area. No version caution; a missing or damaged file is reported and changes
// nothing. 1 when the whole image was read.
int LoadMap(const char* path, int bAllAreas);

// "Save Notebook to Disk": the PC save dialog, then the notebook's text copied to the chosen file. 1 when
// written; a failure is told and leaves any old file as it was.
int ExportNotebookText(const char* name);
// "Load Notebook From Disk": the PC open dialog, the notebook's name spelled by the user (the file's name
// offered), then the text becomes that notebook of the current area. An existing notebook is replaced only
// after the user agrees. 1 when stored.
int ImportNotebookText();

// The notebook text form of a link: an 'N' record of type 176 (the read-only flag and the name), then the
// text in 'n' records of a count and the bytes, without block numbers. doing_mti is 4 while it travels.
constexpr int NOTEBOOK_NAME_FIELD_BYTES = 31;
int SendNotebookText(CMtiStreamWriter& out, const char* name, const std::string& text);
// Reads a notebook text the peer sends, answering each record, until "end": 1 with the text (zero bytes
// dropped), else 0 (more than a notebook holds) or the stream result.
int ReceiveNotebookText(CMtiChannel& channel, std::string* text);

// Infrared devices (links/irlearn.h). An infrared device file holds the header kind "CORVALE IR", the
// device's name record and its function records.
int SendIrTransferHeader(CMtiStreamWriter& out);
int ExportIrDevice(CMtiStreamWriter& out, int device);
// Saves one infrared device into a host file (atomically); as SaveMtiToHostFile.
int SaveIrDeviceToHostFile(const std::string& hostPath, int device, int* pError);
// "Save an IR device": the PC save dialog offering the device's name, the save, the message. 1 when saved.
int SaveIrDevice(int device);
// The device an infrared device load (MTI_MODE_IR_DEVICE) stores into: every incoming key of a device
// other than the internal devices 0 and 1 becomes a key of this device.
extern int mti_ir_device;
// LoadMtiFile of an infrared device file into mti_ir_device: 1 when loaded.
int LoadIrDeviceFile();

// TRANSFER-MEMORY-MENU.
int ShowTransferMenu();
// Registers TRANSFER-MEMORY-MENU.
void RegisterMtiFunctions();
