// E-mailing a memory-transfer file, a screen capture or a vocabulary document: the file is packed into a
// ZIP archive of its own in "EmailZIPs" below the data folder and handed to the desktop's mail composer
// (xdg-email), which opens a new mail with the archive attached.
//
//     if (LoadMapi() == 0) ... e-mail is possible ...
//     SendFileByEmail(IDM_EMAIL_MTI, "");              // asks which .mti file, then mails area1.zip
//     std::string zip = BuildEmailZipBytes({host_path}); // the archive itself (deflate, PKWARE layout)
//
// Main thread only.
#pragma once

#include <string>
#include <vector>

// 0 when the mail hand-off is installed, 2 when it is not.
int LoadMapi();
// Nothing is held between mails; kept for the shutdown sequence.
void UnloadMapi();

// The archive of the files (host paths), each entry named by the file's leaf name. false with the reason
// in *error when a file cannot be read.
bool BuildEmailZipBytes(const std::vector<std::string>& host_paths, std::string* zip, std::string* error);
// "area1.mti" gives "area1.zip"; a name without '.' gets ".zip" appended.
std::string MakeEmailZipName(const std::string& leaf_name);

// The e-mail menu commands (IDM_EMAIL_MTI, _BMP, _RTF of pctools/prefs.h): the file is path or, when path
// is empty, chosen in the PC open dialog (which offers the command's recent file). Every failure is told in
// a message box naming the file, a missing mail program too. 1 when the mail composer was started.
int SendFileByEmail(int command, const std::string& path);
// The PC open dialog for the kind of file of the command; "" when cancelled.
std::string ChooseFileToEmail(int command);
