// The "Vocabulary Management" dialog: the visible and the hidden words and phrases in two list views over
// the masking lists (model/view: tens of thousands of items stay quick), the moves between them, the order,
// "Enable Masking", and the word and sequence lists.
#include <QAbstractListModel>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "base/txt.h"
#include "pctools/ATtools.h"
#include "pctools/VocList.h"
#include "pctools/VocMaskDraw.h"
#include "pctools/listdialogs.h"
#include "pctools/localize.h"
#include "pctools/private/qtcaptions.h"
#include "pctools/private/qtext.h"
#include "pctools/private/txtformat.h"
#include "pctools/vocmgmt.h"
#include "platform/app.h"
#include "platform/filedialog.h"
#include "platform/msgbox.h"
#include "platform/text.h"

namespace {

// A picture of the device screen's colours (0x00BBGGRR) for Qt.
QImage ToQImage(const plat::CSurface& surface) {
    // QRgb is one 32-bit pixel, the size Format_RGB32 stores, so each scan line below can be
    // written as an array of QRgb.
    QImage image(surface.GetWidth(), surface.GetHeight(), QImage::Format_RGB32);
    for (int y = 0; y < surface.GetHeight(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < surface.GetWidth(); ++x) {
            const plat::COLORREF c = surface.GetPixelColor(x, y);
            // The lowest byte is red and the third is blue, the reverse of Qt's order, so the
            // bytes are taken apart and put together again: 0x000080FF gives red 255, green 128,
            // blue 0, which qRgb packs as 0xFFFF8000.
            row[x] = qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
        }
    }
    return image;
}

// One of the two masking lists as a list model; the view asks only for the rows it shows. With icons the
// rows carry the item's key pictures (drawn once a row until the lists change).
class CMaskListModel : public QAbstractListModel {
public:
    // The list is held by reference, not copied. Code outside the model changes it, so Reload must
    // follow every change before the view reads rows again.
    CMaskListModel(std::vector<SeqMaskItem*>& list, int bHidden, QObject* parent)
        : QAbstractListModel(parent), m_list(list), m_hidden(bHidden) {}
    int rowCount(const QModelIndex& parent) const override {
        // The list is flat: only the invalid root index has rows. A valid parent is a row, and a
        // row has no children.
        return parent.isValid() ? 0 : int(m_list.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || size_t(index.row()) >= m_list.size()) return {};
        // In words only mode the decoration is an empty QVariant. CMaskItemDelegate takes that as
        // the sign to draw and measure a plain text row.
        if (role == Qt::DecorationRole) return m_icons ? QVariant(Picture(index.row())) : QVariant();
        if (role != Qt::DisplayRole) return {};
        const SeqMaskItem& item = *m_list[size_t(index.row())];
        std::string text = item.text;
        // The single ellipsis character is spelled out as three dots for display. The work is done
        // on a copy, so the item's own text stays as it is.
        const size_t ellipsis = text.find(char(ELLIPSIS_CHAR));
        if (ellipsis != std::string::npos) text.replace(ellipsis, 1, "...");
        const std::string place = DescribeItemPlace(item);
        // The place is added only in words only mode, where no key pictures tell two items with
        // the same text apart. A text "dog" with the place "X" reads "dog    (X)".
        return ToQ(place.empty() || m_icons ? text : text + "    (" + place + ")");
    }
    // A reset makes the view drop its selection and current row. Callers that want to keep a
    // selection must note the item before this and look up its row afterwards.
    void Reload(bool bIcons) {
        beginResetModel();
        m_icons = bIcons;
        // A picture is drawn from a row number but cached under the item's pointer. After a move,
        // a sort or a loaded list that pairing may no longer hold, so all pictures go and are
        // drawn again as the view asks for them.
        m_pictures.clear();
        endResetModel();
    }
    // A view without a current row passes -1 here and gets nullptr, which RowOf turns back into
    // -1, so callers can chain the two without checks of their own.
    const SeqMaskItem* ItemAt(int row) const {
        return row >= 0 && size_t(row) < m_list.size() ? m_list[size_t(row)] : nullptr;
    }
    // The search compares pointers and never looks inside the item. Two items with equal text stay
    // distinct, and an item that has left this list gives -1. It walks the list from the start, so
    // it suits one lookup after a change, not one for each row.
    int RowOf(const SeqMaskItem* item) const {
        const auto at = std::find(m_list.begin(), m_list.end(), item);
        return item && at != m_list.end() ? int(at - m_list.begin()) : -1;
    }

private:
    // The row must be within the list; data checks that before it calls this. The QImage returned
    // shares its pixels with the cached one, so returning it by value copies no picture.
    QImage Picture(int row) const {
        const SeqMaskItem* item = m_list[size_t(row)];
        auto at = m_pictures.find(item);
        if (at == m_pictures.end())
            at = m_pictures.emplace(item, ToQImage(DrawItemSequencePicture(row, m_hidden))).first;
        return at->second;
    }

