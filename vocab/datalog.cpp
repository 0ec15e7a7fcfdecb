// The data log: one text buffer of timed language events, saved as VOC\DATA.LOG.
#include "vocab/datalog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/GlobalSettings.h"
#include "base/clock.h"
#include "base/fncodes.h"
#include "base/function_table.h"
#include "base/io.h"
#include "base/msgtext.h"
#include "base/popups.h"
#include "base/txt.h"
#include "base/upcalls.h"
#include "platform/filedialog.h"
#include "platform/files.h"
#include "runtime/globals.h"
#include "runtime/keyqueue.h"
#include "screen/page.h"
#include "vocab/dbfiles.h"

CDataLog data_log;

namespace {

// The progress window is up while the log is written, and gone before a failure is told.
template <typename Write>
bool bWrittenShowingProgress(const Write& write) {
    const std::unique_ptr<BusyPopup> writing = ShowBusyPopup(TXT_PLEASE_WAIT, 0, PROGRESS_PLAIN);
    return write();
}

constexpr const char* LOG_FILE = "VOC\\DATA.LOG";
constexpr const char* CAUTION_LINE = "        ### CAUTION ###";
constexpr int DATE_LINE_LEN = 23;     // "*[YY-MM-DD=26-12-13]*" CR LF
constexpr int DATE_TEXT_OFFSET = 11;  // after "*[YY-MM-DD="
constexpr int DATE_TEXT_LEN = 8;

const std::string& Header() {
    static const std::string header = std::string(CAUTION_LINE) +
                                      "\r\n"
                                      "The following data represents personal communication.\r\n"
                                      "Please respect privacy accordingly.\r\n\r\n"
                                      "Language Activity Monitor data from RUV-2\r\n"
                                      "Version 2.00\r\n"
                                      "Haldric Osvane Company\r\n\r\n";
    return header;
}

bool bIsDateLine(const char* line, int length) {
    return length == DATE_LINE_LEN && std::strncmp(line, "*[YY", 4) == 0;
}

// The end of the line that starts at offset (after its LF, or the end of the text).
int LineEnd(const char* text, int used, int offset) {
    const void* lf = std::memchr(text + offset, '\n', size_t(used - offset));
    return lf ? int(static_cast<const char*>(lf) - text) + 1 : used;
}

DeviceClock Now() {
    DeviceClock now{};
    ReadClock(&now);
    return now;
}

}  // namespace

CDataLog::CDataLog() : m_pszData(static_cast<char*>(std::calloc(DATA_LOG_SIZE + 1, 1))) {
    ZEPH_ASSERT(m_pszData);
}

// The log is saved by the orderly shutdown; a save from a global destructor would run after the platform
// has gone.
CDataLog::~CDataLog() {
    std::free(m_pszData);
}

const char* GetDataLogHeader() {
    return Header().c_str();
}

void CDataLog::Start() {
    m_bModified = 0;
    m_iUsed = 0;
    m_pLastDate = nullptr;
    plat::FileHandle file =
        plat::OpenFile(LOG_FILE, plat::FILE_ACCESS_READ, plat::EFileCreation::OPEN_EXISTING);
    // A missing or empty file starts an empty log, not modified: nothing was logged that a save or the
    // notice after an unclean end could name.
    if (file == plat::INVALID_FILE) return;
    // Read no more than the header and a full buffer: a huge file is cut, never loaded whole.
    std::string bytes(Header().size() + DATA_LOG_SIZE, '\0');
    size_t total = 0;
    for (size_t got = 1; got > 0 && total < bytes.size(); total += got) {
        if (!plat::ReadFile(file, bytes.data() + total, bytes.size() - total, got)) break;
    }
    plat::CloseFile(file);
    LoadBytes(bytes.data(), total);
}

