// Vocabulary Management: an opening, its commit, and function code 207.
#include "pctools/vocmgmt.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "access/touch.h"
#include "base/Settings.h"
#include "base/crt.h"
#include "base/fncodes.h"
#include "base/function_table.h"
#include "base/io.h"
#include "base/txt.h"
#include "pctools/SeqList.h"
#include "pctools/VocList.h"
#include "pctools/prefs.h"
#include "pctools/private/txtformat.h"
#include "pctools/vocbuilder.h"
#include "platform/app.h"
#include "runtime/io_screen.h"
#include "screen/activity.h"
#include "screen/msgbox.h"
#include "screen/overlay.h"
#include "screen/page.h"
#include "screen/progress.h"
#include "screen/store.h"
#include "vocab/dbfiles.h"
#include "vocab/iconpred.h"
#include "vocab/masking.h"
#include "vocab/orvndl.h"

namespace {

// These bits make up status.VocMaskDispOptions. The accessors below keep them consistent: setting
// words only also sets word order, and leaving word order clears words only.
constexpr int WORD_ORDER_BIT = 1;
constexpr int WORDS_ONLY_BIT = 2;
constexpr int LAST_ICONS_BIT = 4;

// When set, it replaces the PC dialog and also lifts the need for a desktop in bWindowsStyle.
VocabDialogRunner dialog_hook;

int RunVocabularyBuilderFunction(int, int bExecute) {
    // The handler may be called without being asked to execute; it then opens nothing but still
    // returns 1.
    if (bExecute) OpenVocabularyManagement();
    return 1;
}

// The PC dialog by the preference, except during the random-keys test and without a desktop to show it on.
bool bWindowsStyle() {
    return GetPreference(PREF_VOCAB_MANAGEMENT_WINDOWS_STYLE) && test_mode != RANDOM_KEYS_TEST &&
           (dialog_hook || (plat::HasPlatformApp() && !plat::IsHeadless()));
}

// The names of the saved lists of one kind, sorted ignoring case.
std::vector<std::string> CollectListNames(int bWordLists) {
    std::vector<std::string> names =
        bWordLists ? FindWordListNames(std::string(WORD_LIST_FOLDER) + "*.*") : ListSequenceLists();
    // Callers get an index into this sorted order, so the names shown and the names looked up must
    // come from the same vector.
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return StrCmpNoCase(a.c_str(), b.c_str()) < 0;
    });
    return names;
}

// LOAD-VOCAB-ULARY-LIST names a saved sequence list.
int ChooseSequenceListParameter(int code, std::string* item) {
    char name[MAX_WORD_LIST_NAME + 1];
    if (!ChooseWordList(name, 0)) return 0;
    *item = TextArgumentItem(code, name);
    return 1;
}

// A cancelled opening forgets the display and order chosen in it: the next one opens as this one did.
void KeepDisplayUnlessCancelled(int display_options) {
    if (masking_cancelled) status.VocMaskDispOptions.SetClamped(display_options);
}

}  // namespace

EMaskOrder GetVocabOrder() {
    const int options = status.VocMaskDispOptions;
    // Word order wins over the icon bit: with both set (value 5) the result is MASK_ORDER_WORDS.
    if (options & WORD_ORDER_BIT) return MASK_ORDER_WORDS;
    return options & LAST_ICONS_BIT ? MASK_ORDER_LAST_ICONS : MASK_ORDER_FIRST_ICONS;
}

void SetVocabOrder(EMaskOrder order) {
    int options = status.VocMaskDispOptions & WORDS_ONLY_BIT;
    if (order == MASK_ORDER_WORDS) options |= WORD_ORDER_BIT;
    if (order == MASK_ORDER_LAST_ICONS) options |= LAST_ICONS_BIT;
    // Showing words only goes with word order, so choosing an icon order drops it. Value 3 changed
    // to first icons becomes 0.
    status.VocMaskDispOptions.SetClamped(order == MASK_ORDER_WORDS ? options : options & ~WORDS_ONLY_BIT);
}

int GetVocabWordsOnly() {
    return status.VocMaskDispOptions & WORDS_ONLY_BIT ? 1 : 0;
}

void SetVocabWordsOnly(int bWordsOnly) {
    const int options = status.VocMaskDispOptions & ~WORDS_ONLY_BIT;
    // Turning words only on also forces word order, while turning it off leaves that order in
    // place: 3 becomes 1, not 0.
    status.VocMaskDispOptions.SetClamped(bWordsOnly ? options | WORDS_ONLY_BIT | WORD_ORDER_BIT : options);
}

void SetVocabManagementDialogHook(VocabDialogRunner hook) {
    dialog_hook = std::move(hook);
}

