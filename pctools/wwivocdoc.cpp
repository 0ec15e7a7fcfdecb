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
#include "menus/progress.h"
#include "pctools/prefs.h"
#include "pctools/private/docwrite.h"
#include "pctools/vocmgmt.h"
#include "pctools/wwidoc.h"
#include "platform/msgbox.h"
#include "screen/Editor.h"

namespace {

VocabSortDialogHook sort_dialog_hook;

// The item's text as a search text: trailing blanks, separators and no-break spaces cut.
std::string SearchTextOf(const SeqMaskItem& item) {
    std::string text = item.text;
    while (!text.empty() &&
           (bIsWordSeparator(uint8_t(text.back())) || uint8_t(text.back()) == NO_BREAK_SPACE))
        text.pop_back();
    return text;
}

// The visible items in the order of the document, at most VOCAB_DOCUMENT_MAX_WORDS (the user is told).
std::vector<SeqMaskItem*> DocumentItems(EMaskOrder order) {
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
    if (QGuiApplication::platformName() == "offscreen") return false;
    QDialog dialog;
    dialog.setWindowTitle("Vocabulary Sort (Ruzod uver Ivero)");
    auto* layout = new QVBoxLayout(&dialog);
    auto* text = new QLabel(
        "First select Vocabulary Management Setup and mark Show for the words the document is to hold.\n"
        "Then select Create Vocabulary document to make Ruzod uver Ivero automatically draw a list of the "
        "words with their sequences.");
    text->setWordWrap(true);
    layout->addWidget(text);
    layout->addWidget(new QLabel("Sort List by..."));
    auto* group = new QButtonGroup(&dialog);
    const std::pair<const char*, EMaskOrder> orders[] = {{"Words", MASK_ORDER_WORDS},
                                                         {"First Icons", MASK_ORDER_FIRST_ICONS},
                                                         {"Last Icons", MASK_ORDER_LAST_ICONS}};
    for (const auto& [caption, value] : orders) {
        auto* button = new QRadioButton(caption);
        button->setChecked(value == MASK_ORDER_WORDS);
        group->addButton(button, int(value));
        layout->addWidget(button);
    }
    auto* buttons = new QHBoxLayout;
    auto* setup = new QPushButton("Vocabulary Management Setup");
    auto* create = new QPushButton("Create Vocabulary document");
    auto* cancel = new QPushButton("Cancel");
    buttons->addWidget(setup);
    buttons->addWidget(create);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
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
    const bool device_style = !GetPreference(PREF_VOCAB_MANAGEMENT_WINDOWS_STYLE);
    if (device_style) TogglePreference(PREF_VOCAB_MANAGEMENT_WINDOWS_STYLE);
    ShowVocabularyManagement();
    if (device_style) TogglePreference(PREF_VOCAB_MANAGEMENT_WINDOWS_STYLE);
}

bool RunVocabularySortDialog(EMaskOrder* order) {
    *order = MASK_ORDER_WORDS;
    return sort_dialog_hook ? sort_dialog_hook(order) : ShowVocabularySortDialog(order);
}

int CreateVocabularyDocument(EMaskOrder order) {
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
        if (!DescribeSequence(sequence, search, options, &description)) continue;
        const std::string said = GetSequenceWordText(sequence);
        InsertDocumentText((lines ? "\r\n " : "") + (said.empty() ? std::string(item->text) : said) + "\t");
        ++lines;
        if (description.items.empty()) continue;
        doc_state.current_word = search;
        InsertDocumentSequenceLine(description);
    }
    return lines;
}