void CDataLog::LoadBytes(const char* data, size_t size) {
    const std::string& header = Header();
    const size_t probe = std::min(size, header.size());
    const bool has_header = std::string_view(data, probe).find(CAUTION_LINE) != std::string_view::npos;
    const size_t start = has_header ? probe : 0;
    const size_t length = std::min(size - start, size_t(DATA_LOG_SIZE));
    if (m_pszData) std::memcpy(m_pszData, data + start, length);
    m_iUsed = m_pszData ? int(length) : 0;
    if (m_pszData) m_pszData[m_iUsed] = '\0';
    IndexDateLines();
}

void CDataLog::IndexDateLines() {
    m_pLastDate = nullptr;
    for (int offset = 0; offset < m_iUsed;) {
        const int end = LineEnd(m_pszData, m_iUsed, offset);
        if (bIsDateLine(m_pszData + offset, end - offset))
            m_pLastDate = m_pszData + offset + DATE_TEXT_OFFSET;
        offset = end;
    }
}

void CDataLog::Append(const char* text, int length) {
    length = std::min(length, DATA_LOG_SIZE - m_iUsed);
    std::memcpy(m_pszData + m_iUsed, text, size_t(length));
    m_iUsed += length;
    m_pszData[m_iUsed] = '\0';
}

// Drops the oldest lines up to the first line boundary at or past DATA_LOG_PRUNE bytes; the newest date
// line among them stays at the top so the kept events keep their day.
void CDataLog::Prune() {
    std::string kept_date;
    int offset = 0;
    while (offset < m_iUsed && offset < DATA_LOG_PRUNE) {
        const int end = LineEnd(m_pszData, m_iUsed, offset);
        if (bIsDateLine(m_pszData + offset, end - offset))
            kept_date.assign(m_pszData + offset, size_t(end - offset));
        offset = end;
    }
    const int rest = m_iUsed - offset;
    std::memmove(m_pszData + kept_date.size(), m_pszData + offset, size_t(rest));
    std::memcpy(m_pszData, kept_date.data(), kept_date.size());
    m_iUsed = int(kept_date.size()) + rest;
    m_pszData[m_iUsed] = '\0';
    IndexDateLines();
}

void CDataLog::AddEvent(const char* text, const char* kind) {
    if (!m_pszData) return;
    m_bModified = 1;
    const DeviceClock now = Now();
    // An event longer than the whole buffer keeps its beginning.
    const int text_len = std::min(int(std::strlen(text)), DATA_LOG_SIZE - DATA_LOG_PRUNE - 100);
    if (m_iUsed + text_len + 50 > DATA_LOG_SIZE) Prune();
    char date[DATE_TEXT_LEN + 1];
    std::snprintf(date, sizeof date, "%02d-%02d-%02d", now.year % 100, now.month % 100, now.day % 100);
    if (!m_pLastDate || std::strncmp(m_pLastDate, date, DATE_TEXT_LEN) != 0) {
        char line[DATE_LINE_LEN + 1];
        std::snprintf(line, sizeof line, "*[YY-MM-DD=%s]*\r\n", date);
        Append(line, DATE_LINE_LEN);
        m_pLastDate = m_pszData + m_iUsed - DATE_LINE_LEN + DATE_TEXT_OFFSET;
    }
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", now.hour % 100, now.minute % 100, now.second % 100);
    const std::string body(text, size_t(text_len));
    const bool bare = body == "RECORD ON" || body == "RECORD OFF";
    const std::string line = bare ? std::string(time) + " " + body + "\r\n"
                                  : std::string(time) + " " + kind + " \"" + body + "\"\r\n";
    Append(line.data(), int(line.size()));
}

void CDataLog::Clear(int bNoAsk) {
    if (!bNoAsk && !ConfirmOnDevice(TXT[TXT_DELETE_ALL_LOGGED_DATA])) return;
    m_iUsed = 0;
    if (m_pszData) m_pszData[0] = '\0';
    m_bModified = 1;
    m_pLastDate = nullptr;
}

