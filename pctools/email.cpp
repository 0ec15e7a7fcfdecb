// ZIP archives for e-mail, written with zlib, and the hand-off to the mail composer.
#include "pctools/email.h"

#include <zlib.h>

#include <cstdint>

#include "base/lebytes.h"
#include "base/txt.h"
#include "pctools/ATtools.h"
#include "pctools/prefs.h"
#include "platform/datafolder.h"
#include "platform/filedialog.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/text.h"

namespace {

// Packs a file into a ZIP archive built in memory, saves it and passes its path to the mail
// program. SendFileByEmail drives this: it settles the file, checks that mail is possible, has
// BuildEmailZipBytes make the archive and saves it before the hand-off. MakeEntry works out an
// entry's checksum and sizes first, because WriteArchive puts them in front of the data. Nothing
// is kept between calls.
constexpr size_t MAX_MAILED_FILE_BYTES = size_t(1) << 30;
constexpr uint16_t ZIP_VERSION = 20;
// Matches level 9 in DeflateRaw. Bit 3 stays clear, so readers expect the checksum and sizes in
// the local header, not after the data.
constexpr uint16_t ZIP_FLAGS_MAX_COMPRESSION = 2;
constexpr uint16_t ZIP_METHOD_DEFLATE = 8;
constexpr const char* ZIP_FOLDER = "EmailZIPs";

// One file ready to be written. crc and size describe the original contents; the compressed size
// is taken from data.size().
struct SZipEntry {
    std::string name;
    std::string data;  // raw deflate stream
    uint32_t crc = 0;
    uint32_t size = 0;
    uint16_t dos_time = 0;
    uint16_t dos_date = 0;
};

std::string LeafName(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The zlib stream of compress2 at level 9 without its 2-byte header and 4-byte Adler-32 trailer.
bool DeflateRaw(const std::string& contents, std::string* raw) {
    uLongf length = compressBound(uLong(contents.size()));
    std::string buffer(length, '\0');
    // length goes in as the room in the buffer and comes back as the bytes used. ZIP wants bare
    // deflate data, so 2 + 4 = 6 bytes go: a 20-byte stream leaves 14, starting at offset 2.
    if (compress2(reinterpret_cast<Bytef*>(buffer.data()), &length,
                  reinterpret_cast<const Bytef*>(contents.data()), uLong(contents.size()), 9) != Z_OK ||
        length < 6)
        return false;
    *raw = buffer.substr(2, length - 6);
    return true;
}

bool MakeEntry(const std::string& host_path, SZipEntry* entry, std::string* error) {
    std::string contents;
    if (!plat::ReadHostFile(host_path, contents, MAX_MAILED_FILE_BYTES) ||
        !DeflateRaw(contents, &entry->data)) {
        *error = plat::GetLastFileError();
        return false;
    }
    entry->name = LeafName(host_path);
    // ZIP checks the unpacked file, so the checksum runs over the original contents, not the
    // deflated data.
    entry->crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(contents.data()), uInt(contents.size())));
    entry->size = uint32_t(contents.size());
    plat::GetHostFileDosTime(host_path, &entry->dos_date, &entry->dos_time);
    return true;
}

// The fields from "version needed" to "extra length", shared by the local header and the central entry.
void PutCommonHeader(std::string& out, const SZipEntry& entry) {
    AppendLe16(out, ZIP_VERSION);
    AppendLe16(out, ZIP_FLAGS_MAX_COMPRESSION);
    AppendLe16(out, ZIP_METHOD_DEFLATE);
    AppendLe16(out, entry.dos_time);
    AppendLe16(out, entry.dos_date);
    AppendLe32(out, entry.crc);
    AppendLe32(out, uint32_t(entry.data.size()));
    AppendLe32(out, entry.size);
    AppendLe16(out, uint32_t(entry.name.size()));
    AppendLe16(out, 0);
}

// The directory at the end points back to each local header, so the offsets are noted while the
// entries are written. Example: one file with a 9-byte name and 100 bytes of deflated data takes
// 30 + 9 + 100 = 139 bytes; the directory then starts at 139 and is 46 + 9 = 55 bytes long, and 22
// closing bytes make 216.
std::string WriteArchive(const std::vector<SZipEntry>& entries) {
    std::string zip;
    std::vector<uint32_t> offsets;
    for (const SZipEntry& entry : entries) {
        offsets.push_back(uint32_t(zip.size()));
        zip += "PK\x03\x04";
        PutCommonHeader(zip, entry);
        zip += entry.name + entry.data;
    }
    const uint32_t directory_offset = uint32_t(zip.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        zip += "PK\x01\x02";
        AppendLe16(zip, ZIP_VERSION);
        PutCommonHeader(zip, entries[i]);
        AppendLe16(zip, 0);  // comment length
        AppendLe16(zip, 0);  // disk number
        AppendLe16(zip, 0);  // internal attributes
        AppendLe32(zip, 0);  // external attributes
        AppendLe32(zip, offsets[i]);
        zip += entries[i].name;
    }
    // Measured before the closing record is added, which must not count as part of the directory.
    const uint32_t directory_size = uint32_t(zip.size()) - directory_offset;
    zip += "PK\x05\x06";
    AppendLe16(zip, 0);
    AppendLe16(zip, 0);
    AppendLe16(zip, uint32_t(entries.size()));
    AppendLe16(zip, uint32_t(entries.size()));
    AppendLe32(zip, directory_size);
    AppendLe32(zip, directory_offset);
    AppendLe16(zip, 0);
    return zip;
}

