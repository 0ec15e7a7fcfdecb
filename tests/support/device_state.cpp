// The device's program-wide state, put back before every test.
#include "tests/support/device_state.h"

#include "access/headptr.h"
#include "access/scan.h"
#include "base/Settings.h"
#include "base/io.h"
#include "platform/msgpump.h"
#include "screen/Editor.h"
#include "screen/icon.h"
#include "screen/page.h"
#include "tests/support/prompt_script.h"

namespace testsupport {

void CDeviceStateReset::OnTestStart(const testing::TestInfo&) {
    // A device shut down by an earlier test would drop every report from another thread, and work it
    // queued to the main thread would run before the next test's.
    plat::ResetMessagePump();
    device_quit = 0;
    status.SetDefaults();
    // The icon libraries are read from the data folder, which is new for every test.
    icon_store.Reset();
    // The program starts without the message window's and the notebook's editors.
    DestroyEditors();
    // The pointer's averaged position would pull the first dwell of the next test off its key, and a
    // tracker centred by one test would move every later tracker sample.
    ResetPointerPath();
    // A test that ends while a dwell's press look hides the scan frame would leave it hidden for good, and
    // switch events nobody read fill the ring until a later test's switch is dropped.
    ResetScanFrameAndSwitches();
    // The text prompt asks the user again: a test that scripted its answers and did not switch them off
    // would cancel the next test's prompts.
    AnswerPromptsFromScript(false);
    // A page left loaded would lay out the core keys in its own grid for the next test.
    ResetPageState();
}

}  // namespace testsupport
