// The PC dialogs through Qt widgets.
#include "platform/pcdialogs.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/app.h"
#include "platform/private/qtext.h"
#include "platform/private/window_qt.h"
#include "platform/private/window_session.h"
#include "platform/text.h"

namespace plat {
namespace {

// Builds two small modal dialogs on the stack and runs them with exec(), so a call blocks until
// the user answers. Both take the same path: a hook, when set, answers first; otherwise nothing is
// shown without an application, when headless or while the session ends; only then are widgets
// made. The two hooks are the only state kept between calls.
CheckDialogHook check_dialog_hook;
AboutDialogHook about_dialog_hook;

QLabel* MakeHeading(const std::string& text, QWidget* parent) {
    auto* heading = new QLabel(ToQString(text), parent);
    QFont font = heading->font();
    font.setBold(true);
    heading->setFont(font);
    return heading;
}

}  // namespace

bool ShowCheckDialog(const SCheckDialogRequest& request, bool* checked) {
    // Comes before the checks below, so a hook also answers in headless runs.
    if (check_dialog_hook) return check_dialog_hook(request, checked);
    // Must precede the first widget: Qt cannot create one without its application object.
    if (!HasPlatformApp() || IsHeadless() || bIsSessionEnding()) return false;
    QWidget* owner = GetScreenWidget();
    // Without a screen widget the dialog simply has no parent.
    QDialog dialog(owner != nullptr ? owner->window() : nullptr);
    dialog.setWindowTitle(ToQString(request.title));
    // The dialog owns its layout and child widgets and deletes them when it goes out of scope,
    // hence no delete here.
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(MakeHeading(request.heading, &dialog));
    auto* body = new QLabel(ToQString(request.body), &dialog);
    // By default QLabel guesses the format, and text that looks like HTML would be rendered as
    // markup.
    body->setTextFormat(Qt::PlainText);
    layout->addWidget(body);
    auto* check_box = new QCheckBox(ToQString(request.check_box_text), &dialog);
    check_box->setChecked(request.checked);
    layout->addWidget(check_box);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    buttons->button(QDialogButtonBox::Ok)->setFocus();
    if (dialog.exec() != QDialog::Accepted) return false;
    *checked = check_box->isChecked();
    return true;
}

void SetCheckDialogHook(CheckDialogHook hook) {
    // An empty function tests false, which brings the real dialog back.
    check_dialog_hook = std::move(hook);
}

void ShowAboutDialog(const SAboutDialogRequest& request) {
    if (about_dialog_hook) {
        about_dialog_hook(request);
        return;
    }
    if (!HasPlatformApp() || IsHeadless() || bIsSessionEnding()) return;
    QWidget* owner = GetScreenWidget();
    QDialog dialog(owner != nullptr ? owner->window() : nullptr);
    dialog.setWindowTitle(ToQString(request.title));
    auto* layout = new QVBoxLayout(&dialog);
    auto* version = new QLabel(ToQString(request.version_text), &dialog);
    version->setTextFormat(Qt::PlainText);
    layout->addWidget(version);
    auto* contact = new QLabel(ToQString(request.contact_text), &dialog);
    contact->setTextFormat(Qt::PlainText);
    layout->addWidget(contact);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    // OK is the only button, so rejected is not connected; Escape still closes the dialog through
    // QDialog itself.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    buttons->button(QDialogButtonBox::Ok)->setFocus();
    dialog.exec();
}

void SetAboutDialogHook(AboutDialogHook hook) {
    about_dialog_hook = std::move(hook);
}

}  // namespace plat