// The text must take one string argument and no other. A result over 1023 characters is cut, still
// zero-terminated.
std::string Format(int text_id, const std::string& argument) {
    char text[1024];
    std::snprintf(text, sizeof text, TXT[text_id], argument.c_str());
    return text;
}

// Without a mail program nothing can be sent: the user hears it when trying, with the file's name.
void TellNoMailProgram(const std::string& file) {
    ShowMessageBox("No e-mail program was found on this computer, so \"" +
                       plat::Utf8ToCp1252(LeafName(file)) +
                       "\" cannot be sent by e-mail.\n\nInstall an e-mail program, then try again.",
                   "", plat::MB_OK | plat::MB_ICONINFORMATION);
}

struct SEmailFilter {
    int command;
    int text_id;
    const char* pattern;
};

constexpr SEmailFilter EMAIL_FILTERS[] = {{IDM_EMAIL_MTI, TXT_MTI_FILES_2145, "*.mti"},
                                          {IDM_EMAIL_BMP, TXT_BMP_FILES, "*.bmp"},
                                          {IDM_EMAIL_RTF, TXT_RTF_FILES, "*.rtf"}};

}  // namespace

int LoadMapi() {
    return plat::IsMailProgramAvailable() ? 0 : 2;
}

void UnloadMapi() {}

// Stops at the first file that fails and leaves *zip untouched then, since the archive is written
// after the last entry has been made.
bool BuildEmailZipBytes(const std::vector<std::string>& host_paths, std::string* zip, std::string* error) {
    std::vector<SZipEntry> entries(host_paths.size());
    for (size_t i = 0; i < host_paths.size(); ++i)
        if (!MakeEntry(host_paths[i], &entries[i], error)) return false;
    *zip = WriteArchive(entries);
    return true;
}

// Cuts at the last dot, so "a.b.mti" gives "a.b.zip". Pass a leaf name: with a path, a dot in a
// folder name could be taken for the extension's.
std::string MakeEmailZipName(const std::string& leaf_name) {
    const size_t dot = leaf_name.rfind('.');
    return (dot == std::string::npos ? leaf_name : leaf_name.substr(0, dot)) + ".zip";
}

std::string ChooseFileToEmail(int command) {
    plat::SOpenFilesRequest request;
    request.title = TXT[TXT_SELECT_A_FILE_TO];
    for (const SEmailFilter& filter : EMAIL_FILTERS)
        if (filter.command == command) request.filters.push_back({TXT[filter.text_id], filter.pattern});
    if (command == IDM_EMAIL_BMP) request.filters.push_back({TXT[TXT_ALL_FILES], "*.*"});
    // The file used last for the command is offered (a memory image just saved, for "E-mail MTI").
    const std::string recent = GetRecentFile(command);
    // "/home/me/area1.mti" gives start folder "/home/me" and default name "area1.mti". Without a
    // slash the dialog starts in the data folder.
    const size_t slash = recent.rfind('/');
    request.start_folder = slash == std::string::npos ? plat::GetDataFolder() : recent.substr(0, slash);
    if (slash != std::string::npos) request.default_name = recent.substr(slash + 1);
    std::string path;
    return plat::AskOpenFileName(request, &path) ? path : std::string();
}

int SendFileByEmail(int command, const std::string& path) {
    const std::string file = path.empty() ? ChooseFileToEmail(command) : path;
    if (file.empty()) return 0;
    // Asked after the file is settled, so that the message can name it, and before the work of
    // packing.
    if (LoadMapi() != 0) {
        TellNoMailProgram(file);
        return 0;
    }
    std::string zip;
    std::string error;
    if (!BuildEmailZipBytes({file}, &zip, &error)) {
        ShowMessageBox(Format(TXT_ERROR_OPENING_FILE_2041, file) + "\n\n" + error, "", plat::MB_ICONERROR);
        return 0;
    }
    // Files that differ only in extension share an archive name: area1.mti and area1.bmp both go
    // to area1.zip.
    const std::string zip_name = std::string("\\") + ZIP_FOLDER + "\\" + MakeEmailZipName(LeafName(file));
    plat::CreateFolder(ZIP_FOLDER);
    if (!plat::SaveFileAtomically(zip_name, zip)) {
        ShowMessageBox(Format(TXT_ERROR_CREATING, zip_name) + "\n\n" + plat::GetLastFileError(), "",
                       plat::MB_ICONERROR);
        return 0;
    }
    // The archive stays on disk when no mail can be made of it: the user is told where.
    const std::string zip_path = plat::ResolvePathOrEmpty(zip_name);
    // Captures copies, so it can still be run after this function has returned.
    const auto tell_not_sent = [zip_path, file] {
        ShowMessageBox("The e-mail program could not be started to send \"" +
                           plat::Utf8ToCp1252(LeafName(file)) + "\".\n\nThe file to send is saved as " +
                           plat::Utf8ToCp1252(zip_path) + ".",
                       "", plat::MB_OK | plat::MB_ICONINFORMATION);
    };
    if (!plat::OpenMailWithAttachment(zip_path, tell_not_sent)) {
        tell_not_sent();
        return 0;
    }
    return 1;
}
