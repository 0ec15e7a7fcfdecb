// Running the PC tools' modal Qt dialogs, with a test's driver in place of a user (see
// pctools/dialogrun.h and pctools/private/dialogrun.h).
#include "pctools/private/dialogrun.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

#include <string>
#include <utility>
#include <vector>

#include "pctools/private/qtext.h"
#include "platform/busycursor.h"

namespace {

// Shared by the functions below; while it is empty, a dialog waits for a user.
DialogDriver dialog_driver;

// A shown Qt dialog as the driver sees it.
class CShownQtDialog : public CShownDialog {
public:
    // Keeps only a reference, so the wrapper must not outlive the dialog.
    explicit CShownQtDialog(QDialog& dialog) : m_dialog(dialog) {}

    std::string Title() const override { return FromQ(m_dialog.windowTitle()); }
    std::vector<std::string> Labels() const override {
        std::vector<std::string> texts;
        for (const QLabel* label : m_dialog.findChildren<QLabel*>())
            texts.push_back(FromQ(label->text()));
        return texts;
    }
    std::vector<std::string> ListItems() const override {
        std::vector<std::string> items;
        // Looks at the first list found among all nested children; a dialog without one gives an
        // empty result, as does an empty list.
        if (const auto* list = m_dialog.findChild<QListWidget*>())
            for (int row = 0; row < list->count(); ++row)
                items.push_back(FromQ(list->item(row)->text()));
        return items;
    }
    std::vector<std::string> ChoiceItems() const override {
        std::vector<std::string> items;
        if (const auto* choices = m_dialog.findChild<QComboBox*>())
            for (int row = 0; row < choices->count(); ++row)
                items.push_back(FromQ(choices->itemText(row)));
        return items;
    }
    int ChoicePictures() const override {
        int pictures = 0;
        if (const auto* choices = m_dialog.findChild<QComboBox*>())
            for (int row = 0; row < choices->count(); ++row)
                pictures += choices->itemIcon(row).isNull() ? 0 : 1;
        return pictures;
    }
    std::string EditText() const override {
        // No edit field and an empty one both return an empty string.
        const auto* edit = m_dialog.findChild<QLineEdit*>();
        return edit ? FromQ(edit->text()) : std::string();
    }
    void SetEditText(const std::string& text) override {
        if (auto* edit = m_dialog.findChild<QLineEdit*>()) edit->setText(ToQ(text));
    }
    bool bIsOpen() const override { return m_dialog.isVisible(); }
    void ClickListItem(int row) override {
        auto* list = m_dialog.findChild<QListWidget*>();
        // The range check comes first because item(row) is null outside the list and would be
        // dereferenced by handlers.
        if (!list || row < 0 || row >= list->count()) return;
        list->setCurrentRow(row);
        // setCurrentRow does not send itemClicked, which Qt sends for mouse clicks, so it is
        // emitted here to run the dialog's click handlers.
        emit list->itemClicked(list->item(row));
    }
    void SelectChoice(int row) override {
        if (auto* choices = m_dialog.findChild<QComboBox*>()) choices->setCurrentIndex(row);
    }
    bool Click(const std::string& text) override {
        QAbstractButton* button = ButtonNamed(text);
        // Qt ignores click() on a disabled button, so a true result means the button was found,
        // not that it acted; bIsEnabled tells the difference.
        if (button) button->click();
        return button != nullptr;
    }
    bool bIsEnabled(const std::string& text) const override {
        const QAbstractButton* button = ButtonNamed(text);
        return button && button->isEnabled();
    }
    bool bIsShown(const std::string& text) const override {
        const QAbstractButton* button = ButtonNamed(text);
        // isHidden reports the button's own hidden state, so a button inside a hidden parent still
        // counts as shown.
        return button && !button->isHidden();
    }
    void Accept() override { m_dialog.accept(); }
    void Reject() override { m_dialog.reject(); }

private:
    QAbstractButton* ButtonNamed(const std::string& text) const {
        for (QAbstractButton* button : m_dialog.findChildren<QAbstractButton*>())
            if (FromQ(button->text()) == text) return button;
        return nullptr;
    }

    QDialog& m_dialog;
};

}  // namespace

// Passing an empty driver hands the dialogs back to the user.
void SetDialogDriver(DialogDriver driver) {
    dialog_driver = std::move(driver);
}

bool bCanRunDialogs() {
    // On the offscreen platform nobody can answer, and a modal dialog would wait forever unless a
    // driver is set.
    return dialog_driver || QGuiApplication::platformName() != "offscreen";
}

int ExecDialog(QDialog& dialog) {
    // The timer is queued before exec and fires once the dialog's own event loop runs, so the
    // driver meets an open dialog. Capturing by reference holds because exec blocks here, and with
    // the dialog as context the call is dropped if the dialog goes away first.
    if (dialog_driver)
        QTimer::singleShot(0, &dialog, [&dialog] {
            CShownQtDialog shown(dialog);
            // The driver has to close the dialog, by a button, Accept or Reject; if it returns
            // with the dialog open, exec keeps waiting.
            dialog_driver(shown);
        });
    // The user answers under the arrow, also in the middle of work that shows the wait pointer.
    const plat::CBusyCursorScope answering(plat::BUSY_CURSOR_ARROW);
    return dialog.exec();
}
