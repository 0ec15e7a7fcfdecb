// Global settings: the forty device-wide settings that belong to no user area (which user area is current,
// microphone gain, brightness, tone controls, MP3 player, phone and Bluetooth audio, keyboard layout, the
// system lock), kept in the "[Globals]" section of "Voc\QJ.INI", and one of this program's own (where the
// data log is saved), whose line the file holds only while it is not the default.
//
// `global_settings` holds them. Read a member directly and change it through its setter, which clamps and
// by default marks the container dirty when the value changes:
//
//     int area = global_settings.Area;                  // integer members convert to int
//     global_settings.Area.SetClamped(4, 1);            // 1 = mark dirty when the value changed
//     global_settings.SysLockPassword.SetText("1234", 1);
//     global_settings.Write(0);                         // rewrites the file only when dirty
//
// Read() loads the file once at start-up; a missing file, section or key gives defaults and leaves the
// container dirty, so the next Write creates a complete file. Write replaces the file atomically: when the
// save fails the old file stays, the dirty flag stays set and the failure is returned to the caller.
// ResetToDefaults spares the members whose bResetWithOthers is 0 (Area, Brightness, PhoneDetect,
// KbdLayout, SimpleMode, BTHighPower). File lines are "Key=value" ended by CR LF; readers accept CR LF, LF
// and CR. Main thread only.
#pragma once

#include <memory>
#include <string>

class CGlobalSettings;
class CSettingsWriter;

// Root of the global setting kinds: a named value that knows whether a reset of the others resets it.
class CGSetting {
public:
    virtual ~CGSetting() = default;
    CGSetting(const CGSetting&) = delete;
    CGSetting& operator=(const CGSetting&) = delete;

    virtual int bResetWithOthers() const = 0;
    virtual const char* Name() const = 0;
    // 1 for this program's own additions to the file's forty lines: such a line is written only while its
    // value differs from the default, and a file without it reads as complete.
    virtual int bOptionalLine() const { return 0; }
    // Sets the default value and marks the container dirty.
    virtual void SetDefault() = 0;
    // Loads the value from the section text starting at cursor (the line after "[Globals]"); a missing key
    // gives SetDefault.
    virtual void Read(const char* cursor) = 0;
    // Appends the setting's line, CR LF included.
    virtual void Write(CSettingsWriter& writer) const = 0;

protected:
    explicit CGSetting(CGlobalSettings& owner) : m_owner(owner) {}
    void MarkOwnerDirty();

private:
    CGlobalSettings& m_owner;
};

class CGIntSetting : public CGSetting {
public:
    void SetDefault() override;
    void Read(const char* cursor) override;
    void Write(CSettingsWriter& writer) const override;
    virtual int Min() const = 0;
    virtual int Max() const = 0;
    virtual int Default() const = 0;

    operator int() const { return m_value; }
    // Clamps value into [Min, Max] and stores it; with bMarkDirty nonzero a change of the stored value
    // sets the dirty flag. Returns the stored value.
    int SetClamped(int value, int bMarkDirty = 1);

protected:
    explicit CGIntSetting(CGlobalSettings& owner) : CGSetting(owner) {}

private:
    int m_value = 0;
};

// A zero-terminated text of at most MaxLen characters.
class CGStringSetting : public CGSetting {
public:
    void SetDefault() override;
    void Read(const char* cursor) override;
    void Write(CSettingsWriter& writer) const override;
    virtual int MaxLen() const = 0;
    virtual const char* Default() const = 0;

    operator const char*() const { return m_text.get(); }
    // A text longer than MaxLen is reported ("len <= MaxLen()") and leaves the value unchanged; otherwise
    // the text is stored, and with bMarkDirty nonzero a change sets the dirty flag. Returns the stored text.
    const char* SetText(const char* text, int bMarkDirty = 1);

protected:
    // max_len must equal what MaxLen() returns: the storage is MaxLen + 1 bytes.
    CGStringSetting(CGlobalSettings& owner, int max_len);

private:
    std::unique_ptr<char[]> m_text;
};