    std::vector<SeqMaskItem*>& m_list;
    int m_hidden;
    bool m_icons = false;
    // Mutable because data is const and yet fills the cache the first time a row's picture is
    // asked for.
    mutable std::unordered_map<const SeqMaskItem*, QImage> m_pictures;
};

// Icons and words: the key pictures, then the text, vertically centred, in rows of 60 pixels.
class CMaskItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QImage picture = index.data(Qt::DecorationRole).value<QImage>();
        // An empty decoration arrives here as a null image, and the standard delegate draws the
        // row.
        if (picture.isNull()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const bool selected = option.state & QStyle::State_Selected;
        // The standard painting is bypassed for picture rows, so the background and the selection
        // colour have to be filled in here before the picture and the text.
        painter->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
        // Half the spare height goes above the picture: in a row of 60 pixels a picture 40 high
        // starts 10 below the top.
        painter->drawImage(option.rect.left(),
                           option.rect.top() + (option.rect.height() - picture.height()) / 2, picture);
        painter->setPen(selected ? option.palette.highlightedText().color() : option.palette.text().color());
        painter->drawText(option.rect.adjusted(picture.width() + 6, 0, 0, 0),
                          Qt::AlignVCenter | Qt::AlignLeft, index.data(Qt::DisplayRole).toString());
    }
    // Picture rows get a fixed height whatever the font. The views use uniform item sizes, so one
    // row's answer serves for the whole list, which is why it must not depend on the single item.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (index.data(Qt::DecorationRole).isNull()) return size;
        return {size.width(), MASK_ROW_PX};
    }
    static constexpr int MASK_ROW_PX = 60;
};

// Holds a QDialog instead of deriving from one. The widgets and models are children of m_dialog
// and are deleted with it, so the raw pointers below own nothing. The word lists and display
// options live outside the class. Each action changes those first, then calls Reload to bring the
// controls into line, then restores a selection by item pointer, since row numbers do not survive
// the change.
class CVocabDialog {
public:
    CVocabDialog();
    // Blocks until the dialog closes. Closing the window by other means than the two buttons
    // counts as a rejection and gives 0.
    int Run() { return m_dialog.exec() == QDialog::Accepted ? 1 : 0; }

private:
    QListView* MakeView(CMaskListModel* model);
    std::vector<int> SelectedRows(QListView* view) const;
    void Move(int bToHidden);
    void MoveAll(int bToHidden);
    void SetOrder(EMaskOrder order);
    void SetWordsOnly(int bWordsOnly);
    void Reload();
    void ReloadKeepingSelection(const std::function<void()>& change);
    void UseLists();
    void ImportLists();
    SDialogCaptions Captions() const;

    QDialog m_dialog;
    CMaskListModel* m_visible_model;
    CMaskListModel* m_hidden_model;
    QListView* m_visible_view;
    QListView* m_hidden_view;
    QLabel* m_visible_caption;
    QLabel* m_hidden_caption;
    QCheckBox* m_enable;
    QButtonGroup* m_sort_group;
    QButtonGroup* m_display_group;
};

