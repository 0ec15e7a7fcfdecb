// The File Organizer: the device screen from which a user copies, moves and deletes files of the PC without
// the PC's desktop. Each operation picks its files and its destination with the file browser
// (screen/filebrws.h); every copy lands only in the folder the user chose, and a file that cannot be copied,
// moved or deleted is named to the user while the original stays as it was.
//
//     ShowFileOrganizerMenu();     // FILE-ORGANIZER (function code 9)
//
// Main thread only.
#pragma once

// The rows of the File Organizer menu, in table order (a menu key is the index of its row).
enum EFileOrganizerItem {
    ORGANIZER_COPY,
    ORGANIZER_MOVE,
    ORGANIZER_DELETE,
    ORGANIZER_CANCEL,
    ORGANIZER_OK,
    ORGANIZER_ITEMS
};

void ShowFileOrganizerMenu();
void CopyFiles();
void MoveFiles();
void DeleteFiles();

// Registers FN_FILE_ORGANIZER.
void RegisterFileOrganizerFunctions();
