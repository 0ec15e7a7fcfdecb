// The device's program-wide state, put back before every test.
#include "tests/support/device_state.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

#include "access/headptr.h"
#include "access/scan.h"
#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/io.h"
#include "platform/msgpump.h"
#include "runtime/globals.h"
#include "runtime/keyfunc.h"
#include "runtime/keyqueue.h"
#include "screen/Editor.h"
#include "screen/activity.h"
#include "screen/icon.h"
#include "screen/keytable.h"
#include "screen/page.h"
#include "tests/support/prompt_script.h"
#include "vocab/dbase.h"
#include "vocab/dbfiles.h"
#include "vocab/tutor.h"

namespace testsupport {

void CDeviceStateReset::OnTestStart(const testing::TestInfo&) {
    // A device shut down by an earlier test would drop every report from another thread, and work it
    // queued to the main thread would run before the next test's.
    plat::ResetMessagePump();
    device_quit = 0;
    status.SetDefaults();
    // The global settings as the program starts: read from the new data folder, which holds no file yet, so
    // the defaults, nothing to save and no damaged file kept aside (a test that left one kept would make the
    // next test's save report success and write nothing).
    global_settings.Read();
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
    // The activity row as the program starts: no temporary activity, no choices drawn.
    std::fill(std::begin(act_choice_table), std::end(act_choice_table), 0);
    act_first_choice = -1;
    temp_activity = -1;
    act_frame = 0;
    act_row_drawn = 0;
    // No selection to take back: DELETE-LAST-SELECTION after a message played by an earlier test would
    // take back a whole message instead of one character.
    last_seq_result = 0;
    output_kind = 0;
    table_key_pending = 0;
    pc_key_pending = 0;
    // No typed character waits: one an earlier test left (an Escape that stopped speech) would be read by
    // the next test's first wait.
    ClearPcChars();
    // The prediction bar is hidden until prediction shows it: a bar left standing would take the next
    // test's prediction keys.
    wp_visible = 0;
    // Nothing is modified yet: an area an earlier test left unsaved would make the next save or tutor
    // rebuild take another path.
    for (int* dirty : {&orv_area_dirty, &spell_area_dirty, &dict_area_dirty, &ir_area_dirty, &page_area_dirty,
                       &act_area_dirty, &area_name_dirty, &keys_dirty})
        *dirty = 0;
    // Nor is the word search database due: a store an earlier test made would have the next tutor rebuild
    // build the search database as well.
    search_db_due = 0;
    // Consistency reports are shown: a test that switched them off (the random keys test does) would hide
    // every later test's reports.
    reporting_on = 1;
}

}  // namespace testsupport
