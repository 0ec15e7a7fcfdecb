// The vocabulary review log writer.
#include "links/serial.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/Settings.h"
#include "base/commport.h"
#include "base/fncodes.h"
#include "base/function_table.h"
#include "base/io.h"
#include "base/msgtext.h"
#include "base/timers.h"
#include "base/txt.h"
#include "base/upcalls.h"
#include "menus/vocreview.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "runtime/function.h"
#include "runtime/globals.h"
#include "runtime/keyqueue.h"
#include "screen/msgbox.h"

namespace {

constexpr int USER_AREAS = 6;
constexpr const char* REVIEW_FOLDER = "VocabReview";
constexpr int ENQ = 5;
constexpr size_t REVIEW_PIECE = 255;

// The path whose last append failed (and was told); empty while appends work.
std::string failed_path;

// The file's content with text appended, written through a temporary file. A file that exists but cannot
// be read is not replaced.
bool AppendToFile(const std::string& path, const char* bytes, size_t size) {
    std::string content;
    if (plat::GetFileAttributes(path) != plat::FILE_ATTR_INVALID && !plat::ReadWholeFile(path, content))
        return false;
    content.append(bytes, size);
    return plat::SaveFileAtomically(path, content);
}

void CreateReviewFolders() {
    if (!plat::FolderExists(REVIEW_FOLDER) && !plat::CreateFolder(REVIEW_FOLDER)) return;
    for (int area = 1; area <= USER_AREAS; ++area) {
        const std::string folder = std::string(REVIEW_FOLDER) + "\\" + std::to_string(area);
        if (!plat::FolderExists(folder)) plat::CreateFolder(folder);
    }
}

void TellFileCreateFailure(const std::string& path) {
    if (failed_path == path) return;
    failed_path = path;
    char text[MAX_MSGBOX_LEN + 1];
    std::snprintf(text, sizeof text, TXT[TXT_ERROR_CREATING], path.c_str());
    const std::string message = std::string(text) + "\n" + plat::GetLastFileError();
    DeviceMessageBox(MSGBOX_OK, message.c_str());
}

}  // namespace

int AppendVocabReview(const char* text) {
    if (review_path.empty() || !text || !text[0]) return 0;
    const bool newline = text[0] == '\r' || text[0] == '\n';
    const char* bytes = newline ? "\r\n" : text;
    const size_t size = newline ? 2 : std::strlen(text);
    const std::string path = review_path;
    if (!AppendToFile(path, bytes, size)) {
        CreateReviewFolders();
        if (!AppendToFile(path, bytes, size)) {
            TellFileCreateFailure(path);
            return -1;
        }
    }
    failed_path.clear();
    return 1;
}

namespace {

// Waits for a byte of the receive queue: the byte, -1 (time-out, link down, shutdown) or the cancel code.
int WaitReceivedByte(int timeout) {
    int timer = -1;
    int result = -1;
    for (;;) {
        result = TakeReceivedByte();
        if (result >= 0) break;
        if (bIsDeviceQuitting() || comm_port.bIsLinkDown()) break;
        if (timeout && timer < 0 && (timer = AllocTimer()) >= 0) StartTimer(timer, timeout);
        if (PopKeyEvent(0) == SERIAL_CANCEL_CODE) {
            result = SERIAL_CANCEL_CODE;
            break;
        }
        if (timer >= 0 && bTimerExpired(timer)) break;
        if (doing_mti)
            plat::SleepMs(0);
        else
            RunIdleStep(1);
    }
    if (timer >= 0) FreeTimer(&timer);
    return result;
}

// A closing marker pair (FUNC_MARK, code) at p is stepped over.
char* PastClosingMarker(char* p, int code) {
    if (uint8_t(p[0]) == FUNC_MARK && uint8_t(p[1]) == code) return p + 2;
    return p;
}

bool bSerialOutputApplies(int phase) {
    const int internal = (status.RemoteType == 0 || status.OutInternal) ? 1 : 0;
    return status.Output && phase == internal;
}

int RunOutputMarker(int, int bExecute) {
    if (!bExecute) return 1;
    output_pending = uint8_t(status.Output);
    key_text_pos = LogTextUntilCode(key_text_pos);
    return 1;
}

int RunSerialOutputMarker(int code, int bExecute) {
    if (!bExecute) return 1;
    output_pending = uint8_t(status.Output);
    if (key_text_pos) key_text_pos = SendTextToSerialOutput(key_text_pos, code == FN_IBM_MARKER);
    return 1;
}

}  // namespace

// A busy byte (ENQ) says the peer is working (switching or erasing a user area): the wait goes on without a
// time-out, until the next byte, the cancel key or the link going down.
int ReadSerialByte(int timeout) {
    for (;;) {
        const int byte = WaitReceivedByte(timeout);
        if (byte != ENQ) return byte;
        timeout = 0;
    }
}

void ResetSerialInput() {
    ResetReceiveQueue();
    // The first key's text goes out as the setting stands, like every later one.
    output_pending = uint8_t(int(status.Output));
}

char* LogTextUntilCode(char* text) {
    if (!text) return nullptr;
    char* end = text;
    while (*end && !bIsLeadByte(uint8_t(*end)))
        ++end;
    for (char* piece = text; status.Output && piece < end; piece += REVIEW_PIECE) {
        const std::string bytes(piece, std::min(REVIEW_PIECE, size_t(end - piece)));
        AppendVocabReview(bytes.c_str());
    }
    return PastClosingMarker(end, FN_OUTPUT_MARKER);
}

char* SendTextToSerialOutput(char* text, int phase) {
    const int own_marker = phase ? FN_IBM_MARKER : FN_MAC_MARKER;
    char* p = text;
    while (*p) {
        if (!bIsLeadByte(uint8_t(*p))) {
            if (bSerialOutputApplies(phase)) SerialOutputChar(uint8_t(*p));
            ++p;
            continue;
        }
        const int code = uint8_t(p[1]);
        if (code != FN_MOUSE_MOVE && code != FN_MOUSE_SET) {
            if (uint8_t(p[0]) == FUNC_MARK && code == own_marker) return p + 2;
            return PastClosingMarker(p, FN_OUTPUT_MARKER);
        }
        p = GetNextItem(p);
        if (fn_code && bSerialOutputApplies(phase)) ExecuteFunction(1);
    }
    return p;
}

int SerialOutputChar(int) {
    return 0;
}

void RegisterSerialFunctions() {
    RegisterFunctionHandler(FN_OUTPUT_MARKER, RunOutputMarker);
    RegisterFunctionHandler(FN_IBM_MARKER, RunSerialOutputMarker);
    RegisterFunctionHandler(FN_MAC_MARKER, RunSerialOutputMarker);
}