// The members in file order: INT(name, min, max, default, bResetWithOthers), TEXT(name, MaxLen, default,
// bResetWithOthers), OPTIONAL_INT(as INT) for a line of this program's own (bOptionalLine). The tone defaults
// are (20 - g) / 2 of the levels g = 8, 4 and 8. LogDestination is where the data log is saved: 0 the output
// method, 1 an SD card, 2 a USB disk.
#define ZEPH_GLOBAL_SETTINGS_MEMBERS(INT, TEXT, OPTIONAL_INT) \
    INT(Area, 1, 6, 1, 0)                                     \
    INT(MicGain, 0, 15, 5, 1)                                 \
    INT(Brightness, 0, 6, 6, 0)                               \
    INT(DataLogging, 0, 1, 0, 1)                              \
    INT(Bass, 0, 12, 6, 1)                                    \
    INT(Treble, 0, 12, 6, 1)                                  \
    INT(EarBass, 0, 12, 6, 1)                                 \
    INT(EarTreble, 0, 12, 6, 1)                               \
    INT(SystemLock, 0, 1, 0, 1)                               \
    INT(Mp3Volume, 0, 9, 7, 1)                                \
    INT(Mp3Bass, 0, 12, 8, 1)                                 \
    INT(Mp3Treble, 0, 12, 8, 1)                               \
    INT(Mp3Earphone, 0, 1, 0, 1)                              \
    INT(Mp3Source, 0, 3, 3, 1)                                \
    INT(Mp3SpchOption, 0, 2, 0, 1)                            \
    INT(PhoneDetect, 0, 1, 0, 0)                              \
    INT(PhoneToneOut, 0, 30, (20 - 8) / 2, 1)                 \
    INT(PhoneToneIn, 0, 30, (20 - 4) / 2, 1)                  \
    INT(PhoneHeadPh, 0, 10, 0, 1)                             \
    INT(PhoneMicPh, 0, 9, 7, 1)                               \
    INT(KbdLayout, 0, 11, 0, 0)                               \
    INT(PhoneRinger, 0, 1, 0, 1)                              \
    INT(PhoneRingerVol, 0, 5, 5, 1)                           \
    INT(PhoneNotify, 0, 1, 0, 1)                              \
    INT(SimpleMode, 0, 1, 0, 0)                               \
    INT(BTHighPower, 0, 1, 0, 0)                              \
    INT(WWUseAnimation, 0, 1, 1, 1)                           \
    INT(UseSysLockPW, 0, 1, 0, 1)                             \
    INT(LockedKeys, 0, 32767, 0, 1)                           \
    INT(BTAutoConn, 0, 3, 1, 1)                               \
    INT(BTSpeakerTone, 0, 30, (20 - 8) / 2, 1)                \
    INT(BTSpeakerBass, 0, 12, 8, 1)                           \
    INT(BTSpeakerTreble, 0, 12, 8, 1)                         \
    INT(BTSpkBeep, 0, 1, 0, 1)                                \
    INT(BTPhBeep, 0, 1, 1, 1)                                 \
    INT(BTInputGainA, 0, 23, 14, 1)                           \
    INT(BTOutputGainA, 0, 23, 6, 1)                           \
    INT(BTInputGainB, 0, 23, 14, 1)                           \
    INT(BTOutputGainB, 0, 23, 6, 1)                           \
    TEXT(SysLockPassword, 15, "", 1)                          \
    OPTIONAL_INT(LogDestination, 0, 2, 0, 1)

class CGlobalSettings {
public:
    static constexpr int MEMBER_COUNT = 41;
    // The file, below the data folder.
    static constexpr const char* FILE_NAME = "Voc\\QJ.INI";

    // Installs the members in file order, each holding its default.
    CGlobalSettings();
    CGlobalSettings(const CGlobalSettings&) = delete;
    CGlobalSettings& operator=(const CGlobalSettings&) = delete;

    CGSetting& Member(int index) { return *m_members[index]; }

