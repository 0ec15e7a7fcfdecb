// The Vocabulary document and the Vocabulary Sort dialog.
#include "pctools/wwivocdoc.h"

#include <QButtonGroup>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <string>
#include <vector>

#include "base/txt.h"
#include "pctools/localize.h"
#include "pctools/prefs.h"
#include "pctools/private/docwrite.h"
#include "pctools/private/qtcaptions.h"
#include "pctools/vocmgmt.h"
#include "pctools/wwidoc.h"
#include "platform/msgbox.h"
#include "screen/Editor.h"
#include "screen/progress.h"

namespace {

// Asks for the order of a vocabulary list and then writes that list into the open document. The
// dialog and the writer meet only in the EMaskOrder value: the caller runs the dialog, opens the
// document and passes the order on. The writer sorts a copy of the visible items, looks each
// sequence up and inserts one line for it, setting fields of the shared doc_state on the way. An
// installed hook takes the place of the dialog, so the rest can run without a user.
VocabSortDialogHook sort_dialog_hook;

// The item's text as a search text: trailing blanks, separators and no-break spaces cut.
std::string SearchTextOf(const SeqMaskItem& item) {
    std::string text = item.text;
    // The casts to uint8_t keep characters above 127 from turning negative before the tests. A
    // text made only of separators comes out empty.
    while (!text.empty() &&
           (bIsWordSeparator(uint8_t(text.back())) || uint8_t(text.back()) == NO_BREAK_SPACE))
        text.pop_back();
    return text;
}

// The visible items in the order of the document, at most VOCAB_DOCUMENT_MAX_WORDS (the user is told).
std::vector<SeqMaskItem*> DocumentItems(EMaskOrder order) {
    // Works on a copy, so sorting and cutting leave LBActiveSeqs as it is; the items themselves
    // are shared. Sorting comes before the cut, so the chosen order decides which 2000 items stay.
    std::vector<SeqMaskItem*> items = LBActiveSeqs;
    SortMaskList(items, order);
    if (int(items.size()) > VOCAB_DOCUMENT_MAX_WORDS) {
        plat::ShowMessageBox(
            "The number of words to process is more than 2000.\nRuzod uver Ivero will process "
            "the first 2000 words.\n\nPlease process the rest of the words in groups of 2000 "
            "or less.",
            "Too many words", plat::MB_OK | plat::MB_ICONINFORMATION);
        items.resize(size_t(VOCAB_DOCUMENT_MAX_WORDS));
    }
    return items;
}

bool ShowVocabularySortDialog(EMaskOrder* order) {
    // No one can click a button offscreen and exec() would wait for good, so this answers as
    // Cancel does.
    if (QGuiApplication::platformName() == "offscreen") return false;
    const SDialogCaptions captions = LocalizeVocabularySortDialog();
    QDialog dialog;
    dialog.setWindowTitle(Caption(captions, DLG_TITLE));
    auto* layout = new QVBoxLayout(&dialog);
    for (int step : {IDC_SORT_STEP1, IDC_SORT_STEP2}) {
        auto* text = new QLabel(Caption(captions, step));
        text->setWordWrap(true);
        layout->addWidget(text);
    }
    layout->addWidget(new QLabel(Caption(captions, IDC_SORT_LABEL)));
    auto* group = new QButtonGroup(&dialog);
    const std::pair<int, EMaskOrder> orders[] = {{IDC_SORT_WORDS, MASK_ORDER_WORDS},
                                                 {IDC_SORT_FIRST_ICONS, MASK_ORDER_FIRST_ICONS},
                                                 {IDC_SORT_LAST_ICONS, MASK_ORDER_LAST_ICONS}};
    for (const auto& [control, value] : orders) {
        auto* button = new QRadioButton(Caption(captions, control));
        button->setChecked(value == MASK_ORDER_WORDS);
        // The button's id is the order's own value, so the checked id converts straight back to an
        // EMaskOrder once the dialog is accepted.
        group->addButton(button, int(value));
        layout->addWidget(button);
    }
    auto* buttons = new QHBoxLayout;
    auto* setup = new QPushButton(Caption(captions, IDC_BUILDER_SETUP));
    auto* create = new QPushButton(Caption(captions, IDC_CREATE_DOCUMENT));
    auto* cancel = new QPushButton(Caption(captions, IDC_CANCEL));
    buttons->addWidget(setup);
    buttons->addWidget(create);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // Only this button leaves the dialog open: the user can change the words shown and still
    // choose Create afterwards.
    QObject::connect(setup, &QPushButton::clicked, &dialog, [] { RunVocabularyManagementSetup(); });
    QObject::connect(create, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted) return false;
    *order = EMaskOrder(std::max(0, group->checkedId()));
    return true;
}

}  // namespace

void SetVocabSortDialogHook(VocabSortDialogHook hook) {
    sort_dialog_hook = std::move(hook);
}

void RunVocabularyManagementSetup() {
    // Remembers whether the preference was off, so that the second toggle runs only when the first
    // one did.
    const bool device_style = !GetPreference(PREF_VOCAB_MANAGEMENT_WINDOWS_STYLE);
    if (device_style) TogglePreference(PREF_VOCAB_MANAGEMENT_WINDOWS_STYLE);
    ShowVocabularyManagement();
    if (device_style) TogglePreference(PREF_VOCAB_MANAGEMENT_WINDOWS_STYLE);
}

bool RunVocabularySortDialog(EMaskOrder* order) {
    *order = MASK_ORDER_WORDS;
    // The order is set to words before either path runs, so a refused dialog still leaves a valid
    // value behind.
    return sort_dialog_hook ? sort_dialog_hook(order) : ShowVocabularySortDialog(order);
}

int CreateVocabularyDocument(EMaskOrder order) {
    // Existing lists are used as they stand. Otherwise they are built with wwi_mode at 0, and the
    // mode is 1 afterwards whatever it was before.
    if (!bMaskListsExist()) {
        doc_state.wwi_mode = 0;
        BuildMaskItemLists(0);
        doc_state.wwi_mode = 1;
    }
    if (!bMaskListsExist()) return 0;
    const std::vector<SeqMaskItem*> items = DocumentItems(order);
    ProgressPopup progress(TXT_PLEASE_WAIT, 0, PROGRESS_ANIMATED, nullptr);
    SLookupOptions options;
    options.core_only = GetPreference(PREF_SHOW_CORE_ONLY) != 0;
    int lines = 0;
    for (const SeqMaskItem* item : items) {
        progress.Step(lines);
        const std::string sequence(reinterpret_cast<const char*>(item->sequence), size_t(item->length));
        const std::string search = SearchTextOf(*item);
        SSequenceDescription description;
        // A sequence that can't be described is skipped before anything is written: of three items
        // with the second one skipped, two lines appear and 2 is returned.
        if (!DescribeSequence(sequence, search, options, &description)) continue;
        const std::string said = GetSequenceWordText(sequence);
        // The line break goes in front of each line but the first, so the last line has none after
        // it. Without a word for the sequence the item's text is written, uncut.
        InsertDocumentText((lines ? "\r\n " : "") + (said.empty() ? std::string(item->text) : said) + "\t");
        ++lines;
        // The line already counts here, even if no key pictures follow the word.
        if (description.items.empty()) continue;
        doc_state.current_word = search;
        InsertDocumentSequenceLine(description);
    }
    return lines;
}
