// The vocabulary information documents.
#include "pctools/wwiinfo.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTextEdit>
#include <QVBoxLayout>
#include <cstdio>
#include <cstring>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/txt.h"
#include "pctools/keypicture.h"
#include "pctools/localize.h"
#include "pctools/prefs.h"
#include "pctools/private/dialogrun.h"
#include "pctools/private/docedit.h"
#include "pctools/private/docwrite.h"
#include "pctools/private/qtcaptions.h"
#include "pctools/private/qtkeypicture.h"
#include "pctools/private/txtformat.h"
#include "pctools/wwisounds.h"
#include "platform/msgbox.h"
#include "platform/text.h"
#include "screen/icon.h"
#include "screen/keygrid.h"
#include "screen/keytable.h"
#include "screen/overlay.h"
#include "vocab/dbase.h"

namespace {

// Builds the document that lists the core keys of the loaded area, first as rows of key pictures
// and then as a paragraph of details for each key, and lets the user edit the rationale stored for
// a key's icon. A key location packs row and column into one number, and a single facts record per
// key feeds the document text, the pop-up text and the edit dialog. Rationales are kept in the
// spelling area of the database as up to two records per icon. The position where the details
// begin is remembered while the document is built, so that a saved edit rewrites the text from
// there and leaves the pictures alone.
constexpr int CORE_KEY_DOCUMENT = 32722;
constexpr char RATIONALE_FIRST_KIND = '4';
constexpr char RATIONALE_REST_KIND = '5';
// A rationale longer than one part is split over two records, so the maximum below must stay twice
// this value.
constexpr size_t RATIONALE_PART = 127;
constexpr size_t RATIONALE_MAX = 254;

const int CORE_KEY_INSTRUCTIONS[] = {TXT_HOLD_THE_MOUSE_OVER, TXT_DOUBLE_CLICK_ON_A,
                                     TXT_SCROLL_DOWN_USING_THE, TXT_GO_TO_FILE_SAVE, TXT_READ_ONLY};

// A missing record reads as an empty string, so callers can join parts without testing for each.
// The key goes by length, not as a C string, because its icon byte may have any value.
std::string StoredMessage(int area, const std::string& key) {
    SDbRecordCopy record;
    return FetchDbRecordCopy(area, key.data(), int(key.size()), &record) ? record.message : std::string();
}

}  // namespace

// The grid row where core keys begin: 1 for layouts 1, 5 and 7, otherwise 0. The picture rows and
// the details both start here, which keeps the two lists in step.
int FirstCoreKeyRow() {
    const int layout = status.Locations;
    return layout == 1 || layout == 5 || layout == 7 ? 1 : 0;
}

// Joins the two parts in order. A short rationale has no second record and an icon without a
// rationale has neither, which gives "".
std::string ReadIconRationale(int icon) {
    return StoredMessage(SPELL_AREA, {RATIONALE_FIRST_KIND, char(icon)}) +
           StoredMessage(SPELL_AREA, {RATIONALE_REST_KIND, char(icon)});
}

