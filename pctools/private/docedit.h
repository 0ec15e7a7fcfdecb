// Inside the PC tools: the document window's editor, for the Find dialog (pctools/wwifind.cpp).
#pragma once

class QTextEdit;

// The caption of the Find dialog and of what the finding says.
constexpr const char* FIND_TITLE = "Find Vocabulary Text";

// The editor of the document window; nullptr while no document window exists.
QTextEdit* GetDocumentEdit();
