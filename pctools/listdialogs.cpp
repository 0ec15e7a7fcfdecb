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

#include <vector>

#include "base/GlobalSettings.h"
#include "pctools/ATtools.h"
#include "pctools/SeqList.h"
#include "pctools/localize.h"
#include "pctools/private/dialogrun.h"
#include "pctools/private/qtcaptions.h"
#include "pctools/private/qtext.h"
#include "platform/filedialog.h"
#include "platform/msgbox.h"
#include "screen/overlay.h"
#include "vocab/dbfiles.h"

bool AskListToSave(bool* bSequenceList, std::string* name) {
    const SDialogCaptions captions = LocalizeSaveListDialog(false);
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(Caption(captions, DLG_TITLE));
    auto* layout = new QVBoxLayout(&dialog);
    auto* kind_box = new QGroupBox(Caption(captions, IDC_SAVE_AS_LABEL), &dialog);
    auto* kind_layout = new QVBoxLayout(kind_box);
    auto* word_list = new QRadioButton(Caption(captions, IDC_WORD_LIST), kind_box);
    auto* sequence_list = new QRadioButton(Caption(captions, IDC_SEQUENCE_LIST), kind_box);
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
    const auto fill = [&] {
        const bool sequences = sequence_list->isChecked();
        existing_label->setText(Caption(LocalizeSaveListDialog(sequences), IDC_LIST_LABEL));
        existing->clear();
        for (const std::string& list :
             sequences ? ListSequenceLists() : FindWordListNames(std::string(WORD_LIST_FOLDER) + "*.*"))
            existing->addItem(ToQ(list));
    };
    fill();
    QObject::connect(word_list, &QRadioButton::toggled, &dialog, [&fill](bool) { fill(); });
    QObject::connect(existing, &QListWidget::itemClicked, &dialog,
                     [edit](QListWidgetItem* item) { edit->setText(item->text()); });
    QDialogButtonBox* buttons = CaptionedButtons(captions);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (ExecDialog(dialog) != QDialog::Accepted) return false;
    *bSequenceList = sequence_list->isChecked();
    *name = FromQ(edit->text());
    return true;
}

void ShowWordsNotFound(const std::string& list, const SWordListLoad& loaded) {
    const SDialogCaptions captions = LocalizeWordListWordsDialog(int(loaded.not_found.size()), loaded.words);
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(Caption(captions, DLG_TITLE));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(Caption(captions, IDC_WORDS_NOT_FOUND), &dialog));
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
        char area[AREA_NAME_LEN + 1];
        GetAreaName(global_settings.Area, area);
        std::string path;
        if (!plat::AskSaveFileName({"Save Rejected Words",
                                    {{"Text Files", "*.txt"}, {"All Files", "*.*"}},
                                    "txt",
                                    "",
                                    RejectedWordsFileName(area, list)},
                                   &path))
            return;
        if (!SaveRejectedWords(path, loaded.not_found)) return;
        save->setEnabled(false);
        ShowMessageBox(std::to_string(loaded.not_found.size()) + " words saved to " + path + ".",
                       captions.title, plat::MB_ICONINFORMATION);
    });
    ExecDialog(dialog);
}
