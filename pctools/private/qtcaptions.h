// The PC dialogs' Qt widgets captioned from the text table (pctools/localize.h).
//
//     const SDialogCaptions captions = LocalizeIconRationaleDialog();
//     dialog.setWindowTitle(Caption(captions, DLG_TITLE));
//     layout->addWidget(CaptionedButtons(captions));   // OK and Cancel with the dialog's own captions
#pragma once

#include <QDialogButtonBox>
#include <QPushButton>
#include <QString>

#include "pctools/localize.h"
#include "pctools/private/qtext.h"

inline QString Caption(const SDialogCaptions& captions, int control) {
    return ToQ(control == DLG_TITLE ? captions.title : captions.Text(control));
}

// An OK and a Cancel button; each takes the dialog's caption of IDC_OK and IDC_CANCEL where it has one.
inline QDialogButtonBox* CaptionedButtons(const SDialogCaptions& captions) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    if (!captions.Text(IDC_OK).empty())
        buttons->button(QDialogButtonBox::Ok)->setText(Caption(captions, IDC_OK));
    if (!captions.Text(IDC_CANCEL).empty())
        buttons->button(QDialogButtonBox::Cancel)->setText(Caption(captions, IDC_CANCEL));
    return buttons;
}
