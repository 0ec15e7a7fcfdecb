// The PC dialogs of the word and sequence lists (see pctools/listdialogs.h).
#include "pctools/listdialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <vector>

#include "base/GlobalSettings.h"
#include "base/txt.h"
#include "pctools/ATtools.h"
#include "pctools/SeqList.h"
#include "pctools/VocList.h"
#include "pctools/VocMask.h"
#include "pctools/localize.h"
#include "pctools/private/dialogrun.h"
#include "pctools/private/qtcaptions.h"
#include "pctools/private/qtext.h"
#include "pctools/private/txtformat.h"
#include "pctools/vocmgmt.h"
#include "platform/filedialog.h"
#include "platform/msgbox.h"
#include "platform/text.h"
#include "screen/overlay.h"
#include "vocab/dbfiles.h"

namespace {

// Runs the modal dialogs that save, pick, delete and back up word and sequence lists, and puts a
// picked list into the masking lists. Picking and loading are separate steps: ChooseListToUse only
// fills an SChosenList, and UseChosenList then does the loading and reports what went wrong. The
// dialogs hold no list data of their own; they show names fetched from the list functions and
// fetch them again when the kind changes. Their handlers are lambdas that refer to local
// variables, which works because ExecDialog runs the dialog before the function returns. The
// shared state is the pair LBActiveSeqs and LBDisabledSeqs with the flag masking_changed.
constexpr const char* NO_CAPTION = "";

// Used after saving and after loading a word list; both go on with the words that fitted, so this
// only informs.
void TellTooManyWords() {
    ShowMessageBox(FormatText(TXT_FOR_BEST_RESULTS_WORD, MAX_LIST_WORDS), TXT[TXT_WORD_LIST_WORDS],
                   plat::MB_ICONINFORMATION);
}

// The text of textId needs one string placeholder for shown_name. Anything but Yes counts as a
// refusal.
bool bConfirmReplace(int textId, const std::string& shown_name) {
    return ShowMessageBox(FormatText(textId, shown_name.c_str()), NO_CAPTION,
                          plat::MB_YESNO | plat::MB_ICONQUESTION) == plat::IDYES;
}

// The visible items saved under the name the dialog holds. Saved: true; the user kept an existing list or
// the name is not one a list can have: false, and the dialog stays for another name.
bool SaveVisibleList(bool bSequenceList, const std::string& name) {
    if (!bSequenceList) {
        // Tested before the name becomes part of a host path.
        if (!bIsValidListName(name)) return false;
        // The question comes only when the list exists. It shows the full host path, converted
        // from UTF-8 to code page 1252 for the message text.
        if (bWordListExists(name) &&
            !bConfirmReplace(TXT_WORD_LIST_ALREADY_EXISTS, plat::Utf8ToCp1252(WordListHostPath(name))))
            return false;
        bool over = false;
        // A list cut at MAX_LIST_WORDS still counts as saved: over leads to a message, not to a
        // failure.
        if (!SaveVisibleAsWordList(name, &over)) return false;
        if (over) TellTooManyWords();
        return true;
    }
    // The call needs both variables, but only its yes or no matters here.
    int index = 0, chunks = 0;
    if (FindSequenceList(name, &index, &chunks) && !bConfirmReplace(TXT_SEQUENCE_LIST_ALREADY_EXISTS, name))
        return false;
    bool full = false;
    const int saved = SaveVisibleAsSequenceList(name, &full);
    if (full)
        ShowMessageBox(FormatText(TXT_SEQUENCE_LIST_IS_FULL, name.c_str(), saved),
                       TXT[TXT_SEQUENCE_LIST_FULL], plat::MB_OK);
    // A full list closes the dialog even with saved at 0, because the user has just been told.
    // Only 0 saved without full returns false and keeps the dialog open.
    return saved > 0 || full;
}

// Rebuilt from the database's masks, in word order.
void RebuildMaskLists() {
    // The sorting has to come last, as it orders the two lists that the build has just filled.
    // UseChosenList relies on this after a list could not be read.
    FreeMaskLists();
    BuildMaskItemLists(1);
    SortMaskList(LBActiveSeqs, MASK_ORDER_WORDS);
    SortMaskList(LBDisabledSeqs, MASK_ORDER_WORDS);
}

}  // namespace