CVocabDialog::CVocabDialog() : m_dialog(QApplication::activeWindow()) {
    const SDialogCaptions captions = Captions();
    m_dialog.setWindowTitle(Caption(captions, DLG_TITLE));
    // The second argument tells the model which list it shows; it is passed on when a key picture
    // is drawn, because a row number alone does not say which list is meant.
    m_visible_model = new CMaskListModel(LBActiveSeqs, 0, &m_dialog);
    m_hidden_model = new CMaskListModel(LBDisabledSeqs, 1, &m_dialog);
    m_visible_view = MakeView(m_visible_model);
    m_hidden_view = MakeView(m_hidden_model);
    m_visible_caption = new QLabel(&m_dialog);
    m_hidden_caption = new QLabel(&m_dialog);

    auto* moves = new QVBoxLayout;
    const struct {
        int control;
        std::function<void()> action;
    } move_buttons[] = {{IDC_SHOW, [this] { Move(0); }},
                        {IDC_HIDE, [this] { Move(1); }},
                        {IDC_SHOW_ALL, [this] { MoveAll(0); }},
                        {IDC_HIDE_ALL, [this] { MoveAll(1); }}};
    moves->addStretch();
    for (const auto& button : move_buttons) {
        auto* push = new QPushButton(Caption(captions, button.control), &m_dialog);
        // The connection keeps its own copy of the action, so the button goes on working after the
        // local table is gone.
        QObject::connect(push, &QPushButton::clicked, button.action);
        moves->addWidget(push);
    }
    moves->addStretch();

    auto* lists = new QGridLayout;
    lists->addWidget(m_visible_caption, 0, 0);
    lists->addWidget(m_hidden_caption, 0, 2);
    lists->addWidget(m_visible_view, 1, 0);
    lists->addLayout(moves, 1, 1);
    lists->addWidget(m_hidden_view, 1, 2);

    auto* display_box = new QGroupBox(Caption(captions, IDC_DISPLAY_LABEL), &m_dialog);
    auto* display_layout = new QHBoxLayout(display_box);
    m_display_group = new QButtonGroup(&m_dialog);
    const int display_controls[] = {IDC_ICONS_AND_WORDS, IDC_WORDS_ONLY};
    for (int words_only = 0; words_only <= 1; ++words_only) {
        auto* radio = new QRadioButton(Caption(captions, display_controls[words_only]), display_box);
        // The button's id is the words only value itself, so the clicked id can go straight to
        // SetWordsOnly. Reload relies on the same numbering when it checks a button.
        m_display_group->addButton(radio, words_only);
        display_layout->addWidget(radio);
    }
    // idClicked comes from clicks, not from setChecked. Reload can therefore check the right
    // button without starting another change from inside this one.
    QObject::connect(m_display_group, &QButtonGroup::idClicked, [this](int id) { SetWordsOnly(id); });

    auto* sort_box = new QGroupBox(Caption(captions, IDC_SORT_LABEL), &m_dialog);
    auto* sort_layout = new QHBoxLayout(sort_box);
    m_sort_group = new QButtonGroup(&m_dialog);
    // Indexed by the EMaskOrder value, so the entries must stand in the order of the enumerators,
    // starting from 0. A new order needs its control added at the matching place.
    const int sort_controls[] = {IDC_SORT_WORDS, IDC_SORT_FIRST_ICONS, IDC_SORT_LAST_ICONS};
    for (int order = MASK_ORDER_WORDS; order <= MASK_ORDER_LAST_ICONS; ++order) {
        auto* radio = new QRadioButton(Caption(captions, sort_controls[order]), sort_box);
        m_sort_group->addButton(radio, order);
        sort_layout->addWidget(radio);
    }
    QObject::connect(m_sort_group, &QButtonGroup::idClicked, [this](int id) { SetOrder(EMaskOrder(id)); });

    m_enable = new QCheckBox(Caption(captions, IDC_ENABLE_MASKING), &m_dialog);
    // The state is set before the signal is connected, so filling the box in does not write
    // pending_masking back.
    m_enable->setChecked(pending_masking != 0);
    QObject::connect(m_enable, &QCheckBox::toggled, [](bool on) { pending_masking = on ? 1 : 0; });

    auto* list_buttons = new QHBoxLayout;
    const struct {
        int control;
        std::function<void()> action;
    } tools[] = {{IDC_USE_LISTS, [this] { UseLists(); }},
                 {IDC_IMPORT_LIST, [this] { ImportLists(); }},
                 {IDC_SAVE_LIST, [] { SaveVisibleListWithDialog(); }}};
    for (const auto& tool : tools) {
        auto* push = new QPushButton(Caption(captions, tool.control), &m_dialog);
        QObject::connect(push, &QPushButton::clicked, tool.action);
        list_buttons->addWidget(push);
    }
    list_buttons->addStretch();
    auto* save = new QPushButton(Caption(captions, IDC_OK), &m_dialog);
    auto* cancel = new QPushButton(Caption(captions, IDC_CANCEL), &m_dialog);
    QObject::connect(save, &QPushButton::clicked, &m_dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &m_dialog, &QDialog::reject);
    list_buttons->addWidget(save);
    list_buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(&m_dialog);
    layout->addLayout(lists);
    auto* options = new QHBoxLayout;
    options->addWidget(display_box);
    options->addWidget(sort_box);
    options->addWidget(m_enable);
    options->addStretch();
    layout->addLayout(options);
    layout->addLayout(list_buttons);
    m_dialog.resize(760, 520);
    // Must come last: it sets both captions and checks a button in each group, so all of them have
    // to exist by now.
    Reload();
}

