// The phone interface: the abstract phone every phone kind derives from, the current phone, and the sounds
// both kinds share (the incoming-call ringer and the new-message notify tone, each on a thread of its own).
//
// The phone menus and function codes work only through CPhone's virtual operations on crnt_phone:
//
//     if (crnt_phone && crnt_phone->bReady()) crnt_phone->Dial(number, 0);
//     crnt_phone->StartRinger();      // from the Bluetooth event thread on an incoming call
//     crnt_phone->StopRinger();       // returns within six seconds, whatever the thread does
//
// The sounds are ALSA tones (plat::PlayTone), never Qt; each sound is either stopped (no thread) or
// running, and starting one stops the other and any earlier run of itself first. A stop wakes the
// sound's pauses, waits up to six seconds for the thread and, past that, leaves it to end by itself.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

// One sound on a thread of its own.
class CPhoneSound {
    struct State;

public:
    // What the running thread sees: Pause waits, and answers false once a stop was asked.
    class Run {
    public:
        explicit Run(std::shared_ptr<State> state) : state_(std::move(state)) {}
        bool Pause(int ms) const;

    private:
        std::shared_ptr<State> state_;
    };
    using Body = void (*)(const Run& run);

    // Start and Stop may come from different threads (the Bluetooth event thread, the main thread): they run
    // one at a time; AskToStop and bRunning never wait for them.
    ~CPhoneSound();
    void Start(Body body);
    // Asks the thread to end, waits for it (bounded) and forgets it.
    void Stop();
    // Asks the thread to end and returns at once (the next Start or Stop collects it).
    void AskToStop();
    bool bRunning() const;

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool stop = false;
        bool running = false;
    };
    std::shared_ptr<State> CurrentState() const;
    void StopLocked();

    std::mutex control_;              // held by Start and Stop
    mutable std::mutex state_mutex_;  // guards state_
    std::shared_ptr<State> state_;
    std::thread thread_;
};

class CPhone {
public:
    virtual ~CPhone();

    virtual int Open();
    virtual int Close();
    virtual void Hook2(int value) = 0;
    virtual void Hook3(int value) = 0;
    virtual void UpdateAudio(int value, int unused) = 0;
    virtual void SpeechActivity(int bStopped) = 0;
    virtual void SetAudioMode(int mode);
    virtual int GetAudioMode();
    virtual int bAudioActive() = 0;
    virtual int bInCall() = 0;
    virtual int bCallState1() = 0;
    virtual int bLinkUp() = 0;
    virtual int bReady() = 0;
    virtual int bSupportsMessages();
    virtual void PollStatus(int bForce) = 0;
    virtual void Dial(const char* number, int bToggle) = 0;
    virtual void HangUp() = 0;
    virtual int SendTone(int ch) = 0;
    virtual void SendToneInCall(int ch) = 0;
    // Writes a preview of the message at list position index to dst (room for 1024); returns its unread bit.
    virtual int MessagePreview(char* dst, int index) = 0;
    // Copies the text (room for 1025) and sender (room for 24) of the message at list position index.
    virtual int ReadMessage(char* text, int index, char* sender) = 0;
    virtual int ReplyToMessage(int index, const char* text) = 0;
    virtual int SendTextMessage(const char* text, const char* number) = 0;
    virtual int ReadMessages() = 0;
    virtual void ListMessages(int unused) = 0;
    virtual void DeleteMessage(int index) = 0;
    virtual void SortMessages() = 0;
    virtual void ShowConfigMenu() = 0;

    void StartRinger();
    void StopRinger();
    void StartNotifyTone();
    void StopNotifyTone();
    // Both sounds asked to end without waiting for them: for the timer thread, which must not stall.
    void AskSoundsToStop();
    bool bRingerStopped() const { return !ringer_.bRunning(); }
    bool bNotifyStopped() const { return !notify_.bRunning(); }

    // Draws m_iSignal green bars (0..5) at the signal place of the status strip.
    void DrawSignalBars();

    std::atomic<int> m_iSignal{0};  // set by the event thread, drawn by the main thread
    int m_bPendingTones = 0;
    int m_iAudioMode = 0;

private:
    CPhoneSound ringer_;
    CPhoneSound notify_;
};

// The current phone; null when none is open.
extern CPhone* crnt_phone;

// The phone kind the start-up opens: the Bluetooth phone (kind 0, the air-card modem, opens only on request).
extern int phone_kind;

// Makes a phone of kind (0 air-card modem, 1 Bluetooth phone) the current phone, closing the one before;
// returns its Open result (0 for an unknown kind, which is reported).
int OpenPhone(int kind);
// Closes the current phone; unless bKeep, a phone made by OpenPhone is destroyed. crnt_phone is null after.
int ClosePhone(int bKeep);