bool SaveVisibleListWithDialog() {
    if (LBActiveSeqs.empty()) return false;
    // The captions of the word list form serve for the whole dialog; fill fetches the one label
    // that differs between the kinds.
    const SDialogCaptions captions = LocalizeSaveListDialog(false);
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(Caption(captions, DLG_TITLE));
    auto* layout = new QVBoxLayout(&dialog);
    auto* kind_box = new QGroupBox(Caption(captions, IDC_SAVE_AS_LABEL), &dialog);
    auto* kind_layout = new QVBoxLayout(kind_box);
    auto* word_list = new QRadioButton(Caption(captions, IDC_WORD_LIST), kind_box);
    auto* sequence_list = new QRadioButton(Caption(captions, IDC_SEQUENCE_LIST), kind_box);
    // Set before the toggled signal is connected, so it does not start fill; the explicit call
    // below does the first filling.
    word_list->setChecked(true);
    kind_layout->addWidget(word_list);
    kind_layout->addWidget(sequence_list);
    layout->addWidget(kind_box);
    auto* existing_label = new QLabel(&dialog);
    auto* existing = new QListWidget(&dialog);
    layout->addWidget(existing_label);
    layout->addWidget(existing);
    layout->addWidget(new QLabel(Caption(captions, IDC_NEW_LIST_LABEL), &dialog));
    auto* edit = new QLineEdit(&dialog);
    edit->setMaxLength(MAX_WORD_LIST_NAME);
    layout->addWidget(edit);
    // Shows the names of the chosen kind. It clears the list first, since it runs again at each
    // change of kind.
    const auto fill = [&] {
        const bool sequences = sequence_list->isChecked();
        existing_label->setText(Caption(LocalizeSaveListDialog(sequences), IDC_LIST_LABEL));
        existing->clear();
        for (const std::string& list :
             sequences ? ListSequenceLists() : FindWordListNames(std::string(WORD_LIST_FOLDER) + "*.*"))
            existing->addItem(ToQ(list));
    };
    fill();
    // One connection is enough: the two buttons exclude each other, so a switch in either
    // direction toggles word_list once.
    QObject::connect(word_list, &QRadioButton::toggled, &dialog, [&fill](bool) { fill(); });
    QObject::connect(existing, &QListWidget::itemClicked, &dialog,
                     [edit](QListWidgetItem* item) { edit->setText(item->text()); });
    QDialogButtonBox* buttons = CaptionedButtons(captions);
    // OK saves; the dialog closes once the list is saved, or when the user gives up at the empty name.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        // The extension goes before the test for an empty name, so the test sees the name that
        // would be saved.
        const std::string name = StripListExtension(FromQ(edit->text()));
        if (name.empty()) {
            // OK returns to the open dialog for another try; Cancel closes it, and the function
            // returns false.
            if (ShowMessageBox(TXT[TXT_YOU_MUST_ENTER_A_LIST], NO_CAPTION, plat::MB_OKCANCEL) ==
                plat::IDCANCEL)
                dialog.reject();
            return;
        }
        if (SaveVisibleList(sequence_list->isChecked(), name)) dialog.accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return ExecDialog(dialog) == QDialog::Accepted;
}