QListView* CVocabDialog::MakeView(CMaskListModel* model) {
    auto* view = new QListView(&m_dialog);
    view->setModel(model);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setUniformItemSizes(true);  // rows are not measured one by one
    // A view does not take ownership of its delegate; making the view its parent is what gets it
    // deleted.
    view->setItemDelegate(new CMaskItemDelegate(view));
    return view;
}

// The rows come in the order of the selection, which need not be ascending. Move looks for the
// smallest one itself for that reason.
std::vector<int> CVocabDialog::SelectedRows(QListView* view) const {
    std::vector<int> rows;
    for (const QModelIndex& index : view->selectionModel()->selectedIndexes())
        rows.push_back(index.row());
    return rows;
}

// Moves the selected rows to the other list, then selects a row in the source list near the gap,
// so that repeated clicks work down the list.
void CVocabDialog::Move(int bToHidden) {
    QListView* from = bToHidden ? m_visible_view : m_hidden_view;
    const std::vector<int> rows = SelectedRows(from);
    if (rows.empty()) return;
    const int first = *std::min_element(rows.begin(), rows.end());
    // In an icon order the other list keeps its selected item.
    QListView* to = bToHidden ? m_hidden_view : m_visible_view;
    CMaskListModel* to_model = bToHidden ? m_hidden_model : m_visible_model;
    // Noted before the move, because Reload clears the current row and the incoming items can
    // shift the numbering. In word order it stays null, so the receiving list ends up with no row
    // selected.
    const SeqMaskItem* kept =
        GetVocabOrder() == MASK_ORDER_WORDS ? nullptr : to_model->ItemAt(to->currentIndex().row());
    // masking_changed is raised only when something really moved; the commit then applies the
    // lists and saves the database.
    if (MoveMaskItems(bToHidden, rows, GetVocabOrder()) > 0) masking_changed = 1;
    Reload();
    if (const int row = to_model->RowOf(kept); row >= 0) to->setCurrentIndex(to_model->index(row, 0));
    const int count = from->model()->rowCount();
    // The row that slid into the gap is selected, or the last one when the gap was at the end.
    // With 10 rows, moving rows 3 and 4 leaves 8 and selects row 3, formerly row 5. Moving row 9
    // leaves 9 and selects row 8. An emptied list gets no selection.
    if (count > 0) from->setCurrentIndex(from->model()->index(std::min(first, count - 1), 0));
}