namespace {

constexpr int ICON_PREVIEW_WIDTH_PX = 74;
constexpr int ICON_PREVIEW_HEIGHT_PX = 62;
constexpr int ICON_PLACEHOLDER_PALETTE_INDEX = 245;

// What the document and the pop-up tell of a core key.
struct SCoreKeyFacts {
    std::string name;
    bool tool = false;
    std::string rationale;
    int row = 0;            // from 1
    int column = 0;         // from 1
    std::string icon_file;  // "ICON_11" or "" for none
    std::string recording;  // "" without
};

// The location holds the row in the bits above the low four and the column in the low four, both
// from 0. Location 0x25 is therefore shown as row 3, column 6.
SCoreKeyFacts CoreKeyFacts(int location) {
    const KeyRecord& entry = key_table[location];
    SCoreKeyFacts facts;
    facts.name = static_cast<const char*>(entry.IconName);
    facts.tool = entry.bHasText();
    facts.rationale = ReadIconRationale(entry.Icon);
    facts.row = (location >> 4) + 1;
    facts.column = (location & 0x0F) + 1;
    // A key named "NULL" or without a name has no icon file, yet its name is still printed as it
    // stands.
    if (!facts.name.empty() && facts.name != "NULL") facts.icon_file = facts.name;
    facts.recording = ExistingRecording(std::string(1, char(int(entry.Icon))), 'M');
    return facts;
}

// The facts in the form of the document (from firstForm) or the pop-up: eight forms in a row of the text
// table, with and without a recording, a rationale and an icon file.
std::string CoreKeyText(const SCoreKeyFacts& facts, int firstForm) {
    // The missing parts add 4, 2 and 1, so the eight forms must stay consecutive in the text table
    // in this order. A key with a recording and an icon file but no rationale takes firstForm + 2;
    // a key with none of the three takes firstForm + 7.
    const int form = firstForm + (facts.recording.empty() ? 4 : 0) + (facts.rationale.empty() ? 2 : 0) +
                     (facts.icon_file.empty() ? 1 : 0);
    const char* kind = facts.tool ? "TOOL" : "ICON";
    // The arguments must match the placeholders of the chosen form in number and order. The
    // rationale is therefore passed, between kind and row, only when there is one; the icon file,
    // its extension and the recording follow the column.
    const auto fill = [&](auto... rest) {
        return facts.rationale.empty()
                   ? FormatText(form, facts.name.c_str(), kind, facts.row, facts.column, rest...)
                   : FormatText(form, facts.name.c_str(), kind, facts.rationale.c_str(), facts.row,
                                facts.column, rest...);
    };
    const bool bIcon = !facts.icon_file.empty();
    if (facts.recording.empty()) return bIcon ? fill(facts.icon_file.c_str(), ".HOC") : fill();
    return bIcon ? fill(facts.icon_file.c_str(), ".HOC", facts.recording.c_str())
                 : fill(facts.recording.c_str());
}

// Where the core key document's details begin (-1 before the first one).
int core_details_start = -1;

// The icon beside the rationale: the key's picture, or "BLANK" without one, on the placeholder colour.
QLabel* IconPreview(const char* iconName) {
    // Created without a parent: the dialog takes ownership once the label is in its layout.
    auto* preview = new QLabel;
    preview->setFixedSize(ICON_PREVIEW_WIDTH_PX, ICON_PREVIEW_HEIGHT_PX);
    preview->setAlignment(Qt::AlignCenter);
    if (iconName[0] && icon_store.bIconExists(iconName))
        preview->setPixmap(QPixmap::fromImage(IconPreviewImage(iconName, ICON_PLACEHOLDER_PALETTE_INDEX)));
    else {
        const plat::COLORREF ground = GetPaletteColor(ICON_PLACEHOLDER_PALETTE_INDEX);
        preview->setStyleSheet(QString("background-color: rgb(%1, %2, %3)")
                                   .arg(plat::GetRed(ground))
                                   .arg(plat::GetGreen(ground))
                                   .arg(plat::GetBlue(ground)));
        preview->setText(QString::fromStdString(plat::Cp1252ToUtf8(TXT[TXT_BLANK])));
    }
    return preview;
}

// The details of every key of the core key document, its sound entries made afresh.
std::string CoreKeyDetails() {
    // DescribeCoreKey adds a sound entry for each key with a recording. Without clearing first,
    // rewriting the details after an edit would add those entries again.
    ClearSoundList();
    int rows = 0, columns = 0;
    GetKeyGrid(status.Locations, &rows, &columns);
    std::string details = "\r\n ";
    for (int row = FirstCoreKeyRow(); row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            details += DescribeCoreKey(row << 4 | column);
    return details;
}

}  // namespace

// Besides returning the text, this registers the key's recording in the sound list, so it belongs
// to building the details. DescribeCoreKeyPopup gives its text without touching that list.
std::string DescribeCoreKey(int location) {
    const SCoreKeyFacts facts = CoreKeyFacts(location);
    if (!facts.recording.empty())
        AddKeySound(std::string(1, char(int(key_table[location].Icon))), 'M', facts.name);
    return CoreKeyText(facts, TXT_ICON_NAME_ICON_OR);
}

std::string DescribeCoreKeyPopup(int location) {
    return CoreKeyText(CoreKeyFacts(location), TXT_ICON_NAME_ICON_OR_TOOL_RATIONALE_LOCATION_RC);
}

bool SaveIconRationale(int icon, const std::string& rationale) {
    // Cutting to the maximum guarantees that the remainder after the first part fits in the second
    // record.
    const std::string text = rationale.substr(0, RATIONALE_MAX);
    // Both old records go first. Otherwise shortening a text of 200 characters to 50 would leave
    // the old second part, and ReadIconRationale would append it to the new text.
    for (const char kind : {RATIONALE_FIRST_KIND, RATIONALE_REST_KIND}) {
        const char key[2] = {kind, char(icon)};
        DeleteDbRecord(SPELL_AREA, key, 2);
    }
    const auto store = [icon](char kind, const std::string& part) {
        const char key[2] = {kind, char(icon)};
        return StoreDbRecord(SPELL_AREA, key, 2, part.data(), int(part.size()), nullptr, nullptr, 0,
                             DB_NO_COLOR, nullptr, nullptr, 0) == DB_OK;
    };
    // A text of 200 characters puts 73 here and 127 in the first record; one of exactly 127 needs
    // no second record. If this store fails, the first part is not written, so a beginning without
    // its end is never stored.
    if (text.size() > RATIONALE_PART && !store(RATIONALE_REST_KIND, text.substr(RATIONALE_PART)))
        return false;
    // An empty rationale is stored as no record at all, so the deletion above is already the whole
    // job and counts as success.
    return text.empty() || store(RATIONALE_FIRST_KIND, text.substr(0, RATIONALE_PART));
}

void EditIconRationale(int location) {
    if (!bCanRunDialogs()) return;
    const KeyRecord& entry = key_table[location];
    const SCoreKeyFacts facts = CoreKeyFacts(location);
    const SDialogCaptions captions = LocalizeIconRationaleDialog();
    QDialog dialog(GetDocumentEdit());
    dialog.setWindowTitle(Caption(captions, DLG_TITLE));
    auto* layout = new QVBoxLayout(&dialog);
    auto* top = new QHBoxLayout;
    // The form for a key without an icon file has no place for the file name and extension, hence
    // the two argument lists.
    top->addWidget(new QLabel(QString::fromStdString(plat::Cp1252ToUtf8(
        facts.icon_file.empty()
            ? FormatText(TXT_ICON_NAME_ICON_FILE_NONE, facts.name.c_str(), facts.row, facts.column)
            : FormatText(TXT_ICON_NAME_ICON_FILE, facts.name.c_str(), facts.icon_file.c_str(), ".HOC",
                         facts.row, facts.column)))));
    top->addWidget(IconPreview(entry.IconName), 0, Qt::AlignTop);
    layout->addLayout(top);
    auto* edit = new QLineEdit(QString::fromStdString(plat::Cp1252ToUtf8(facts.rationale)));
    // The same limit as in SaveIconRationale, so the user sees the text stop at the maximum rather
    // than losing its end on saving.
    edit->setMaxLength(RATIONALE_MAX);
    edit->setCursorPosition(edit->text().size());
    layout->addWidget(edit);
    QDialogButtonBox* buttons = CaptionedButtons(captions);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // Cancel leaves both the stored rationale and the document untouched.
    if (ExecDialog(dialog) != QDialog::Accepted) return;
    // The dialog works in Unicode while the database text is Windows-1252, so the text is
    // converted back before it is measured and split.
    if (!SaveIconRationale(int(entry.Icon), plat::Utf8ToCp1252(edit->text().toStdString()))) {
        plat::ShowMessageBox("The rationale could not be stored.", captions.title,
                             plat::MB_OK | plat::MB_ICONINFORMATION);
        return;
    }
    // The details are the end of the document: rewritten there, the keys above stay as they are.
    if (core_details_start >= 0) ReplaceDocumentTail(core_details_start, CoreKeyDetails());
}

void ShowCoreKeyAssignments() {
    if (!BeginInformationDocument(CORE_KEY_DOCUMENT)) return;
    if (GetPreference(PREF_SHOW_INSTRUCTIONS)) {
        InsertDocumentText(" ");
        for (const int line : CORE_KEY_INSTRUCTIONS)
            InsertDocumentText(TXT[line]);
    }
    InsertDocumentText(FormatText(TXT_CORE_KEY_ASSIGNMENT_INFORMATION, CurrentAreaName().c_str()));
    int rows = 0, columns = 0;
    GetKeyGrid(status.Locations, &rows, &columns);
    // The same rows and columns in the same order as in CoreKeyDetails, so the details follow the
    // order of the pictures.
    for (int row = FirstCoreKeyRow(); row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const int location = row << 4 | column;
            // The node ties the picture to its key by the packed location, the same number that
            // DescribeCoreKey and EditIconRationale take.
            SDocKeyNode node;
            node.kind = EKeyNode::CORE;
            node.key = location;
            InsertDocumentKeyNode(FillCoreLocationKeyDef(location), node);
        }
        InsertDocumentText("\r\n ");
    }
    // Taken after the last picture row and before the details are inserted: EditIconRationale
    // replaces everything from here to the end. Taken earlier, an edit would wipe out pictures;
    // taken later, the old details would remain above the new ones.
    core_details_start = DocumentEndPosition();
    InsertDocumentText(CoreKeyDetails());
    FinishInformationDocument();
}
