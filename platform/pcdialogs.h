// The PC's own dialogs besides message boxes and file dialogs: a text dialog with one check box (the
// welcome message with its "show at start-up" choice) and the About box.
//
//     plat::SCheckDialogRequest request{"Welcome", "Welcome to ...", body, "Show at start-up", true};
//     bool checked = request.checked;
//     if (plat::ShowCheckDialog(request, &checked)) ... OK: the check box is `checked` ...
//     plat::ShowAboutDialog({"About ...", "Version ...", "The maker"});
//
// Without a window system (QT_QPA_PLATFORM=offscreen) nothing is shown and the answer is "cancelled" unless
// a hook is set (tests). Texts are device text (Windows-1252). Main thread only.
#pragma once

#include <functional>
#include <string>

namespace plat {

struct SCheckDialogRequest {
    std::string title;
    std::string heading;
    std::string body;
    std::string check_box_text;
    bool checked = false;  // the check box when the dialog opens
};

// Modal, owned by the main window, focus on OK. true for OK with the check box in *checked; false for
// Cancel (or closing the dialog), *checked untouched.
bool ShowCheckDialog(const SCheckDialogRequest& request, bool* checked);

// When set, every check dialog is answered by the hook instead of being shown (tests). Pass {} to remove.
using CheckDialogHook = std::function<bool(const SCheckDialogRequest& request, bool* checked)>;
void SetCheckDialogHook(CheckDialogHook hook);

struct SAboutDialogRequest {
    std::string title;
    std::string version_text;  // lines broken by '\n'
    std::string contact_text;
};

// Modal, owned by the main window, closed by its OK button. Returns once it is closed.
void ShowAboutDialog(const SAboutDialogRequest& request);

// When set, every About box is handed to the hook instead of being shown (tests). Pass {} to remove.
using AboutDialogHook = std::function<void(const SAboutDialogRequest& request)>;
void SetAboutDialogHook(AboutDialogHook hook);

}  // namespace plat
