/*
 * Keeps the current phone behind crnt_phone and runs the two phone sounds, each on a thread of its
 * own. OpenPhone closes the phone before, picks the new one and returns its Open result;
 * ClosePhone closes it and, unless told to keep it, destroys a modem made here. Start hands the
 * sound thread a shared State, and a stop sets a flag there that wakes the thread's pauses. Start
 * and Stop hold control_ throughout, while AskToStop and bRunning take only the short state locks.
 */
#include "links/phone.h"

#include "links/aircard.h"
#include "links/btphone.h"

#include <chrono>

#include "base/GlobalSettings.h"
#include "base/io.h"
#include "platform/beep.h"
#include "platform/gdi.h"
#include "screen/display.h"

CPhone* crnt_phone = nullptr;
int phone_kind = 1;

namespace {
// The modem OpenPhone made (destroyed by ClosePhone unless kept).
std::unique_ptr<CSWModem> made_modem;
}  // namespace

namespace {

constexpr int STOP_WAIT_MS = 6000;
constexpr uint32_t BEEP_MS = 40;
constexpr int BEEP_GAP_MS = 50;
constexpr int RING_BURST_BEEPS = 20;
constexpr int RING_PAUSE_MS = 1500;
constexpr uint32_t RING_HZ = 1000;
constexpr uint32_t NOTIFY_HZ[] = {1000, 1200, 1500, 1700};

// The volume is read once, before the first beep, so turning the ringer off later does not silence
// a ring already going; only a stop ends the loop.
void RingLoop(const CPhoneSound::Run& sound) {
    if (global_settings.PhoneRingerVol == 0) return;
    for (;;) {
        for (int beep = 0; beep < RING_BURST_BEEPS; ++beep) {
            plat::PlayTone(RING_HZ, BEEP_MS);
            if (!sound.Pause(BEEP_GAP_MS)) return;
        }
        // The gap after the twentieth beep has already run, so the pauses between two bursts add
        // up to 50 + 1500 = 1550 ms.
        if (!sound.Pause(RING_PAUSE_MS)) return;
    }
}

void PlayNotifyTone(const CPhoneSound::Run& sound) {
    // Comes before the volume check, so a new message restarts the timer even with the ringer off.
    RestartInactivityTimer();
    if (global_settings.PhoneRingerVol == 0) return;
    for (const uint32_t hz : NOTIFY_HZ) {
        plat::PlayTone(hz, BEEP_MS);
        if (!sound.Pause(BEEP_GAP_MS)) return;
    }
}

}  // namespace

CPhoneSound::~CPhoneSound() {
    Stop();
}

void CPhoneSound::Start(Body body) {
    std::lock_guard<std::mutex> control(control_);
    // Collects the earlier run first: assigning to a std::thread that is still joinable would
    // terminate the program.
    StopLocked();
    auto state = std::make_shared<State>();
    state->running = true;
    // The thread holds its own share of the state and uses nothing of this object, so it can
    // outlive it after a detach.
    thread_ = std::thread([body, state] {
        body(Run(state));
        std::lock_guard<std::mutex> lock(state->mutex);
        state->running = false;
        state->changed.notify_all();
    });
    std::lock_guard<std::mutex> lock(state_mutex_);
    state_ = std::move(state);
}

std::shared_ptr<CPhoneSound::State> CPhoneSound::CurrentState() const {
    std::lock_guard<std::mutex> lock(state_mutex_);
    return state_;
}

void CPhoneSound::AskToStop() {
    const std::shared_ptr<State> state = CurrentState();
    if (!state) return;
    std::lock_guard<std::mutex> lock(state->mutex);
    state->stop = true;
    state->changed.notify_all();
}

void CPhoneSound::Stop() {
    std::lock_guard<std::mutex> control(control_);
    StopLocked();
}

void CPhoneSound::StopLocked() {
    const std::shared_ptr<State> state = CurrentState();
    if (!state) return;
    bool ended;
    {
        std::unique_lock<std::mutex> lock(state->mutex);
        state->stop = true;
        state->changed.notify_all();
        // A join has no time limit, so the wait is on running instead; it releases the mutex
        // meanwhile, which lets the thread clear the flag.
        ended = state->changed.wait_for(lock, std::chrono::milliseconds(STOP_WAIT_MS),
                                        [&] { return !state->running; });
    }
    if (ended)
        thread_.join();
    else
        thread_.detach();  // a stuck sound is left to end by itself; it holds its own state
    std::lock_guard<std::mutex> lock(state_mutex_);
    state_.reset();
}

// A sound that was asked to stop counts as not running, even while its thread is still finishing.
bool CPhoneSound::bRunning() const {
    const std::shared_ptr<State> state = CurrentState();
    if (!state) return false;
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->running && !state->stop;
}

bool CPhoneSound::Run::Pause(int ms) const {
    std::unique_lock<std::mutex> lock(state_->mutex);
    // A stop set before the call is seen at once, so no wait starts then.
    return !state_->changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return state_->stop; });
}

CPhone::~CPhone() = default;

int CPhone::Open() {
    StopRinger();
    StopNotifyTone();
    m_iSignal = 0;
    m_bPendingTones = 0;
    return 1;
}

int CPhone::Close() {
    StopRinger();
    StopNotifyTone();
    m_iSignal = 0;
    m_bPendingTones = 0;
    return 1;
}

void CPhone::SetAudioMode(int mode) {
    m_iAudioMode = mode;
    if (bInCall()) UpdateAudio(mode, 0);
}

int CPhone::GetAudioMode() {
    return m_iAudioMode;
}

int CPhone::bSupportsMessages() {
    return 1;
}

void CPhone::StartRinger() {
    StopNotifyTone();
    ringer_.Start(RingLoop);
}

void CPhone::StopRinger() {
    ringer_.Stop();
}

void CPhone::StartNotifyTone() {
    StopRinger();
    notify_.Start(PlayNotifyTone);
}

void CPhone::StopNotifyTone() {
    notify_.Stop();
}

void CPhone::AskSoundsToStop() {
    ringer_.AskToStop();
    notify_.AskToStop();
}

void CPhone::DrawSignalBars() {
    struct Bar {
        int left, top;
    };
    static constexpr Bar kBars[] = {{559, 119}, {566, 115}, {573, 110}, {580, 106}, {587, 101}};
    const plat::COLORREF green = plat::MakeRgb(0, 187, 0);
    // A signal of 3 draws the first three bars; zero draws none, and anything above 5 ends at the
    // table's fifth.
    for (int bar = 0; bar < m_iSignal && bar < 5; ++bar)
        FillScreenRect(kBars[bar].left, kBars[bar].top, kBars[bar].left + 2, 125, green);
}

int OpenPhone(int kind) {
    // The phone before is destroyed when OpenPhone made it: a modem kept here would be left behind, and
    // the next one made would be the second at a time.
    if (crnt_phone) ClosePhone(0);
    if (kind == 0) {
        made_modem = std::make_unique<CSWModem>();
        crnt_phone = made_modem.get();
    } else if (kind == 1) {
        crnt_phone = &bt_phone;
        bt_phone_comm = bt_phone.Comm();
    } else {
        ReportAssertion("pPhone", "phone", __LINE__);
        return 0;
    }
    return crnt_phone->Open();
}

int ClosePhone(int bKeep) {
    if (!crnt_phone) return 0;
    crnt_phone->Close();
    // The Bluetooth phone is not owned here, so only the modem held by made_modem is destroyed,
    // after its Close.
    if (!bKeep && crnt_phone == made_modem.get()) made_modem.reset();
    crnt_phone = nullptr;
    return 1;
}
