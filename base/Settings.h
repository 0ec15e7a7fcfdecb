// User-area settings: every preference of a user area as a named, typed, bounded setting object, and the
// settings file "SETTINGS.X" that keeps them.
//
// `status` holds the settings in force; `saved_settings1` .. `saved_settings3` are the three stored copies
// behind the settings menu. Each is a CSettings of 165 members in a fixed order (the order of the lines in
// the file). Read a member directly; change it only through the setter of its kind, so that every stored
// value stays within its bounds:
//
//     if (status.Volume > 10) ...                   // integer members convert to int
//     status.Volume.SetClamped(25);                 // stores 20, the maximum
//     const char* order = status.ScanOrder;         // text members convert to const char*
//     status.ScanOrder.SetText("KW");
//     const uint8_t* udk = status.Udk1;             // byte members convert to const uint8_t*
//     status.Udk1.SetBytes(bytes);                  // up to the first zero byte or MaxLen bytes
//
// File form: one section per collection ("[Settings]", "[Settings1]" .. "[Settings3]"), then one line per
// member, "Key=value" ended by CR LF: integers in decimal, texts as they are, byte strings as upper-case
// hexadecimal pairs ("Udk2=A465"). Readers accept CR LF, LF and CR and skip a UTF-8 byte-order mark. A
// missing key takes its default, an integer out of range is clamped, and a too-long text keeps the old
// value (read from a file it is counted for TakeRefusedSettingValues; set in code it is an assertion).
//
// Saving: CSettingsWriter collects the text of a file in memory and Close() replaces the file atomically,
// so a save that fails leaves the old file whole and is reported to the caller. CSettings::Write(0) starts
// the file afresh and Write(1) .. Write(3) append their section to what is there (each call is one atomic
// replace); WriteAllSettingsSections writes all four collections in a single replace.
//
// The same setting kinds serve the key properties of the key table: declare a concrete class with
// ZEPH_INT_SETTING, ZEPH_TEXT_SETTING or ZEPH_BYTES_SETTING and read and write it with the same calls.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class CSettingsWriter;

// The interface modes of status.SpCom: a page, the spelling keys, the core keys (communication).
constexpr int PAGE_MODE = 0;
constexpr int SPELL_MODE = 1;
constexpr int COMM_MODE = 2;

// The scan types of status.ScanType: the frame steps on by itself, while the switch is held, or at each
// press.
constexpr int SCAN_AUTO = 0;
constexpr int SCAN_HOLD = 1;
constexpr int SCAN_STEP = 2;

// The bit of status.SpeakSpell that speaks each word as it is typed (bit 0 spells the letters).
constexpr int SPEAK_WORDS = 0x02;

// The output methods of status.OutMethod: how message text leaves the device.
constexpr int OUT_METHOD_RS232 = 0;
constexpr int OUT_METHOD_USB = 1;
constexpr int OUT_METHOD_BLUETOOTH = 2;
constexpr int OUT_METHOD_IRDA = 3;
constexpr int OUT_METHOD_INFRARED = 4;

// Root of the setting kinds. One object is one named value that reads and writes itself as one line.
class CSetting {
public:
    virtual ~CSetting() = default;
    CSetting(const CSetting&) = delete;
    CSetting& operator=(const CSetting&) = delete;

    // The key text of the line ("Volume").
    virtual const char* Name() const = 0;
    virtual void SetDefault() = 0;
    // Loads the value from a section: cursor is the start of the first line after the section header. The
    // first line that begins with the key text gives the value; without one (up to the next "[" line or the
    // end of the text) the setting takes its default.
    virtual void Read(const char* cursor) = 0;
    // Appends the setting's line, CR LF included.
    virtual void Write(CSettingsWriter& writer) const = 0;
    // Takes the value of another setting of the same kind through the setter.
    virtual void CopyValue(const CSetting& source) = 0;

protected:
    CSetting() = default;
};

class CIntSetting : public CSetting {
public:
    void SetDefault() override;
    void Read(const char* cursor) override;
    void Write(CSettingsWriter& writer) const override;
    void CopyValue(const CSetting& source) override;
    virtual int Min() const = 0;
    virtual int Max() const = 0;
    virtual int Default() const = 0;