// Writes choice only when Load or Merge is pressed with a name selected; on every other way out it
// stays as the caller passed it.
bool ChooseListToUse(SChosenList* choice) {
    const SDialogCaptions captions = LocalizeWordListsDialog();
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(Caption(captions, DLG_TITLE));
    auto* word_lists = new QRadioButton(Caption(captions, IDC_WORD_LIST), &dialog);
    auto* sequence_lists = new QRadioButton(Caption(captions, IDC_SEQUENCE_LIST), &dialog);
    word_lists->setChecked(true);
    auto* names = new QListWidget(&dialog);
    std::vector<QPushButton*> list_buttons;  // Load, Merge and Delete: greyed without a list
    // Null until the button loop below sets it. fill uses it without a test, so fill must not run
    // before that loop.
    QPushButton* backup = nullptr;
    const auto enable = [&] {
        for (QPushButton* button : list_buttons)
            button->setEnabled(names->count() > 0);
    };
    // Backup is handled apart from list_buttons because it also disappears for sequence lists.
    // Selecting the first row lets the buttons act at once.
    const auto fill = [&] {
        names->clear();
        const bool words = word_lists->isChecked();
        for (const std::string& name :
             words ? FindWordListNames(std::string(WORD_LIST_FOLDER) + "*.*") : ListSequenceLists())
            names->addItem(ToQ(name));
        if (names->count() > 0) names->setCurrentRow(0);
        backup->setVisible(words);
        backup->setEnabled(names->count() > 0);
        enable();
    };
    // An empty string stands for no selection; use, remove and back_up all do nothing then.
    const auto chosen = [&] {
        return names->currentItem() ? FromQ(names->currentItem()->text()) : std::string();
    };
    const auto use = [&](bool bMerge) {
        if (chosen().empty()) return;
        *choice = {word_lists->isChecked(), bMerge, chosen()};
        dialog.accept();
    };
    // The name and the kind are read before the question. A refusal or a failed deletion leaves
    // the entry in the list.
    const auto remove = [&] {
        const std::string name = chosen();
        if (name.empty()) return;
        const bool words = word_lists->isChecked();
        if (ShowMessageBox(FormatText(TXT_ARE_YOU_SURE_YOU_WANT_TO_PERMANENTLY, name.c_str()),
                           TXT[words ? TXT_DELETE_WORD_LIST : TXT_DELETE_SEQUENCE_LIST],
                           plat::MB_YESNO | plat::MB_ICONQUESTION) != plat::IDYES)
            return;
        if (!(words ? DeleteWordList(name) : DeleteSequenceList(name))) return;
        // The entry leaves the list; the next one (or the first) is chosen.
        const int row = names->currentRow();
        // takeItem hands the item over to the caller, so it has to be deleted here.
        delete names->takeItem(row);
        // With three entries, deleting row 1 leaves two and selects row 1, the former third.
        // Deleting row 2 leaves two as well, but 2 is past the end, so row 0 is selected.
        if (names->count() > 0) names->setCurrentRow(row < names->count() ? row : 0);
        enable();
    };
    // Leaves the dialog open, so several lists can be backed up in one go.
    const auto back_up = [&] {
        const std::string name = chosen();
        if (name.empty() || !word_lists->isChecked()) return;
        std::string path;
        if (AskBackupListTarget(name, &path)) BackupWordList(name, path);
    };
    QObject::connect(word_lists, &QRadioButton::toggled, &dialog, [&fill](bool) { fill(); });
    auto* buttons = new QHBoxLayout;
    // The order of this table is the order of the buttons from left to right.
    const struct {
        int control;
        std::function<void()> action;
    } actions[] = {{IDC_LOAD_LIST, [&] { use(false); }},
                   {IDC_MERGE_LIST, [&] { use(true); }},
                   {IDC_DELETE_LIST, remove},
                   {IDC_BACKUP_LIST, back_up},
                   {IDC_CANCEL, [&] { dialog.reject(); }}};
    for (const auto& action : actions) {
        auto* push = new QPushButton(Caption(captions, action.control), &dialog);
        QObject::connect(push, &QPushButton::clicked, &dialog, action.action);
        buttons->addWidget(push);
        // Cancel goes into neither group, so it stays enabled when there are no lists.
        if (action.control == IDC_BACKUP_LIST)
            backup = push;
        else if (action.control != IDC_CANCEL)
            list_buttons.push_back(push);
    }
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(word_lists);
    layout->addWidget(sequence_lists);
    layout->addWidget(new QLabel(Caption(captions, IDC_LIST_LABEL), &dialog));
    layout->addWidget(names);
    layout->addLayout(buttons);
    // Only now do the backup button and list_buttons exist, which fill needs.
    fill();
    return ExecDialog(dialog) == QDialog::Accepted;
}

