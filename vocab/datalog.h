// The data log: with the time of day, what the user said and did (utterances, prediction choices, page
// changes, user-area switches, marked text), for a clinician to review. It is one text buffer of at most
// DATA_LOG_SIZE bytes in memory, saved as VOC\DATA.LOG behind a short privacy header and exportable as a
// text file. Logging is on while global_settings.DataLogging is 1; the callers test it.
//
//     data_log.Start();                        // at start-up: VOC\DATA.LOG read back
//     data_log.AddEvent("I want juice", "SEM");
//     data_log.Save(1);                        // at shutdown: written when it changed
//
// Lines (Windows-1252, CR LF): a date line "*[YY-MM-DD=26-12-13]*" before the first event of a day, then
// event lines: 14:02:11 SEM "I want juice". Main thread only.
#pragma once

#include <cstddef>
#include <string>

constexpr int DATA_LOG_SIZE = 250000;
// global_settings.LogDestination: the output method; the other values (an SD card, a USB disk) name disks.
constexpr int LOG_TO_OUTPUT_METHOD = 0;
// Pruning drops at least this many bytes of the oldest lines at once.
constexpr int DATA_LOG_PRUNE = 10000;

class CDataLog {
public:
    CDataLog();
    ~CDataLog();
    CDataLog(const CDataLog&) = delete;
    CDataLog& operator=(const CDataLog&) = delete;

    // Reads VOC\DATA.LOG (an empty log when it is missing, empty or unreadable); modified := 0.
    void Start();
    // Takes the log text from the bytes of a log file (with or without its header), at most DATA_LOG_SIZE
    // bytes of it.
    void LoadBytes(const char* data, size_t size);
    // Appends one event of a kind ("SEM", "CTL" ...); "RECORD ON" and "RECORD OFF" are written without kind.
    void AddEvent(const char* text, const char* kind);
    // Empties the log; unless bNoAsk only after the user agreed.
    void Clear(int bNoAsk);
    // bToLogFile: writes VOC\DATA.LOG when the log changed (header and text, replaced atomically). 1
    // written, 0 nothing to write, -1 failed (the user was told; the buffer and its modified flag are kept).
    // Otherwise the export to global_settings.LogDestination: to the output method it goes to the device's
    // data link, which this platform does not have (nothing is written); to a disk the user chooses a
    // folder ("Select Save Directory") and spells a name, the log goes to NAME.txt there (an existing file
    // only after the user agreed to replace it) and the user is told where it went or that it failed.
    // Nothing while the log is empty.
    int Save(int bToLogFile);
    // "Save Data Log": where global_settings.LogDestination says; to the output method (the PC itself) the
    // PC's Save As dialog (ExportAs), to a disk the folder export of Save(0). 1 written, 0 nothing, -1
    // failed.
    int SaveToDestination();
    // "Save Data Log": the Save As dialog (offering "qjruv.txt"), then VOC\DATA.LOG saved and the same
    // header and text written to the chosen file; the user is told where it went or that it failed. Nothing
    // while the log is empty or in the random-keys test. 1 written, 0 nothing, -1 failed.
    int ExportAs();

    const char* GetText() const { return m_pszData; }
    int iUsed() const { return m_iUsed; }
    int bModified() const { return m_bModified; }

private:
    void Append(const char* text, int length);
    void IndexDateLines();
    void Prune();
    bool WriteFile(const char* dosName);
    int ExportToFolder();
    // Header and text to the host file; the user is told where they went, or failureFormat (%s: the file).
    int WriteExport(const std::string& hostPath, const char* failureFormat);

    int m_iUsed = 0;
    char m_szPath[260] = "";
    int m_bModified = 0;
    const char* m_pLastDate = nullptr;  // the 8 date characters of the last date line
    char* m_pszData = nullptr;
};

extern CDataLog data_log;

// The header written before the log text.
const char* GetDataLogHeader();

// CTL events while logging is on. LogPageTransition: a page change by the pages' names (the pages component
// knows them); nothing from or to the toolbox page, to the same page, or when both names are empty.
// LogMarkedText (RUV-MARKER): the text of the playing key up to its next function item, and the closing
// marker after it, are consumed.
void LogPageTransition(int currentPage, const char* currentName, int newPage, const char* newName);
void LogMarkedText();
// Registers RUV-MARKER with the function dispatcher.
void RegisterDataLogFunctions();
