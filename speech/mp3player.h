// Sound beside speech: the built-in songs that SING sings through the speech engine, the "MP3 Player" and
// "Playlist" device menus (their settings rows work; the transport and playlist rows drive the device's
// player module, which the PC does not have, and do nothing), and the copy of a chosen sound file into a
// recording file without a leading ID3v2 tag.
//
//     fn_par[0] = '@'; ExecuteFunction(FN_SING);           // sings "Amazing Grace"
//     int song = ChooseSong();                              // -1 when cancelled
//     CopyMp3WithoutTag("/home/me/hello.mp3", "RSP\\E2A.WAV");
//
// The song table is generated at build time from data/speech/songs.txt.
#pragma once

constexpr int SONG_COUNT = 14;

struct SBuiltInSong {
    const char* title;
    const char* singing_text;  // in-text phoneme commands: "[ax<300,15>...]"
};
extern const SBuiltInSong builtin_songs[SONG_COUNT];

// SING with its parameter byte '@'..'M' in fn_par[0]: the song index, sung unless speech is off; -1 (and
// the error beep) for another parameter.
int SingSong();
// The song menu: the chosen index, or -1 when cancelled.
int ChooseSong();
// MP3-PLAYER-MENU.
void ShowMP3PlayerMenu();
// The rows of the MP3 player menu, in table order (a menu key is the index of its row).
enum EMp3MenuItem {
    MP3_EARPHONES,
    MP3_EQ_VOLUME,
    MP3_BASS,
    MP3_TREBLE,
    MP3_REPEAT,
    MP3_PLAY_SOURCE,
    MP3_PREVIOUS,
    MP3_PLAY,
    MP3_NEXT,
    MP3_STOP,
    MP3_PLAYLIST,
    MP3_SHUFFLE,
    MP3_SPEECH_BREAK,
    MP3_CANCEL,
    MP3_OK,
    MP3_ITEMS
};
// Copies a sound file (a host path) to a recording file (a device name), dropping a leading ID3v2 tag. The
// target is replaced atomically. 1 copied; 0 when the source cannot be read (or is larger than 64 MB) or
// the target cannot be written (reason in plat::GetLastFileError()).
int CopyMp3WithoutTag(const char* from, const char* to);

// Registers SING (and the song chooser of its parameter when SING is inserted into a message) and
// MP3-PLAYER-MENU.
void RegisterMp3PlayerFunctions();