// Only asks for the target; the caller writes the copy with BackupWordList.
bool AskBackupListTarget(const std::string& name, std::string* path) {
    const plat::SSaveFileRequest request{TXT[TXT_BACKUP_LIST],
                                         {{TXT[TXT_TEXT_FILES], "*.txt"}, {TXT[TXT_ALL_FILES], "*.*"}},
                                         "txt",
                                         "",
                                         name + ".txt"};
    return plat::AskSaveFileName(request, path);
}

void UseChosenList(const SChosenList& choice) {
    // The same order is passed to the load functions below, so the vocabulary order and the order
    // of the loaded lists agree.
    SetVocabOrder(MASK_ORDER_WORDS);
    SWordListLoad words;
    SSequenceListLoad sequences;
    {
        // The block ends the popup's life as soon as loading is done, before a message box can
        // open.
        const std::unique_ptr<BusyPopup> busy = ShowMaskingPopup();
        if (choice.bWordList)
            words = LoadWordListIntoMask(choice.name, choice.bMerge, MASK_ORDER_WORDS);
        else
            sequences = LoadSequenceListIntoMask(choice.name, choice.bMerge, MASK_ORDER_WORDS);
    }
    // Only the result of the chosen kind was filled; the other one is still in its initial state.
    const bool bRead = choice.bWordList ? words.bRead : sequences.bRead;
    if (choice.bWordList) {
        // The two reports are independent: a list can be capped and also hold words that were not
        // found.
        if (words.bCapped) TellTooManyWords();
        if (!words.not_found.empty()) ShowWordsNotFound(choice.name, words);
    } else {
        if (sequences.bOutOfDate)
            ShowMessageBox(
                FormatText(TXT_SEQUENCE_LIST_IS_OUT, choice.name.c_str(), CurrentAreaName().c_str()),
                NO_CAPTION, plat::MB_OK);
    }
    // A replacing load that could not be read gets the lists back from the database's masks. A
    // failed merge skips this.
    if (!bRead && !choice.bMerge) RebuildMaskLists();
    masking_changed = 1;
}

// Closing the dialog in any way means the same to the caller, so the result of ExecDialog is not
// used.
void ShowWordsNotFound(const std::string& list, const SWordListLoad& loaded) {
    const SDialogCaptions captions = LocalizeWordListWordsDialog(int(loaded.not_found.size()), loaded.words);
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(Caption(captions, DLG_TITLE));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(Caption(captions, IDC_WORDS_NOT_FOUND), &dialog));
    layout->addWidget(new QLabel("Words Not Found", &dialog));
    auto* words = new QListWidget(&dialog);
    for (const std::string& word : loaded.not_found)
        words->addItem(ToQ(word));
    layout->addWidget(words);
    auto* buttons = new QHBoxLayout;
    auto* save = new QPushButton(Caption(captions, IDC_WORDS_SAVE), &dialog);
    auto* go_on = new QPushButton(Caption(captions, IDC_CANCEL), &dialog);
    buttons->addWidget(save);
    buttons->addWidget(go_on);
    layout->addLayout(buttons);
    QObject::connect(go_on, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(save, &QPushButton::clicked, &dialog, [&] {
        // One more than the name length, for the closing zero. The area name becomes part of the
        // file name offered.
        char area[AREA_NAME_LEN + 1];
        GetAreaName(global_settings.Area, area);
        std::string path;
        if (!plat::AskSaveFileName({TXT[TXT_SAVE_REJECTED_WORDS],
                                    {{TXT[TXT_TEXT_FILES_2142], "*.txt"}, {TXT[TXT_ALL_FILES], "*.*"}},
                                    "txt",
                                    "",
                                    RejectedWordsFileName(area, list)},
                                   &path))
            return;
        // After a cancelled file dialog or a failed write the button stays enabled, so the user
        // can try again.
        if (!SaveRejectedWords(path, loaded.not_found)) return;
        // Disabled only after a successful write; the dialog itself stays open until the user goes
        // on.
        save->setEnabled(false);
        ShowMessageBox(FormatText(TXT_WORDS_SAVED_TO, int(loaded.not_found.size()), path.c_str()),
                       captions.title, plat::MB_ICONINFORMATION);
    });
    ExecDialog(dialog);
}
