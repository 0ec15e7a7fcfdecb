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
#include "pctools/keypicture.h"
#include "pctools/localize.h"
#include "pctools/prefs.h"
#include "pctools/private/dialogrun.h"
#include "pctools/private/docedit.h"
#include "pctools/private/docwrite.h"
#include "pctools/private/qtcaptions.h"
#include "pctools/private/qtkeypicture.h"
#include "pctools/wwisounds.h"
#include "platform/msgbox.h"
#include "platform/text.h"
#include "screen/icon.h"
#include "screen/keygrid.h"
#include "screen/keytable.h"
#include "screen/overlay.h"
#include "vocab/dbase.h"

namespace {

constexpr int CORE_KEY_DOCUMENT = 32722;
constexpr char RATIONALE_FIRST_KIND = '4';
constexpr char RATIONALE_REST_KIND = '5';
constexpr size_t RATIONALE_PART = 127;
constexpr size_t RATIONALE_MAX = 254;

const char* const CORE_KEY_INSTRUCTIONS[] = {
    " ",
    "*\tHold the mouse over a key to view key details.\r\n ",
    "*\tDouble-click on a key to edit rationale information.\r\n ",
    "*\tScroll down(using the scroll bar) to view details text.\r\n ",
    "*\tGo to File->Save and Open to save this information for editing or printing.\r\n\r\n ",
    "(Read Only)\r\n\r\n ",
};

std::string StoredMessage(int area, const std::string& key) {
    SDbRecordCopy record;
    return FetchDbRecordCopy(area, key.data(), int(key.size()), &record) ? record.message : std::string();
}

int FirstCoreRow() {
    const int layout = status.Locations;
    return layout == 1 || layout == 5 || layout == 7 ? 1 : 0;
}

}  // namespace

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
    std::string where;      // "(R2C1)"
    std::string icon_file;  // "ICON_11.HOC" or "none"
    std::string recording;  // "" without
};

SCoreKeyFacts CoreKeyFacts(int location) {
    const KeyRecord& entry = key_table[location];
    SCoreKeyFacts facts;
    facts.name = static_cast<const char*>(entry.IconName);
    facts.tool = entry.bHasText();
    if (!facts.tool) facts.rationale = ReadIconRationale(entry.Icon);
    char where[24];
    std::snprintf(where, sizeof where, "(R%dC%d)", (location >> 4) + 1, (location & 0x0F) + 1);
    facts.where = where;
    facts.icon_file = !facts.name.empty() && facts.name != "NULL" ? facts.name + ".HOC" : "none";
    if (!facts.tool) facts.recording = ExistingRecording(std::string(1, char(int(entry.Icon))), 'M');
    return facts;
}

// The facts with a separator between them ("\n " in the document, "\n" in the pop-up).
std::string CoreKeyText(const SCoreKeyFacts& facts, const char* separator) {
    std::string text =
        "Icon Name:" + facts.name + separator + "Icon or Tool?:" + (facts.tool ? "TOOL" : "ICON");
    if (!facts.rationale.empty()) text += separator + std::string("Rationale:") + facts.rationale;
    text += separator + std::string("Location:") + facts.where + separator + "Icon File: " + facts.icon_file;
    if (!facts.recording.empty()) text += "\nWAV File: " + facts.recording;
    return text;
}

// Where the core key document's details begin (-1 before the first one).
int core_details_start = -1;

// The icon beside the rationale: the key's picture, or "BLANK" without one, on the placeholder colour.
QLabel* IconPreview(const char* iconName) {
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
        preview->setText("BLANK");
    }
    return preview;
}

// The details of every key of the core key document, its sound entries made afresh.
std::string CoreKeyDetails() {
    ClearSoundList();
    int rows = 0, columns = 0;
    GetKeyGrid(status.Locations, &rows, &columns);
    std::string details = "\r\n ";
    for (int row = FirstCoreRow(); row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            details += DescribeCoreKey(row << 4 | column);
    return details;
}

}  // namespace

std::string DescribeCoreKey(int location) {
    const SCoreKeyFacts facts = CoreKeyFacts(location);
    if (!facts.recording.empty())
        AddKeySound(std::string(1, char(int(key_table[location].Icon))), 'M', facts.name);
    return "\r\n " + CoreKeyText(facts, "\n ") + "\n\n ";
}

std::string DescribeCoreKeyPopup(int location) {
    return CoreKeyText(CoreKeyFacts(location), "\n");
}

bool SaveIconRationale(int icon, const std::string& rationale) {
    const std::string text = rationale.substr(0, RATIONALE_MAX);
    for (const char kind : {RATIONALE_FIRST_KIND, RATIONALE_REST_KIND}) {
        const char key[2] = {kind, char(icon)};
        DeleteDbRecord(SPELL_AREA, key, 2);
    }
    const auto store = [icon](char kind, const std::string& part) {
        const char key[2] = {kind, char(icon)};
        return StoreDbRecord(SPELL_AREA, key, 2, part.data(), int(part.size()), nullptr, nullptr, 0,
                             DB_NO_COLOR, nullptr, nullptr, 0) == DB_OK;
    };
    if (text.size() > RATIONALE_PART && !store(RATIONALE_REST_KIND, text.substr(RATIONALE_PART)))
        return false;
    return text.empty() || store(RATIONALE_FIRST_KIND, text.substr(0, RATIONALE_PART));
}

void EditIconRationale(int location) {
    if (!bCanRunDialogs()) return;
    const KeyRecord& entry = key_table[location];
    if (entry.bHasText()) return;
    const SCoreKeyFacts facts = CoreKeyFacts(location);
    const SDialogCaptions captions = LocalizeIconRationaleDialog();
    QDialog dialog(GetDocumentEdit());
    dialog.setWindowTitle(Caption(captions, DLG_TITLE));
    auto* layout = new QVBoxLayout(&dialog);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QString::fromStdString(
        plat::Cp1252ToUtf8("Icon Name:" + facts.name + "\nIcon File:" + facts.icon_file +
                           "\nLocation:" + facts.where + "\nRationale:"))));
    top->addWidget(IconPreview(entry.IconName), 0, Qt::AlignTop);
    layout->addLayout(top);
    auto* edit = new QLineEdit(QString::fromStdString(plat::Cp1252ToUtf8(facts.rationale)));
    edit->setMaxLength(RATIONALE_MAX);
    edit->setCursorPosition(edit->text().size());
    layout->addWidget(edit);
    QDialogButtonBox* buttons = CaptionedButtons(captions);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (ExecDialog(dialog) != QDialog::Accepted) return;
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
    if (GetPreference(PREF_SHOW_INSTRUCTIONS))
        for (const char* line : CORE_KEY_INSTRUCTIONS)
            InsertDocumentText(line);
    InsertDocumentText(CurrentAreaName() + " - Core Key Assignment Information\r\n\r\n ");
    int rows = 0, columns = 0;
    GetKeyGrid(status.Locations, &rows, &columns);
    for (int row = FirstCoreRow(); row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const int location = row << 4 | column;
            SDocKeyNode node;
            node.kind = EKeyNode::CORE;
            node.key = location;
            InsertDocumentKeyNode(FillCoreLocationKeyDef(location), node);
        }
        InsertDocumentText("\r\n ");
    }
    core_details_start = DocumentEndPosition();
    InsertDocumentText(CoreKeyDetails());
    FinishInformationDocument();
}
