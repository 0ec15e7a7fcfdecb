// The Find dialog of the document window and of "Look up Vocabulary Location", and the search in the
// document.
#include "pctools/wwifind.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include "pctools/localize.h"
#include "pctools/private/docedit.h"
#include "pctools/private/qtext.h"
#include "pctools/wwidoc.h"
#include "platform/msgbox.h"
#include "platform/msgpump.h"
#include "platform/text.h"
#include "platform/window.h"

namespace {

// What the dialog's find message says in wParam.
constexpr uintptr_t FIND_NEXT = 0x08;
constexpr uintptr_t FIND_DIALOG_CLOSED = 0x40;

// The request of the open dialog, the one Find Next repeats, and the command that opened the last dialog.
SFindRequest dialog_request;
SFindRequest last_request;
bool has_last_request = false;
int last_dialog_command = 0;
FindDialogHook find_dialog_hook;

unsigned FindMessage() {
    return plat::RegisterWindowMessage("commdlg_FindReplace");
}

// The modeless dialog: its Find Next and its closing go to the main window as the find message.
class CFindDialog : public QDialog {
public:
    CFindDialog(QWidget* owner, const SFindRequest& request) : QDialog(owner) {
        setAttribute(Qt::WA_DeleteOnClose);
        setModal(false);
        setWindowTitle(request.lookup ? "Look up Vocabulary Location" : "Find");
        auto* layout = new QVBoxLayout(this);
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel("Find what:"));
        m_text = new QLineEdit(ToQ(request.text));
        m_text->setMaxLength(FIND_TEXT_MAX);
        row->addWidget(m_text);
        layout->addLayout(row);
        m_whole = new QCheckBox("Match &whole word only");
        m_case = new QCheckBox("Match &case");
        m_whole->setChecked(request.whole_word);
        m_case->setChecked(request.match_case);
        layout->addWidget(m_whole);
        layout->addWidget(m_case);
        // The lookup searches the whole vocabulary: it has no direction.
        auto* direction = new QGroupBox("Direction");
        auto* directions = new QHBoxLayout(direction);
        m_up = new QRadioButton("&Up");
        auto* down = new QRadioButton("&Down");
        (request.down ? down : m_up)->setChecked(true);
        directions->addWidget(m_up);
        directions->addWidget(down);
        direction->setVisible(!request.lookup);
        layout->addWidget(direction);
        auto* buttons = new QHBoxLayout;
        auto* find_next = new QPushButton("&Find Next");
        auto* cancel = new QPushButton("Cancel");
        find_next->setDefault(true);
        buttons->addWidget(find_next);
        buttons->addWidget(cancel);
        layout->addLayout(buttons);
        connect(find_next, &QPushButton::clicked, this, [this] {
            if (!m_text->text().isEmpty()) plat::PostWindowMessage(FindMessage(), FIND_NEXT);
        });
        connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    }
    // The dialog's fields into the request.
    void Read(SFindRequest* request) const {
        request->text = plat::Utf8ToCp1252(m_text->text().toStdString());
        request->whole_word = m_whole->isChecked();
        request->match_case = m_case->isChecked();
        request->down = !m_up->isChecked();
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        plat::PostWindowMessage(FindMessage(), FIND_DIALOG_CLOSED);
        QDialog::closeEvent(event);
    }

private:
    QLineEdit* m_text = nullptr;
    QCheckBox* m_whole = nullptr;
    QCheckBox* m_case = nullptr;
    QRadioButton* m_up = nullptr;
};

QPointer<CFindDialog> find_dialog;

bool FindOrSayNotFound(const SFindRequest& request) {
    if (FindNextInDocument(request)) return true;
    plat::ShowMessageBox(TXT[TXT_THE_SEARCH_TEXT_IS], FindTitle(), plat::MB_OK | plat::MB_ICONINFORMATION);
    return false;
}

