// Vocabulary Management: an opening, its commit, and function code 207.
#include "pctools/vocmgmt.h"

#include "menus/progress.h"
#include "runtime/Settings.h"
#include "runtime/fncodes.h"
#include "runtime/function_table.h"
#include "runtime/io_screen.h"
#include "screen/activity.h"
#include "vocab/dbfiles.h"
#include "vocab/masking.h"

namespace {

constexpr int PLEASE_WAIT_TEXT = 235;
constexpr int WORD_ORDER_BIT = 1;
constexpr int WORDS_ONLY_BIT = 2;
constexpr int LAST_ICONS_BIT = 4;

VocabDialogRunner dialog_hook;

int RunVocabularyBuilderMenu(int, int bExecute) {
    if (bExecute) ShowVocabularyManagement();
    return 1;
}

}  // namespace

EMaskOrder GetVocabOrder() {
    const int options = status.VocMaskDispOptions;
    if (options & WORD_ORDER_BIT) return MASK_ORDER_WORDS;
    return options & LAST_ICONS_BIT ? MASK_ORDER_LAST_ICONS : MASK_ORDER_FIRST_ICONS;
}

void SetVocabOrder(EMaskOrder order) {
    int options = status.VocMaskDispOptions & WORDS_ONLY_BIT;
    if (order == MASK_ORDER_WORDS) options |= WORD_ORDER_BIT;
    if (order == MASK_ORDER_LAST_ICONS) options |= LAST_ICONS_BIT;
    status.VocMaskDispOptions.SetClamped(order == MASK_ORDER_WORDS ? options : options & ~WORDS_ONLY_BIT);
}

void SetVocabManagementDialogHook(VocabDialogRunner hook) {
    dialog_hook = std::move(hook);
}

void ShowVocabularyManagement() {
    pending_masking = status.VocabMasking;
    masking_changed = 0;
    masking_cancelled = 0;
    {
        ProgressPopup busy(PLEASE_WAIT_TEXT, 0, PROGRESS_PLAIN, nullptr);
        BuildMaskItemLists(0);
    }
    SortMaskList(LBActiveSeqs, GetVocabOrder());
    SortMaskList(LBDisabledSeqs, GetVocabOrder());
    const int saved = dialog_hook ? dialog_hook() : RunVocabManagementDialog();
    masking_cancelled = saved ? 0 : 1;
    CommitVocabularyManagement();
}

void CommitVocabularyManagement() {
    if (masking_cancelled) {
        FreeMaskLists();
        return;
    }
    ProgressPopup busy(PLEASE_WAIT_TEXT, 0, PROGRESS_PLAIN, nullptr);
    if (masking_changed) {
        ApplyMaskLists();
        SaveDatabase(0, 0, 1, 0);
    } else {
        const bool hidden = !LBDisabledSeqs.empty() || LBActiveSeqs.empty();
        status.VocabMasking.SetClamped(hidden ? pending_masking : 0);
    }
    if (masks_dirty) BuildMaskTables(1);
    busy.End();
    act_row_drawn = 0;  // the activity row's keys are judged again
    RedrawDeviceScreen();
}

void RegisterVocabularyManagementFunctions() {
    RegisterFunctionHandler(FN_VOCAB_ULARY_BUILDER_MENU, RunVocabularyBuilderMenu);
}
