// Inside the PC tools: the document window's editor, for the Find dialog (pctools/wwifind.cpp).
#pragma once

class QTextEdit;

#include "base/txt.h"

// The caption of the Find dialog and of what the finding says.
inline const char* FindTitle() {
    return TXT[TXT_FIND_VOCABULARY_TEXT];
}

// The editor of the document window; nullptr while no document window exists.
QTextEdit* GetDocumentEdit();
