// The vocabulary information documents.
#include "pctools/wwiinfo.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <cstdio>
#include <cstring>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "pctools/keypicture.h"
#include "pctools/localize.h"
#include "pctools/prefs.h"
#include "pctools/private/docwrite.h"
#include "pctools/private/qtcaptions.h"
#include "pctools/wwisounds.h"
#include "platform/msgbox.h"
#include "platform/text.h"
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
    if (QGuiApplication::platformName() == "offscreen") return;
    const KeyRecord& entry = key_table[location];
    if (entry.bHasText()) return;
    const SCoreKeyFacts facts = CoreKeyFacts(location);
    const SDialogCaptions captions = LocalizeIconRationaleDialog();
    QDialog dialog;
    dialog.setWindowTitle(Caption(captions, DLG_TITLE));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QString::fromStdString(
        plat::Cp1252ToUtf8("Icon Name:" + facts.name + "\nIcon File:" + facts.icon_file +
                           "\nLocation:" + facts.where + "\nRationale:"))));
    auto* edit = new QLineEdit(QString::fromStdString(plat::Cp1252ToUtf8(facts.rationale)));
    edit->setMaxLength(RATIONALE_MAX);
    edit->setCursorPosition(edit->text().size());
    layout->addWidget(edit);
    QDialogButtonBox* buttons = CaptionedButtons(captions);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted) return;
    if (!SaveIconRationale(int(entry.Icon), plat::Utf8ToCp1252(edit->text().toStdString()))) {
        plat::ShowMessageBox("The rationale could not be stored.", captions.title,
                             plat::MB_OK | plat::MB_ICONINFORMATION);
        return;
    }
    ShowCoreKeyAssignments();
}

void ShowCoreKeyAssignments() {
    if (!BeginInformationDocument(CORE_KEY_DOCUMENT)) return;
    if (GetPreference(PREF_SHOW_INSTRUCTIONS))
        for (const char* line : CORE_KEY_INSTRUCTIONS)
            InsertDocumentText(line);
    InsertDocumentText(CurrentAreaName() + " - Core Key Assignment Information\r\n\r\n ");
    int rows = 0, columns = 0;
    GetKeyGrid(status.Locations, &rows, &columns);
    std::string details = "\r\n ";
    for (int row = FirstCoreRow(); row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const int location = row << 4 | column;
            SDocKeyNode node;
            node.kind = EKeyNode::CORE;
            node.key = location;
            InsertDocumentKeyNode(FillCoreLocationKeyDef(location), node);
            details += DescribeCoreKey(location);
        }
        InsertDocumentText("\r\n ");
    }
    InsertDocumentText(details);
    FinishInformationDocument();
}
