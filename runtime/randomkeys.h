// The random-keys test: while test_mode holds RANDOM_KEYS_TEST (the debugging menu starts it), every wait for
// a key gets a key invented from the C library's random generator, seeded by the menu, so a run can be
// repeated. The keys fit what is on the screen: the speak-display key, the toolbox and user keys, a status
// key, an item of the open device menu, a QWERTY key, or a key of the current key grid. A count of invented
// keys runs on; when a limit is set and the count reaches it the test ends. User key 1 (209) or Esc, pressed
// for real, sets the limit to the count, which ends the test; other real keys are dropped while it runs.
//
//     test_mode = RANDOM_KEYS_TEST; std::srand(random_keys_seed); random_keys_count = 0;
//     WaitForKey(flags);      // an invented key, until the limit or a stop key
//
// Main thread.
#pragma once

struct MenuItem;

extern unsigned short random_keys_seed;
// The number of keys a run invents; 0: no limit.
extern int random_keys_limit;
// The keys invented since the test started.
extern int random_keys_count;

// What the invented key can be: the screen as it stands.
struct SRandomKeyScreen {
    int bEditMode = 0;                  // the editor's edit mode is on: the toolbox key comes more often
    int statusKeys = 0;                 // status keys shown (codes STATUS_KEY_CODE ..)
    const MenuItem* menu = nullptr;     // the open device menu's items; nullptr: no menu
    int menuItems = 0;                  // their count
    int bQwerty = 0;                    // the QWERTY keyboard is shown
    int gridRows = 0, gridColumns = 0;  // the current key grid
};

// The key for this cycle (counted from 1) of a wait with these WaitForKey flags; random is a fresh
// non-negative number from the random generator.
int ChooseRandomKey(int cycle, int flags, const SRandomKeyScreen& screen, int random);

// Starts a run: the count from 0, the generator seeded.
void StartRandomKeysTest();
// 1 while the test runs.
int bRandomKeysRunning();
// The key a wait with these flags gets while the test runs (the count shown at the top left of the screen),
// or -1 when the test has just ended (by the limit or a stop key already in the ring).
int NextRandomKey(int flags);
