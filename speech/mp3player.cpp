// Built-in songs, the MP3 player and playlist menus, and the tag-dropping sound-file copy.
#include "speech/mp3player.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/fncodes.h"
#include "base/function_table.h"
#include "base/io.h"
#include "base/msgtext.h"
#include "base/txt.h"
#include "base/upcalls.h"
#include "platform/files.h"
#include "runtime/globals.h"
#include "screen/display.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/msgbox.h"
#include "screen/store.h"
#include "speech/speech.h"

namespace {

// Runs the song, player and playlist menus and the work behind them. Each menu row is a table
// entry whose handler gets an action and the row's key: MENU_DRAW paints, other actions change
// something, and clearing in_menu ends the menu. The song menu hands its pick back through
// chosen_song, which ChooseSong resets before the menu and returns after it. The chooser for SING
// turns that index into a parameter byte, and SingSong turns such a byte back into an index. The
// file copy shares no state with the menus.
constexpr int FIRST_SONG_PARAMETER = '@';
// 64 x 2^20 = 67,108,864 bytes; the copy holds the whole file in memory, so this also bounds its
// memory use.
constexpr size_t COPY_LIMIT_BYTES = size_t{64} << 20;
constexpr size_t ID3_HEADER_BYTES = 10;

constexpr int SONG_KEY_TYPE = 11;
constexpr int REPEAT_MODES = 3;
constexpr plat::COLORREF PLAYLIST_FRAME = 0xDDDDDD;
constexpr plat::COLORREF PANEL_WHITE = 0xFFFFFF;

// ---- Songs ----

int chosen_song = -1;

// Inverse of the cell formula in SongRow: the high digit of the key is the row, the low digit the
// column. Key 0x23 gives 3 / 3 + 2 * 3 = song 7. The cancel cell 0x48 would give 14, one past the
// table, so it needs its own handler.
int SongIndexOfKey(int key) {
    return ((key & 0x0F) / 3) + (key >> 4) * 3;
}

void OnSong(int action, int key) {
    const int song = SongIndexOfKey(key);
    if (action == MENU_DRAW) {
        DrawKeyText(key, SONG_KEY_TYPE, builtin_songs[song].title, 1, 0, 0);
        return;
    }
    chosen_song = song;
    in_menu = 0;
}

void OnCancelSong(int action, int) {
    if (action == MENU_DRAW) return;
    chosen_song = -1;
    in_menu = 0;
}

// The songs on key cells three columns wide: row r, columns 3c .. 3c + 2 hold song 3r + c. Cancel takes the
// last cell of the bottom row, beside the last song.
constexpr MenuItem SongRow(int song) {
    return {OnSong, -1, 1, uint8_t((song / 3) << 4 | (song % 3) * 3), SONG_KEY_TYPE, 0, 0, 0, 0, 0, 0};
}
// Titles are looked up from the key cell and not from the row's place in this table, so a song row
// should be built with SongRow to stay in step with SongIndexOfKey.
const MenuItem song_rows[] = {
    SongRow(0),  SongRow(1),  SongRow(2),
    SongRow(3),  SongRow(4),  SongRow(5),
    SongRow(6),  SongRow(7),  SongRow(8),
    SongRow(9),  SongRow(10), SongRow(11),
    SongRow(12), SongRow(13), {OnCancelSong, -1, 1, 0x48, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0},
};
const MenuHeader song_menu{MENU_ID_SONG, song_rows};

// ---- MP3 player menu ----

int repeat_mode = 0;
// Like repeat_mode, a plain variable outside global_settings, so it starts at 0 each time the
// program starts.
int shuffle_on = 0;

// Leaves the setting alone for MENU_DRAW, so a row handler can call it first for whatever action
// arrives and then draw the resulting value.
void StepSetting(CGIntSetting& setting, int action) {
    if (action == MENU_SELECT) setting.SetClamped(setting + 1);
    if (action == MENU_SELECT_LEFT) setting.SetClamped(setting - 1);
}

void OnEarphones(int action, int key) {
    // The two keys set a state and do not toggle: MENU_SELECT switches on, any other non-draw
    // action switches off, so pressing the same key twice changes nothing more.
    if (action != MENU_DRAW) global_settings.Mp3Earphone.SetClamped(action == MENU_SELECT ? 1 : 0);
    DrawKeyOnOff(key, global_settings.Mp3Earphone);
}

void OnEqVolume(int action, int key) {
    StepSetting(global_settings.Mp3Volume, action);
    DrawKeyNumber(key, global_settings.Mp3Volume);
}

// While a Bluetooth speaker is connected, Bass and Treble are the speaker's.
CGIntSetting& SpeakerOrPlayer(CGIntSetting& speaker, CGIntSetting& player) {
    return BluetoothSpeakerConnected() ? speaker : player;
}

void OnBass(int action, int key) {
    // The reference is picked once, so the number drawn belongs to the setting that was stepped
    // even if the speaker connects or drops in between.
    CGIntSetting& bass = SpeakerOrPlayer(global_settings.BTSpeakerBass, global_settings.Mp3Bass);
    StepSetting(bass, action);
    DrawKeyNumber(key, bass);
}

void OnTreble(int action, int key) {
    CGIntSetting& treble = SpeakerOrPlayer(global_settings.BTSpeakerTreble, global_settings.Mp3Treble);
    StepSetting(treble, action);
    DrawKeyNumber(key, treble);
}

void OnRepeat(int action, int key) {
    // Stops at the ends instead of wrapping: the value stays within 0..2.
    if (action == MENU_SELECT) repeat_mode = std::min(repeat_mode + 1, REPEAT_MODES - 1);
    if (action == MENU_SELECT_LEFT) repeat_mode = std::max(repeat_mode - 1, 0);
    DrawKeyNumber(key, repeat_mode);
}

void OnPlaySource(int action, int key) {
    // Indexed by the stored setting, so the order here is the meaning of the values 0..3; a new
    // source needs both a name here and a wider range of the setting.
    static const int names[] = {TXT_USB_DISK, TXT_SD_CARD, TXT_PLAYLIST, TXT_AUTO};
    StepSetting(global_settings.Mp3Source, action);
    DrawKeyValue(key, TXT[names[global_settings.Mp3Source]]);
}

void OnShuffle(int action, int key) {
    if (action != MENU_DRAW) shuffle_on = action == MENU_SELECT ? 1 : 0;
    DrawKeyOnOff(key, shuffle_on);
}

void OnSpeechBreak(int action, int key) {
    static const int names[] = {TXT_PAUSE, TXT_STOP, TXT_OFF};
    StepSetting(global_settings.Mp3SpchOption, action);
    DrawKeyValue(key, TXT[names[global_settings.Mp3SpchOption]]);
}

// Transport and playlist rows drive the device's player module; the PC has none, which the user is told.
void OnPlayerModuleRow(int action, int) {
    if (action == MENU_DRAW) return;
    DeviceMessageBox(MSGBOX_OK,
                     "There is no MP3 player module on this PC: nothing can be played or put on a playlist. "
                     "The settings of this menu are kept.");
}

void OnCloseMp3Menu(int action, int) {
    // Shared by the Cancel and OK rows: the setting rows store each change as it is made, so
    // closing is all that is left to do.
    if (action != MENU_DRAW) in_menu = 0;
}

// Drawn with the empty list area, white between the rows; chosen, it closes the menu.
void OnCancelPlaylist(int action, int) {
    if (action == MENU_DRAW) {
        // This is the inside of the border drawn by FramePlaylistArea; the coordinates of the two
        // must change together.
        FillScreenRect(100, 162, 700, 502, PANEL_WHITE);
        return;
    }
    in_menu = 0;
}

const MenuItem playlist_rows[] = {
    {OnPlayerModuleRow, -1, 1, 0x00, BUTTON, TXT_PAGE_UP_1057, 0, 0, 0, 0, 0},
    {OnPlayerModuleRow, -1, 1, 0x10, BUTTON, TXT_PAGE_DOWN_1058, 0, 0, 0, 0, 0},
    {OnPlayerModuleRow, -1, 1, 0x20, BUTTON, TXT_ARROW_UP, 0, 0, 0, 0, 0},
    {OnPlayerModuleRow, -1, 1, 0x30, BUTTON, TXT_ARROW_DOWN, 0, 0, 0, 0, 0},
    {OnPlayerModuleRow, -1, 1, 0x08, BUTTON, TXT_ADD_MP3, 0, 0, 0, 0, 0},
    {OnPlayerModuleRow, -1, 1, 0x18, BUTTON, TXT_MOVE_UP, 0, 0, 0, 0, 0},
    {OnPlayerModuleRow, -1, 1, 0x28, BUTTON, TXT_MOVE_DOWN, 0, 0, 0, 0, 0},
    {OnPlayerModuleRow, -1, 1, 0x38, BUTTON, TXT_REMOVE_MP3, 0, 0, 0, 0, 0},
    {OnPlayerModuleRow, -1, 1, 0x41, BUTTON, TXT_CREATE_NEW_PLAYLIST, 0, 0, 0, 0, 0},
    {OnPlayerModuleRow, -1, 1, 0x43, BUTTON, TXT_OPEN_PLAYLIST, 0, 0, 0, 0, 0},
    {OnPlayerModuleRow, -1, 1, 0x45, BUTTON, TXT_SAVE_PLAYLIST, 0, 0, 0, 0, 0},
    {OnCancelPlaylist, -1, 1, 0x47, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0},
    {OnCloseMp3Menu, -1, 1, 0x48, BUTTON, TXT_OK, 0, 0, 0, 0, 0},
};
const MenuHeader playlist_menu{MENU_ID_PLAYLIST, playlist_rows};

// The list area (100,162)-(700,502) framed while the playlist menu is open.
void FramePlaylistArea(plat::COLORREF colour) {
    // Four strips, each 2 pixels thick, lie just outside the list area, so the white fill of the
    // Cancel row does not paint over them.
    FillScreenRect(98, 160, 702, 162, colour);
    FillScreenRect(98, 502, 702, 504, colour);
    FillScreenRect(98, 160, 100, 504, colour);
    FillScreenRect(700, 160, 702, 504, colour);
}

void OnPlaylist(int action, int) {
    if (action == MENU_DRAW) return;
    MenuStateSaver saver;
    // The playlist rows close their menu by clearing the same in_menu that the player menu uses,
    // so the outer menu's state is saved before the nested run and restored before the redraw.
    saver.Save(1);
    FramePlaylistArea(PLAYLIST_FRAME);
    RunMenuById(&playlist_menu, int(std::size(playlist_rows)), TXT_PLAYLIST, 0, 1, 0);
    saver.Restore();
    RedrawMenu(1);
}

// Keep the order of EMp3MenuItem, whose values are used as row indexes.
const MenuItem mp3_rows[] = {
    {OnEarphones, TXT_EARPHONES, 2, 0x00, SM_MENU_KEY, TXT_OFF, TXT_ON, 0, 0, 0, 0},
    {OnEqVolume, TXT_EQ_VOLUME, 2, 0x10, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0},
    {OnBass, TXT_BASS, 2, 0x20, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0},
    {OnTreble, TXT_TREBLE, 2, 0x30, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0},
    {OnRepeat, TXT_REPEAT, 2, 0x40, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0},
    {OnPlaySource, TXT_PLAY_SOURCE, 2, 0x06, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0},
    {OnPlayerModuleRow, -1, 1, 0x03, BUTTON, TXT_PREVIOUS, 0, 0, 0, 0, 0},
    {OnPlayerModuleRow, -1, 1, 0x04, BUTTON, TXT_PLAY, 0, 0, 0, 0, 0},
    {OnPlayerModuleRow, -1, 1, 0x05, BUTTON, TXT_NEXT, 0, 0, 0, 0, 0},
    {OnPlayerModuleRow, -1, 1, 0x14, BUTTON, TXT_STOP, 0, 0, 0, 0, 0},
    {OnPlaylist, -1, 1, 0x24, BUTTON, TXT_PLAYLIST, 0, 0, 0, 0, 0},
    {OnShuffle, TXT_SHUFFLE, 2, 0x16, SM_MENU_KEY, TXT_OFF, TXT_ON, 0, 0, 0, 0},
    {OnSpeechBreak, TXT_SPEECH_BREAK, 2, 0x26, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0},
    {OnCloseMp3Menu, -1, 1, 0x47, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0},
    {OnCloseMp3Menu, -1, 1, 0x48, BUTTON, TXT_OK, 0, 0, 0, 0, 0},
};
// Checks the number of rows only; two swapped rows would still compile.
static_assert(std::size(mp3_rows) == MP3_ITEMS);
const MenuHeader mp3_menu{MENU_ID_MP3, mp3_rows};

// The size of an ID3v2 tag (header and body) at the start of the bytes; 0 when there is none.
size_t Id3TagBytes(const std::string& bytes) {
    if (bytes.size() < ID3_HEADER_BYTES || bytes.compare(0, 3, "ID3") != 0) return 0;
    size_t size = 0;
    // The size is stored in bytes 6 to 9, highest first, with 7 bits in each. Bytes 0, 0, 2, 1
    // give 2 * 128 + 1 = 257, and with the header 267 bytes are dropped.
    for (size_t i = 6; i < ID3_HEADER_BYTES; ++i)
        size = size << 7 | (uint8_t(bytes[i]) & 0x7F);
    // The limit keeps a size larger than the file from passing the end, where substr in
    // CopyMp3WithoutTag would throw; such a file is copied as empty.
    return std::min(bytes.size(), ID3_HEADER_BYTES + size);
}

int RunSing(int, int bExecute) {
    // Without bExecute nothing is sung and 1 is returned; otherwise the result is the song index,
    // which is 0 for the first song, or -1.
    return bExecute ? SingSong() : 1;
}

int RunMp3PlayerMenu(int, int bExecute) {
    if (bExecute) ShowMP3PlayerMenu();
    return 1;
}

}  // namespace