    operator int() const { return m_value; }
    // Clamps value into [Min, Max], stores it and returns the stored value.
    int SetClamped(int value);

private:
    int m_value = 0;
};

// A zero-terminated text of at most MaxLen characters.
class CStringSetting : public CSetting {
public:
    void SetDefault() override;
    void Read(const char* cursor) override;
    void Write(CSettingsWriter& writer) const override;
    void CopyValue(const CSetting& source) override;
    virtual int MaxLen() const = 0;
    virtual const char* Default() const = 0;

    operator const char*() const { return m_text.get(); }
    // Copies text when it has at most MaxLen characters; a longer text is reported ("len <= MaxLen()") and
    // leaves the value unchanged. Returns the stored text.
    const char* SetText(const char* text);

protected:
    // max_len must equal what MaxLen() returns: the storage is MaxLen + 1 bytes.
    explicit CStringSetting(int max_len);

private:
    std::unique_ptr<char[]> m_text;
};

// A string of at most MaxLen bytes, zero-padded to MaxLen + 1 bytes; a zero byte ends it.
class CArraySetting : public CSetting {
public:
    void SetDefault() override;
    void Read(const char* cursor) override;
    void Write(CSettingsWriter& writer) const override;
    void CopyValue(const CSetting& source) override;
    virtual int MaxLen() const = 0;
    virtual const uint8_t* Default() const = 0;

    operator const uint8_t*() const { return m_bytes.get(); }
    // The number of bytes before the first zero byte.
    int Length() const;
    // Copies bytes up to their first zero byte or MaxLen bytes, whichever comes first, and zero-fills the
    // rest. Returns the stored bytes.
    const uint8_t* SetBytes(const uint8_t* bytes);

protected:
    explicit CArraySetting(int max_len);

private:
    std::unique_ptr<uint8_t[]> m_bytes;
};

// Concrete setting classes: each names its key and its constants, nothing else.
#define ZEPH_INT_SETTING(CLASS, KEY, MIN, MAX, DEFAULT)   \
    class CLASS final : public CIntSetting {              \
    public:                                               \
        const char* Name() const override { return KEY; } \
        int Min() const override { return MIN; }          \
        int Max() const override { return MAX; }          \
        int Default() const override { return DEFAULT; }  \
    };

#define ZEPH_TEXT_SETTING(CLASS, KEY, MAX_LEN, DEFAULT)          \
    class CLASS final : public CStringSetting {                  \
    public:                                                      \
        CLASS() : CStringSetting(MAX_LEN) {}                     \
        const char* Name() const override { return KEY; }        \
        int MaxLen() const override { return MAX_LEN; }          \
        const char* Default() const override { return DEFAULT; } \
    };

#define ZEPH_BYTES_SETTING(CLASS, KEY, MAX_LEN, DEFAULT)                                              \
    class CLASS final : public CArraySetting {                                                        \
    public:                                                                                           \
        CLASS() : CArraySetting(MAX_LEN) {}                                                           \
        const char* Name() const override { return KEY; }                                             \
        int MaxLen() const override { return MAX_LEN; }                                               \
        const uint8_t* Default() const override { return reinterpret_cast<const uint8_t*>(DEFAULT); } \
    };