void ShowVocabularyManagement(bool bDeviceStyle) {
    // Taken before a screen or dialog can change the options, so that a cancelled opening can put
    // them back.
    const int display_options = status.VocMaskDispOptions;
    pending_masking = status.VocabMasking;
    // Moves kept from a cancelled opening still count as changes. If this opening is saved they
    // are written, even when the user moves nothing more.
    masking_changed = mask_lists_unsaved;
    masking_cancelled = 0;
    if (bDeviceStyle || !bWindowsStyle()) {
        // The device path sorts lists that already exist but does not build them here, whereas the
        // PC path below builds them before its dialog opens.
        if (bMaskListsExist()) {
            SortMaskList(LBActiveSeqs, GetVocabOrder());
            SortMaskList(LBDisabledSeqs, GetVocabOrder());
        }
        RunVocabularyBuilderMenu();
        KeepDisplayUnlessCancelled(display_options);
        CommitVocabularyManagement();
        return;
    }
    {
        // "Please Wait..." stays on the device screen under the dialog.
        ProgressPopup busy(TXT_PLEASE_WAIT, 0, PROGRESS_PLAIN, nullptr);
        BuildMaskItemLists(0);
        SortMaskList(LBActiveSeqs, GetVocabOrder());
        SortMaskList(LBDisabledSeqs, GetVocabOrder());
        const int saved = dialog_hook ? dialog_hook() : RunVocabManagementDialog();
        // The dialog's result is turned into the same flag that the device menu's Cancel sets, so
        // the commit handles both styles alike.
        masking_cancelled = saved ? 0 : 1;
        CancelTouch();
    }
    KeepDisplayUnlessCancelled(display_options);
    CommitVocabularyManagement();
}

// The checks come before any state of an opening is touched. An area with NoIconTutor set is
// refused, and one on manual update is opened only if the user agrees to switch that off.
void OpenVocabularyManagement() {
    if (status.NoIconTutor) {
        DeviceMessageBox(MSGBOX_OK, FormatBoxText(TXT_NOT_AVAILABLE_FOR, CurrentAreaName().c_str()).c_str());
        return;
    }
    if (status.ITManualUpd) {
        if (DeviceMessageBox(MSGBOX_YES_NO,
                             FormatBoxText(TXT_MUST_BE_TURNED_ON, TXT[TXT_TUTOR_AUTO_UPDATE]).c_str()) !=
            MSGBOX_YES)
            return;
        // This setting stays changed even if the vocabulary screens are cancelled afterwards.
        status.ITManualUpd.SetClamped(0);
    }
    ShowVocabularyManagement();
    // The vocabulary may have changed under the sequence or the prediction.
    if (bIsCommMode()) {
        act_row_drawn = 0;
        ResetSequence(1, 1, 0);
    } else {
        ResetIconPrediction(0);
    }
}

// Relies on the flags that ShowVocabularyManagement prepared and the screens updated. Saving
// either applies and stores changed lists or, with no change to them, only settles whether masking
// is on.
void CommitVocabularyManagement() {
    if (masking_cancelled) {
        // The moves stay in the lists for the next opening, still to be written.
        mask_lists_unsaved = masking_changed;
        return;
    }
    mask_lists_unsaved = 0;
    std::unique_ptr<BusyPopup> busy = ShowMaskingPopup();
    if (masking_changed) {
        ApplyMaskLists();
        SaveDatabase(0, 0, 1, 0);
    } else {
        // The chosen OFF/ON value is used when something is hidden or the visible list is empty.
        // With visible items and nothing hidden, masking is set to 0 whatever was chosen.
        const bool hidden = !LBDisabledSeqs.empty() || LBActiveSeqs.empty();
        status.VocabMasking.SetClamped(hidden ? pending_masking : 0);
    }
    // Comes after both branches, so the tables are rebuilt from the settled state, and only when
    // something marked them as out of date.
    if (masks_dirty) BuildMaskTables(1);
    // Takes the popup down before the redraw instead of leaving it until the function returns.
    busy.reset();
    act_row_drawn = 0;  // the activity row's keys are judged again
    RedrawDeviceScreen();
}

// outName must have room for MAX_WORD_LIST_NAME + 1 characters. It is written only when 1 is
// returned; with no lists or no choice it keeps its old content, so callers must check the result
// first.
int ChooseWordList(char* outName, int bWordLists) {
    const std::vector<std::string> names = CollectListNames(bWordLists);
    if (names.empty()) {
        DeviceMessageBoxById(MSGBOX_OK,
                             bWordLists ? TXT_NO_WORD_LISTS_AVAILABLE : TXT_NO_SEQUENCE_LISTS_AVAILABLE);
        return 0;
    }
    const int chosen = ChooseListName(
        TXT[bWordLists ? TXT_VOCABULARY_BUILDER_WORD_LISTS : TXT_VOCABULARY_BUILDER_SEQUENCE_LISTS], names);
    if (chosen < 0 || size_t(chosen) >= names.size()) return 0;
    const std::string& name = names[size_t(chosen)];
    // A longer name is cut to fit, and the terminator is added by hand because memcpy copies only
    // the characters.
    const size_t length = std::min(name.size(), size_t(MAX_WORD_LIST_NAME));
    std::memcpy(outName, name.data(), length);
    outName[length] = '\0';
    return 1;
}

// Until this has run, the function code and the list parameter's chooser are not connected to the
// code here.
void RegisterVocabularyManagementFunctions() {
    RegisterFunctionHandler(FN_VOCAB_ULARY_BUILDER_MENU, RunVocabularyBuilderFunction);
    RegisterParameterChooser(FN_LOAD_VOCAB_ULARY_LIST, ChooseSequenceListParameter);
}
