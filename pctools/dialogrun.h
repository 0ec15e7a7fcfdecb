// What a test sees of the PC tools' modal dialogs, and how it acts in them. The dialogs are Qt dialogs
// (pctools/private/dialogrun.h runs them); without a screen (QT_QPA_PLATFORM=offscreen) one runs only
// while a driver is set, which is called once the dialog shows and acts as a user would. It must end the
// dialog (Accept, Reject or a click on a button that does).
//
//     SetDialogDriver([](CShownDialog& dialog) {
//         EXPECT_EQ(dialog.Title(), "Save List As");
//         dialog.ClickListItem(0);
//         dialog.Accept();
//     });
//
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

class CShownDialog {
public:
    virtual ~CShownDialog() = default;
    virtual std::string Title() const = 0;
    // The texts of its labels, in the order they were made.
    virtual std::vector<std::string> Labels() const = 0;
    // The items of its (first) list, of its (first) drop-down list, and how many of the latter show a
    // picture.
    virtual std::vector<std::string> ListItems() const = 0;
    virtual std::vector<std::string> ChoiceItems() const = 0;
    virtual int ChoicePictures() const = 0;
    // The text of its (first) line of text entry.
    virtual std::string EditText() const = 0;
    virtual void SetEditText(const std::string& text) = 0;
    // False once the dialog has ended.
    virtual bool bIsOpen() const = 0;
    virtual void ClickListItem(int row) = 0;
    virtual void SelectChoice(int row) = 0;
    // Clicks the button (push, radio or check button) with this text; false when there is none.
    virtual bool Click(const std::string& text) = 0;
    // False when the button with this text is greyed (or missing); hidden (or missing).
    virtual bool bIsEnabled(const std::string& text) const = 0;
    virtual bool bIsShown(const std::string& text) const = 0;
    virtual void Accept() = 0;
    virtual void Reject() = 0;
};

using DialogDriver = std::function<void(CShownDialog&)>;
void SetDialogDriver(DialogDriver driver);