// The members of CSettings in file order: INT(name, min, max, default), TEXT(name, MaxLen, default),
// BYTES(name, MaxLen, default bytes). Colours are COLORREF values (0x00BBGGRR). Udk1 .. Udk3 are stored
// message texts: FUNC_MARK (0xA4) and the function codes 43, 101 and 162.
#define ZEPH_SETTINGS_MEMBERS(INT, TEXT, BYTES) \
    INT(CrntActivity, 0, 32767, 0)              \
    INT(CrntActRow, 0, 32767, 0)                \
    INT(ActTemplate, 0, 32767, 0)               \
    INT(ActBgColor, 0, 0xFFFFFF, 0x00FFFF)      \
    INT(DynAct, 0, 1, 1)                        \
    INT(DynActTemp, 0, 1, 1)                    \
    INT(GetActivity, 0, 1, 1)                   \
    INT(CrntPage, 0, 32767, 1)                  \
    INT(SpellPage, 0, 32767, 0)                 \
    INT(Volume, 0, 20, 10)                      \
    INT(EarVolume, 0, 20, 10)                   \
    INT(Beeps, 0, 1, 1)                         \
    INT(BeepVolume, 0, 5, 3)                    \
    INT(ScanBeepVolume, 0, 5, 3)                \
    INT(Locations, 0, 7, 1)                     \
    INT(Theme, 0, 4, 0)                         \
    INT(ThemeIcon1, 0, 255, 0)                  \
    INT(ThemeIcon2, 0, 255, 0)                  \
    INT(ThemeIcon3, 0, 255, 0)                  \
    INT(ThemeIcon4, 0, 255, 0)                  \
    INT(SpeechOn, 0, 1, 1)                      \
    INT(SpCom, 0, 2, 2)                         \
    INT(CapsLock, 0, 1, 0)                      \
    INT(IconPred, 0, 3, 2)                      \
    INT(PictPred, 0, 1, 0)                      \
    INT(SpellOneWord, 0, 1, 0)                  \
    INT(EditorLines, 0, 1, 1)                   \
    INT(IconTutor, 0, 1, 1)                     \
    INT(ITManualUpd, 0, 1, 0)                   \
    INT(ITShowActKey, 0, 1, 0)                  \
    INT(ShowIconNames, 0, 1, 0)                 \
    INT(NoRasp, 0, 1, 0)                        \
    INT(LabelsOnTop, 0, 1, 0)                   \
    INT(ExtSpeaker, 0, 1, 0)                    \
    INT(UseEarphone, 0, 1, 0)                   \
    INT(ShowEmbellished, 0, 1, 1)               \
    INT(ShowLabels, 0, 1, 1)                    \
    INT(QwertySpell, 0, 1, 1)                   \
    INT(WhichEdit, 0, 1, 0)                     \
    INT(TextSize, 0, 4, 2)                      \
    INT(Language, 0, 0, 0)                      \
    INT(Output, 0, 1, 0)                        \
    INT(OutInternal, 0, 1, 0)                   \
    INT(BaudRate, 0, 8, 2)                      \
    INT(DelayedOutput, 0, 1, 0)                 \
    INT(Pacing, 0, 1, 0)                        \
    INT(AutoLF, 0, 1, 1)                        \
    INT(OutMethod, 1, 3, 1)                     \
    INT(IrBaudRate, 0, 1, 1)                    \
    INT(OurIrId, 0, 3, 0)                       \
    INT(IrPhoneBaud, 0, 1, 1)                   \
    INT(PhoneIrId, 0, 3, 0)                     \
    INT(IrrIrId, 0, 1, 0)                       \
    INT(IrrProtocol, 0, 1, 1)                   \
    INT(MtiBaudRate, 0, 9, 8)                   \
    INT(AudPrompts, 0, 1, 0)                    \
    INT(KeyPrompts, 0, 1, 0)                    \
    INT(TimeFormat, 0, 1, 1)                    \
    INT(DateFormat, 0, 1, 0)                    \
    INT(Synth, 0, 0, 0)                         \
    INT(NoteFgColor, 0, 0xFFFFFF, 0)            \
    INT(NoteBgColor, 0, 0xFFFFFF, 0x99FFFF)     \
    INT(WkspFgColor, 0, 0xFFFFFF, 0)            \
    INT(WkspBgColor, 0, 0xFFFFFF, 0xFFFFFF)     \
    INT(MarkFgColor, 0, 0xFFFFFF, 0xFFFFFF)     \
    INT(MarkBgColor, 0, 0xFFFFFF, 0xFF3300)     \
    INT(AutoPowerDown, 0, 3, 2)                 \
    INT(AutoRepeat, 0, 21, 0)                   \
    INT(SelTech, 0, 4, 0)                       \
    INT(Rescans, 0, 10, 3)                      \
    INT(AccTime, 0, 21, 0)                      \
    INT(ReleaseTime, 0, 21, 0)                  \
    INT(AccTimeHp, 2, 21, 10)                   \
    INT(ScanType, 0, 2, 0)                      \
    INT(Manual, 0, 1, 0)                        \
    INT(ScanSpeed, 0, 21, 10)                   \
    INT(ActivationDelay, 0, 21, 10)             \
    INT(Highlight, 0, 1, 0)                     \
    INT(QuarterRC, 0, 1, 0)                     \
    INT(ScanMode1, 0, 1, 1)                     \
    INT(PredSel, 0, 1, 0)                       \
    INT(Averaging, 0, 5, 1)                     \
    INT(AutoRestart, 0, 1, 1)                   \
    INT(UseKeyRelease, 0, 1, 0)                 \
    INT(ScreenAsSwitch, 0, 1, 0)                \
    INT(HpColor, 0, 0xFFFFFF, 0xFFFFFF)         \
    INT(HpSize, 32, 64, 32)                     \
    INT(HorizAdjust, 0, 10, 5)                  \
    INT(VertAdjust, 0, 10, 5)                   \
    INT(ScanDirection, 0, 3, 0)                 \
    INT(ScanDirection8, 0, 3, 0)                \
    INT(SkipTextArea, 0, 1, 0)                  \
    INT(ScanResetTime, 0, 30, 5)                \
    TEXT(ScanOrder, 10, "KWT")                  \
    INT(Tracker, 0, 1, 1)                       \
    INT(FieldOfView, 0, 2, 0)                   \
    INT(Gesturing, 0, 1, 0)                     \
    INT(GestDelayTime, 0, 21, 10)               \
    INT(GestOrientation, 0, 1, 0)               \
    INT(GestReps, 0, 5, 2)                      \
    INT(GestDistance, 0, 14, 0)                 \
    INT(CCHPMode, 0, 1, 0)                      \
    INT(HPUserKeys, 0, 1, 1)                    \
    INT(WpActive, 0, 1, 0)                      \
    INT(OrvndlPred, 0, 1, 0)                    \
    INT(WpEngine, 0, 0, 0)                      \
    INT(FirstWords, 0, 11, 5)                   \
    INT(WpUsePrevious, 0, 1, 1)                 \
    INT(WpSuggestSpell, 0, 1, 1)                \
    INT(ExtSelArea, 0, 1, 0)                    \
    INT(LowerCase, 0, 1, 0)                     \
    INT(WpBkColor, 0, 0xFFFFFF, 0xFFFFCC)       \
    INT(WpTxtColor, 0, 0xFFFFFF, 0)             \
    INT(DecMainVoice, 0, 100, 0)                \
    INT(DecMainSpeed, 0, 100, 2)                \
    INT(DecMainPitch, 0, 100, 2)                \
    INT(DecMainRange, 0, 100, 4)                \
    INT(DecPromptVoice, 0, 100, 1)              \
    INT(DecPromptSpeed, 0, 100, 2)              \
    INT(DecPromptPitch, 0, 100, 1)              \
    INT(DecPromptRange, 0, 100, 3)              \
    INT(SapiMainVoice, 0, 100, 3)               \
    INT(SapiMainSpeed, 0, 100, 5)               \
    INT(SapiMainPitch, 0, 100, 4)               \
    INT(SapiMainVolume, 0, 100, 6)              \
    INT(AcaMainVoice, 0, 100, 0)                \
    INT(AcaMainSpeed, 0, 100, 4)                \
    INT(AcaMainPitch, 0, 100, 4)                \
    INT(AcaMainVolume, 0, 100, 4)               \
    INT(AcaPromptVoice, 0, 100, 2)              \
    INT(AcaPromptSpeed, 0, 100, 4)              \
    INT(AcaPromptPitch, 0, 100, 2)              \
    INT(AcaPromptVolume, 0, 100, 4)             \
    INT(RemoteType, 0, 1, 0)                    \
    INT(IBMwidth, 0, 9999, 0)                   \
    INT(IBMheight, 0, 9999, 0)                  \
    INT(MACwidth, 0, 9999, 0)                   \
    INT(MACheight, 0, 9999, 0)                  \
    INT(ScientificCalc, 0, 1, 0)                \
    INT(CustomColor1, 0, 0xFFFFFF, 0xFFFFFF)    \
    INT(CustomColor2, 0, 0xFFFFFF, 0xFFFFFF)    \
    INT(CustomColor3, 0, 0xFFFFFF, 0xFFFFFF)    \
    INT(CustomColor4, 0, 0xFFFFFF, 0xFFFFFF)    \
    INT(CustomColor5, 0, 0xFFFFFF, 0xFFFFFF)    \
    INT(CustomColor6, 0, 0xFFFFFF, 0xFFFFFF)    \
    INT(VocabMasking, 0, 1, 0)                  \
    INT(NoIconTutor, 0, 1, 0)                   \
    INT(NoZEPHSearch, 0, 1, 0)                  \
    INT(ITNeedsBuilt, 0, 1, 0)                  \
    INT(TutorOnFlyDelay, 1, 10, 3)              \
    INT(NumTutorOnFlySeqs, 1, 5, 3)             \
    INT(VocMaskDispOptions, 0, 7, 1)            \
    INT(SpeakSpell, 0, 3, 1)                    \
    INT(DoMidSeqCats, 0, 1, 1)                  \
    INT(DoFirstCats, 0, 1, 0)                   \
    INT(CoreDynamicPhrases, 0, 1, 0)            \
    INT(PageTemplate, 0, 32767, 0)              \
    INT(StoreSpellPage, 0, 32767, 0)            \
    INT(StoreQwertySpell, 0, 1, 1)              \
    INT(VocMaskSeqLimit, 0, 1, 0)               \
    BYTES(SerialDel, 20,                        \
          "\x1B"                                \
          "BACKSPACE.")                         \
    BYTES(Udk1, 265, "\xA4\x2B")                \
    BYTES(Udk2, 265, "\xA4\x65")                \
    BYTES(Udk3, 265, "\xA4\xA2")                \
    TEXT(CrntNotebook, 30, "")