// The dialog's Find Next: a lookup writes the vocabulary locations of the text as a new document; the
// document's own dialog selects the next match and closes once it found one.
void RunDialogSearch(const SFindRequest& request) {
    if (request.lookup) {
        CloseFindDialog();
        FindVocabularyText(request.text, request.whole_word, request.match_case);
        return;
    }
    if (!FindOrSayNotFound(request)) {
        if (find_dialog) find_dialog->activateWindow();
        return;
    }
    CloseFindDialog();
}

void AskInDialog(const SFindRequest& request) {
    if (find_dialog_hook) {
        dialog_request = request;
        if (find_dialog_hook(&dialog_request)) RunDialogSearch(dialog_request);
        return;
    }
    if (QGuiApplication::platformName() == "offscreen") return;
    QWidget* owner = request.lookup ? nullptr : GetDocumentEdit();
    if (!owner) owner = static_cast<QWidget*>(plat::GetScreenWidgetHandle());
    find_dialog = new CFindDialog(owner, request);
    find_dialog->show();
    find_dialog->activateWindow();
}

}  // namespace

void OpenFindDialog(int command) {
    if (find_dialog) return;
    if (command == IDM_FIND_NEXT) {
        if (has_last_request) FindOrSayNotFound(last_request);
        return;
    }
    const bool lookup = command == IDM_LOOKUP_VOCABULARY;
    // The lookup keeps the previous lookup's choices; the document's Find begins with the last text.
    SFindRequest request;
    if (lookup && last_dialog_command == IDM_LOOKUP_VOCABULARY) request = dialog_request;
    if (!lookup && has_last_request) request.text = last_request.text;
    request.lookup = lookup;
    dialog_request = request;
    last_dialog_command = command;
    AskInDialog(request);
}

bool bIsFindDialogOpen() {
    return !find_dialog.isNull();
}

void CloseFindDialog() {
    if (!find_dialog) return;
    find_dialog->Read(&dialog_request);
    find_dialog->hide();
    find_dialog->deleteLater();
    find_dialog.clear();
}

int OnFindReplaceMessage(unsigned message, uintptr_t wParam, intptr_t) {
    if (message == 0 || message != FindMessage()) return 0;
    if (wParam & FIND_DIALOG_CLOSED) {
        if (find_dialog) find_dialog->Read(&dialog_request);
        find_dialog.clear();
    } else if ((wParam & FIND_NEXT) && find_dialog) {
        find_dialog->Read(&dialog_request);
        RunDialogSearch(dialog_request);
    }
    return 1;
}

bool FindNextInDocument(const SFindRequest& request) {
    QTextEdit* edit = GetDocumentEdit();
    if (!edit || request.text.empty()) return false;
    if (!request.lookup) {
        last_request = request;
        last_request.replace = false;
        has_last_request = true;
    }
    QTextDocument::FindFlags flags;
    if (request.whole_word) flags |= QTextDocument::FindWholeWords;
    if (request.match_case) flags |= QTextDocument::FindCaseSensitively;
    if (!request.down) flags |= QTextDocument::FindBackward;
    // A selected match is passed over: downwards the search begins one character into it, upwards at it.
    QTextCursor from = edit->textCursor();
    if (from.hasSelection()) {
        const int start = from.selectionStart();
        from.clearSelection();
        from.setPosition(request.down ? start + 1 : start);
    }
    QTextCursor found = edit->document()->find(ToQ(request.text), from, flags);
    if (found.isNull()) return false;
    // A builder's change reaches a read-only document too: the text is changed, not typed.
    if (request.replace) found.insertText(ToQ(request.replace_with));
    edit->setTextCursor(found);
    return true;
}

bool FindInDocument(const std::string& text, bool bWholeWord, bool bMatchCase, bool bDown) {
    SFindRequest request;
    request.text = text;
    request.whole_word = bWholeWord;
    request.match_case = bMatchCase;
    request.down = bDown;
    return FindNextInDocument(request);
}

void SetFindDialogHook(FindDialogHook hook) {
    find_dialog_hook = std::move(hook);
}

void ForgetLastFind() {
    CloseFindDialog();
    has_last_request = false;
    last_request = SFindRequest{};
    last_dialog_command = 0;
}