// Everything to one side, when the other holds something; the item selected before (the visible list's
// first, else the hidden list's) stays selected where it went.
void CVocabDialog::MoveAll(int bToHidden) {
    // The list to be emptied is the one tested. Returning here also keeps masking_changed as it
    // was when there is nothing to move.
    if ((bToHidden ? LBActiveSeqs : LBDisabledSeqs).empty()) return;
    const SeqMaskItem* selected = m_visible_model->ItemAt(m_visible_view->currentIndex().row());
    if (selected == nullptr) selected = m_hidden_model->ItemAt(m_hidden_view->currentIndex().row());
    if (bToHidden)
        HideAllItems(GetVocabOrder());
    else
        ShowAllItems(GetVocabOrder());
    masking_changed = 1;
    Reload();
    QListView* to = bToHidden ? m_hidden_view : m_visible_view;
    const CMaskListModel* model = bToHidden ? m_hidden_model : m_visible_model;
    // Everything is on one side now, so the item is found there whichever list it came from. The
    // row is -1 only when neither list had a selection.
    if (const int row = model->RowOf(selected); row >= 0) {
        to->setCurrentIndex(model->index(row, 0));
        to->scrollTo(model->index(row, 0));
    }
}

// The option is stored before Reload runs, because Reload reads it back for the buttons, the
// captions and the display. An icon order also turns words only off, so the display buttons may
// change along with it. masking_changed stays untouched: sorting hides and shows nothing.
void CVocabDialog::SetOrder(EMaskOrder order) {
    ReloadKeepingSelection([order] {
        SetVocabOrder(order);
        SortMaskList(LBActiveSeqs, order);
        SortMaskList(LBDisabledSeqs, order);
    });
}

void CVocabDialog::SetWordsOnly(int bWordsOnly) {
    ReloadKeepingSelection([bWordsOnly] {
        SetVocabWordsOnly(bWordsOnly);
        // The order is read back after the option is set, since turning words only on also
        // switches to word order. Both lists are sorted again to match.
        SortMaskList(LBActiveSeqs, GetVocabOrder());
        SortMaskList(LBDisabledSeqs, GetVocabOrder());
    });
}

// A new order or display keeps the item each list had selected, at its new place.
void CVocabDialog::ReloadKeepingSelection(const std::function<void()>& change) {
    // Both items must be read before the change runs. Sorting rearranges the pointers in the lists
    // but keeps the pointers themselves, so each item can be found again at its new row.
    const SeqMaskItem* visible = m_visible_model->ItemAt(m_visible_view->currentIndex().row());
    const SeqMaskItem* hidden = m_hidden_model->ItemAt(m_hidden_view->currentIndex().row());
    change();
    Reload();
    for (const auto& [view, model, item] : {std::tuple{m_visible_view, m_visible_model, visible},
                                            std::tuple{m_hidden_view, m_hidden_model, hidden}}) {
        const int row = model->RowOf(item);
        // The list had no current item, so it is left without one.
        if (row < 0) continue;
        view->setCurrentIndex(model->index(row, 0));
        view->scrollTo(model->index(row, 0));
    }
}

// Brings every control into line with the stored options and the lists. The options are read
// afresh because setting one of them can change the other.
void CVocabDialog::Reload() {
    const bool icons = !GetVocabWordsOnly();
    m_visible_model->Reload(icons);
    m_hidden_model->Reload(icons);
    m_display_group->button(icons ? 0 : 1)->setChecked(true);
    m_sort_group->button(GetVocabOrder())->setChecked(true);
    // Fetched again each time, as the wording depends on the order that may just have changed.
    const SDialogCaptions captions = Captions();
    m_visible_caption->setText(Caption(captions, IDC_VISIBLE_LABEL));
    m_hidden_caption->setText(Caption(captions, IDC_HIDDEN_LABEL));
}

// The list captions follow the order shown.
SDialogCaptions CVocabDialog::Captions() const {
    // Two flags cover three orders: both are false for first icons.
    return LocalizeVocabularyBuilderDialog(GetVocabOrder() == MASK_ORDER_WORDS,
                                           GetVocabOrder() == MASK_ORDER_LAST_ICONS);
}