// One collection of user-area settings: the 165 members, reachable by name (status.Volume, of class
// CSettings::CVolume) and by position (Member).
class CSettings {
public:
    static constexpr int MEMBER_COUNT = 165;
    static constexpr int SECTION_COUNT = 4;

    // Installs the members in file order, each holding its default.
    CSettings();

    CSetting& Member(int index) { return *m_members[index]; }
    const CSetting& Member(int index) const { return *m_members[index]; }

    // SetDefault on every member in order.
    void SetDefaults();
    // Loads section 0 ("[Settings]") .. 3 ("[Settings3]") of the named file, taken as it is named. 1 when
    // the section was found; 0 otherwise, and every member then holds its default. A file that cannot be
    // read or is too large to be a settings file also gives 0, with the reason in *message.
    int Read(const char* fileName, int section, std::string* message = nullptr);
    // Writes the collection as the given section. The character after the first "." of the file name is
    // replaced by the current user area's digit ("SETTINGS.X" -> "SETTINGS.3"). Section 0 starts the file
    // afresh; sections 1..3 are appended to it. 1 when saved; 0 when the save failed, the old file kept
    // and the reason in *message.
    int Write(const char* fileName, int section, std::string* message = nullptr) const;
    // Appends the section header and the 165 member lines.
    void AppendSection(CSettingsWriter& writer, int section) const;
    // Member by member through the setters.
    void CopyFrom(const CSettings& source);