bool CDataLog::WriteFile(const char* dosName) {
    std::string bytes = Header();
    bytes.append(m_pszData, size_t(m_iUsed));
    if (bWrittenShowingProgress([&] { return plat::SaveFileAtomically(dosName, bytes); })) {
        std::snprintf(m_szPath, sizeof m_szPath, "%s", dosName);
        return true;
    }
    char message[MAX_MSGBOX_LEN + 1];
    std::snprintf(message, sizeof message, "Error opening file %s.", dosName);
    TellOnDevice(message);
    return false;
}

int CDataLog::Save(int bToLogFile) {
    if (!m_pszData) return 0;
    if (bToLogFile) {
        if (!m_bModified) return 0;
        // A failed save keeps the modified flag, so the next save tries again.
        if (!WriteFile(LOG_FILE)) return -1;
        m_bModified = 0;
        return 1;
    }
    if (m_iUsed == 0) return 0;
    // Save location 0 is the device's data link, which this platform does not have.
    if (global_settings.LogDestination == LOG_TO_OUTPUT_METHOD) return 0;
    return ExportToFolder();
}

int CDataLog::ExportToFolder() {
    std::string path;
    if (!ChooseSaveFileOnDevice(&path, ".txt", RECENT_FOLDER_RUV)) return 0;
    return WriteExport(path, "Error opening file %s.");
}

int CDataLog::WriteExport(const std::string& hostPath, const char* failureFormat) {
    std::string bytes = Header();
    bytes.append(m_pszData, size_t(m_iUsed));
    const bool written =
        bWrittenShowingProgress([&] { return plat::SaveHostFileAtomically(hostPath, bytes); });
    char message[MAX_MSGBOX_LEN + 1];
    std::snprintf(message, sizeof message, written ? TXT[TXT_RUV_DATA_SAVED_TO] : failureFormat,
                  hostPath.c_str());
    TellOnDevice(message);
    return written ? 1 : -1;
}

int CDataLog::SaveToDestination() {
    return global_settings.LogDestination == LOG_TO_OUTPUT_METHOD ? ExportAs() : Save(0);
}

int CDataLog::ExportAs() {
    if (test_mode == RANDOM_KEYS_TEST || !m_pszData || m_iUsed == 0) return 0;
    // A key held when the dialog opens does not repeat behind it.
    StopKeyTimer();
    std::string path;
    if (!plat::AskSaveFileName({"Save As", {{"All Files", "*.*"}}, "", "", "qjruv.txt"}, &path)) return 0;
    m_bModified = 1;
    if (Save(1) < 0) return -1;
    return WriteExport(path, "Error creating %s");
}

void LogPageTransition(int currentPage, const char* currentName, int newPage, const char* newName) {
    if (!global_settings.DataLogging || newPage == TOOLBOX_PAGE || currentPage == TOOLBOX_PAGE) return;
    if (currentPage == newPage || (!currentName[0] && !newName[0])) return;
    const std::string text = std::string("Page transition from ") + currentName + " to " + newName;
    data_log.AddEvent(text.c_str(), "CTL");
}

void LogMarkedText() {
    if (!key_text_pos) return;
    char* start = key_text_pos;
    char* end = start;
    while (*end && !bIsLeadByte(uint8_t(*end)))
        ++end;
    if (global_settings.DataLogging && end > start)
        data_log.AddEvent(std::string(start, size_t(end - start)).c_str(), "CTL");
    key_text_pos = end;
    // The closing marker is skipped with the text it closes.
    if (uint8_t(end[0]) == FUNC_MARK && uint8_t(end[1]) == FN_RUV_MARKER) key_text_pos = end + 2;
}

void RegisterDataLogFunctions() {
    RegisterFunctionHandler(FN_RUV_MARKER, [](int, int bExecute) {
        if (bExecute) LogMarkedText();
        return 1;
    });
}