// "Word/Sequence Lists": a saved list loaded or merged, in word order; a merge keeps what each list had
// selected.
void CVocabDialog::UseLists() {
    SChosenList choice;
    if (!ChooseListToUse(&choice)) return;
    // Noted before the lists change, and looked up only after a merge. After a plain load the old
    // pointers are not used at all.
    const SeqMaskItem* visible = m_visible_model->ItemAt(m_visible_view->currentIndex().row());
    const SeqMaskItem* hidden = m_hidden_model->ItemAt(m_hidden_view->currentIndex().row());
    UseChosenList(choice);
    Reload();
    const int visible_row = choice.bMerge ? m_visible_model->RowOf(visible) : -1;
    // The hidden list falls back to its first row, after a load or when the merge no longer has
    // the old item there: RowOf gives -1 and max makes it 0. The visible list has no such fallback
    // and may be left without a selection.
    const int hidden_row = choice.bMerge ? std::max(0, m_hidden_model->RowOf(hidden)) : 0;
    if (visible_row >= 0) m_visible_view->setCurrentIndex(m_visible_model->index(visible_row, 0));
    // Row 0 exists only when the list is not empty.
    if (m_hidden_model->rowCount({}) > 0)
        m_hidden_view->setCurrentIndex(m_hidden_model->index(hidden_row, 0));
}

// "Import New List...": each chosen text file becomes a word list under a name the user gives.
void CVocabDialog::ImportLists() {
    std::vector<std::string> paths;
    if (!plat::AskOpenFileNames({TXT[TXT_CHOOSE_WORD_LIST_FILE], {{TXT[TXT_TEXT_FILES], "*.txt"}}, ""},
                                &paths))
        return;
    for (const std::string& path : paths) {
        // The proposed name is the file name without its folder, so "lists/animals.txt" starts
        // from "animals.txt" before the extension is dealt with. A path without a slash stays
        // whole, because npos + 1 is 0. The cut comes last, so the extension does not use up the
        // allowed length.
        std::string name =
            StripListExtension(path.substr(path.find_last_of('/') + 1)).substr(0, MAX_WORD_LIST_NAME);
        // Asks until this file is imported or the user cancels. A cancel skips this file only; the
        // outer loop goes on to the next one.
        for (;;) {
            const SDialogCaptions captions = LocalizeImportedWordListDialog(name);
            QInputDialog ask(&m_dialog);
            ask.setWindowTitle(Caption(captions, DLG_TITLE));
            ask.setLabelText(Caption(captions, IDC_NEW_LIST_LABEL));
            ask.setCancelButtonText(Caption(captions, IDC_CANCEL));
            ask.setTextValue(ToQ(name));
            // QInputDialog has no length setting of its own, so the limit is put on the line edit
            // inside it.
            if (auto* edit = ask.findChild<QLineEdit*>()) edit->setMaxLength(MAX_WORD_LIST_NAME);
            if (ask.exec() != QDialog::Accepted) break;
            // Kept in name, so that after a refused name the next round shows what the user typed
            // instead of the file's name.
            name = StripListExtension(FromQ(ask.textValue()));
            if (!bIsValidListName(name)) continue;
            // The question appears only for a name already in use. Any answer but yes leads back
            // to the name prompt, and the existing list is not replaced.
            if (bWordListExists(name) &&
                ShowMessageBox(FormatText(TXT_WORD_LIST_ALREADY_EXISTS,
                                          plat::Utf8ToCp1252(WordListHostPath(name)).c_str()),
                               "", plat::MB_YESNO | plat::MB_ICONQUESTION) != plat::IDYES)
                continue;
            // The import has already been done when this message appears; it only tells the user
            // about the word limit.
            if (ImportWordListFile(path, name).bCapped)
                ShowMessageBox(FormatText(TXT_FOR_BEST_RESULTS_WORD, MAX_LIST_WORDS),
                               TXT[TXT_WORD_LIST_WORDS], plat::MB_ICONINFORMATION);
            break;
        }
    }
}

}  // namespace

int RunVocabManagementDialog() {
    // Without a desktop application the result is the same as for Cancel, so the caller commits
    // nothing.
    if (!plat::HasPlatformApp() || plat::IsHeadless()) return 0;
    // The dialog is built anew for each opening. What carries over from one opening to the next
    // sits in the shared lists and options, not in this object.
    CVocabDialog dialog;
    return dialog.Run();
}