    // The members, in file order.
    // clang-format off
#define ZEPH_DECLARE_INT(NAME, MIN, MAX, DEFAULT) \
    ZEPH_INT_SETTING(C##NAME, #NAME, MIN, MAX, DEFAULT) C##NAME NAME;
#define ZEPH_DECLARE_TEXT(NAME, MAX_LEN, DEFAULT) \
    ZEPH_TEXT_SETTING(C##NAME, #NAME, MAX_LEN, DEFAULT) C##NAME NAME;
#define ZEPH_DECLARE_BYTES(NAME, MAX_LEN, DEFAULT) \
    ZEPH_BYTES_SETTING(C##NAME, #NAME, MAX_LEN, DEFAULT) C##NAME NAME;
    ZEPH_SETTINGS_MEMBERS(ZEPH_DECLARE_INT, ZEPH_DECLARE_TEXT, ZEPH_DECLARE_BYTES)
#undef ZEPH_DECLARE_INT
#undef ZEPH_DECLARE_TEXT
#undef ZEPH_DECLARE_BYTES
    // clang-format on

private:
    CSetting* m_members[MEMBER_COUNT];
};

extern CSettings status;
extern CSettings saved_settings1;
extern CSettings saved_settings2;
extern CSettings saved_settings3;

// Whether the device shows the core keys (communication mode), not a page or the spelling keys.
inline bool bIsCommMode() {
    return status.SpCom == COMM_MODE;
}

// Writes `status` and the three saved collections as the four sections of the file, named as it is to be
// written (no digit is replaced: "VOC\SETTINGS.3", or a temporary name), in one atomic replace. 1 when
// saved; 0 with the old file kept and the reason in *message.
int WriteAllSettingsSections(const char* fileName, std::string* message = nullptr);
// How many text values read from files since the last call were longer than their setting allows (each
// kept its old value); the count starts again from zero. Loaders tell the user once per file.
int TakeRefusedSettingValues();

// The file name with the character after the first "." of its last part replaced by the current user
// area's digit (global_settings.Area): "VOC\SETTINGS.X" -> "VOC\SETTINGS.3". A name without a dot stays.
std::string MakeAreaFileName(const char* fileName);

// Writer of one settings-style text file (settings sections, key sections, global settings). Append
// collects the text; Close replaces the file atomically with it (after the file's present content in
// OPEN_ALWAYS mode). A writer that is destroyed unclosed closes itself; callers that must know whether the
// save worked call Close themselves.
class CSettingsWriter {
public:
    enum ECreation {
        CREATE_ALWAYS,  // the file is written afresh
        OPEN_ALWAYS,    // the text goes after the file's present content (an empty start when missing)
    };

    CSettingsWriter(const char* fileName, ECreation creation);
    // Gathers the text only (Text()); Close saves nothing and answers 1.
    CSettingsWriter();
    ~CSettingsWriter();
    CSettingsWriter(const CSettingsWriter&) = delete;
    CSettingsWriter& operator=(const CSettingsWriter&) = delete;

    void Append(const char* text);
    void Append(const char* text, size_t length);
    // Appends "key=value" and CR LF.
    void AppendLine(const char* key, const std::string& value);
    // Saves the file. 1 when saved; 0 when the old file was kept, with the reason in *message (a failure
    // to create the file is also reported as "m_hFile != INVALID_HANDLE_VALUE"). Later calls return the
    // first result.
    int Close(std::string* message = nullptr);
    const std::string& Text() const { return m_text; }

private:
    bool Save();

    bool m_in_memory = false;
    std::string m_fileName;
    ECreation m_creation;
    std::string m_text;
    bool m_closed = false;
    int m_result = 0;
    std::string m_error;
};

// Takes the next line of a zero-terminated text at *cursor into buf (which holds maxLen + 1 bytes). A line
// ends at CR or LF; the cursor then moves past it and every CR or LF that directly follows. A line of more
// than maxLen characters gives its first maxLen characters, and the rest comes as the next line. Returns
// buf, or NULL (buf untouched) at the end of the text.
char* ReadTextLine(char* buf, int maxLen, const char** cursor);

// Searches a section from cursor for the first line (at most maxLen characters, taken into line, which holds
// maxLen + 1 bytes) that begins with key. Returns its value, the text one character after the key (empty
// when the line holds only the key), or NULL when a line beginning with "[" or the end of the text comes
// first.
const char* FindSettingValue(const char* key, const char* cursor, char* line, int maxLen);

// A decimal integer as atol reads it (leading blanks, a sign, digits; anything else ends it, no digits give
// 0), saturated to the int range.
int ParseSettingInt(const char* text);

// Reads a settings-style text file whole (at most MAX_SETTINGS_FILE_BYTES); false with the reason in
// *message when it cannot be read or is too large.
constexpr size_t MAX_SETTINGS_FILE_BYTES = 1 << 20;
bool ReadSettingsText(const char* fileName, std::string& text, std::string* message);