    // Loads the file. 1 when its "[Globals]" section was found; 0 when the file or section is missing (or
    // the file is refused), and every member then holds its default with the container dirty. A file that
    // is there but could not be read whole (not a readable file, no section, cut short) sets bDamagedFile:
    // it is kept as "Voc\QJ.INI.BAD" (copied when it was read, moved otherwise) and *message tells the user
    // so. When it could not be kept aside, Write leaves it alone.
    int Read(std::string* message = nullptr);
    int bDamagedFile() const { return m_damaged_file; }
    // Rewrites the whole file when dirty or bForce is nonzero, otherwise (or for a kept damaged file) touches
    // nothing. 1 when saved (or nothing was due), and the dirty flag is cleared; 0 when the save failed: the
    // old file stays, the container stays dirty and *message gets the reason.
    int Write(int bForce, std::string* message = nullptr);
    // SetDefault on every member (bAll nonzero) or only on those whose bResetWithOthers is 1.
    void SetDefaults(int bAll);
    // The device reset: SetDefaults(0), then the Bluetooth modules get the new gain pairs
    // (SetBluetoothGains, base/upcalls.h).
    void ResetToDefaults();

    int bIsDirty() const { return m_dirty; }
    void MarkDirty() { m_dirty = 1; }

    // The members, in file order.
    // clang-format off
#define ZEPH_DECLARE_GINT_LINE(NAME, MIN, MAX, DEFAULT, RESET, OPTIONAL) \
    class C##NAME final : public CGIntSetting {                           \
    public:                                                               \
        explicit C##NAME(CGlobalSettings& owner) : CGIntSetting(owner) {} \
        int bResetWithOthers() const override { return RESET; }           \
        const char* Name() const override { return #NAME; }               \
        int bOptionalLine() const override { return OPTIONAL; }           \
        int Min() const override { return MIN; }                          \
        int Max() const override { return MAX; }                          \
        int Default() const override { return DEFAULT; }                  \
    };                                                                    \
    C##NAME NAME{*this};
#define ZEPH_DECLARE_GINT(NAME, MIN, MAX, DEFAULT, RESET) ZEPH_DECLARE_GINT_LINE(NAME, MIN, MAX, DEFAULT, RESET, 0)
#define ZEPH_DECLARE_GOPTIONAL(NAME, MIN, MAX, DEFAULT, RESET) \
    ZEPH_DECLARE_GINT_LINE(NAME, MIN, MAX, DEFAULT, RESET, 1)
#define ZEPH_DECLARE_GTEXT(NAME, MAX_LEN, DEFAULT, RESET)                             \
    class C##NAME final : public CGStringSetting {                                    \
    public:                                                                           \
        explicit C##NAME(CGlobalSettings& owner) : CGStringSetting(owner, MAX_LEN) {} \
        int bResetWithOthers() const override { return RESET; }                       \
        const char* Name() const override { return #NAME; }                           \
        int MaxLen() const override { return MAX_LEN; }                               \
        const char* Default() const override { return DEFAULT; }                      \
    };                                                                                \
    C##NAME NAME{*this};
    ZEPH_GLOBAL_SETTINGS_MEMBERS(ZEPH_DECLARE_GINT, ZEPH_DECLARE_GTEXT, ZEPH_DECLARE_GOPTIONAL)
#undef ZEPH_DECLARE_GOPTIONAL
#undef ZEPH_DECLARE_GINT
#undef ZEPH_DECLARE_GINT_LINE
#undef ZEPH_DECLARE_GTEXT
    // clang-format on

private:
    // Where the members' lines begin: just after the "[Globals]" line, nullptr without one.
    static const char* FindSection(const std::string& text);
    // Whether the section's lines read as written: integer values are numbers, and no line of an unknown name
    // stands where a member's line is missing.
    bool bSectionUnderstood(const char* cursor) const;
    void KeepDamagedFileAside(bool bRead, const std::string& reason, std::string* message);

    int m_dirty = 0;
    int m_damaged_file = 0;
    int m_keep_file = 0;
    CGSetting* m_members[MEMBER_COUNT];
};

extern CGlobalSettings global_settings;

// The user area a call names: area itself, or the current one for 0 (or less).
inline int AreaOrCurrent(int area) {
    return area > 0 ? area : int(global_settings.Area);
}