int SingSong() {
    // The cast keeps bytes from 0x80 up positive where char is signed; they then land above the
    // song range and are refused. 'C' gives song 3.
    const int song = uint8_t(fn_par[0]) - FIRST_SONG_PARAMETER;
    if (song < 0 || song >= SONG_COUNT) {
        ErrorBeep(0);
        return -1;
    }
    if (!status.SpeechOn) return song;
    SpeechPutString(builtin_songs[song].singing_text);
    FlushSpeechText(1);
    return song;
}

int ChooseSong() {
    // Cleared first, so that leaving the menu without a pick cannot return the song of an earlier
    // call.
    chosen_song = -1;
    RunMenuById(&song_menu, int(std::size(song_rows)), TXT_SELECT_THE_DESIRED_SONG, 0, 1, 0);
    return chosen_song;
}

void ShowMP3PlayerMenu() {
    MenuStateSaver saver;
    saver.Save(1);
    RunMenuById(&mp3_menu, int(std::size(mp3_rows)), TXT_MP3_PLAYER, 0, 1, 0);
    saver.Restore();
    // Opened from outside a menu, there is no earlier menu to draw again.
    if (saver.bWasInMenu()) RedrawMenu(1);
}

int CopyMp3WithoutTag(const char* from, const char* to) {
    std::string bytes;
    if (!plat::ReadHostFile(from, bytes, COPY_LIMIT_BYTES)) return 0;
    const size_t tag = Id3TagBytes(bytes);
    // Without a tag the offset is 0 and the whole file is written unchanged.
    return plat::SaveFileAtomically(to, std::string_view(bytes).substr(tag)) ? 1 : 0;
}

namespace {

// SING inserted into a message: the song asked for, as its parameter byte '@'..'M'.
int ChooseSongParameter(int code, std::string* item) {
    const int song = ChooseSong();
    // On cancel the item is left untouched and 0 is returned.
    if (song < 0) return 0;
    *item = ByteArgumentItem(code, '@' + song);
    return 1;
}

}  // namespace

// The chooser and the handler of SING must agree on the parameter byte: '@' plus the song index.
void RegisterMp3PlayerFunctions() {
    RegisterFunctionHandler(FN_SING, RunSing);
    RegisterParameterChooser(FN_SING, ChooseSongParameter);
    RegisterFunctionHandler(FN_MP3_PLAYER_MENU, RunMp3PlayerMenu);
}
