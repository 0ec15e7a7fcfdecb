// Inside the PC tools: the document window's editor, for the Find dialog (pctools/wwifind.cpp).
#pragma once

class QTextEdit;

// The editor of the document window; nullptr while no document window exists.
QTextEdit* GetDocumentEdit();
