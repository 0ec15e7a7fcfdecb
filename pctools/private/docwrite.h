// Inside the PC tools: how the document builders write into the document window (pctools/wwidoc.h).
#pragma once

#include <string>

#include "pctools/wwisearch.h"
#include "screen/keydraw.h"

// A new read-only document of a kind (the old one offered for saving first); false when refused.
bool BeginInformationDocument(int kind);
// Shows the built document, caret at its top; read-only (the default) or writable.
void FinishInformationDocument(bool bReadOnly = true);
// Replaces the last occurrence of a text in the document (read-only or not).
void ReplaceLastDocumentText(const std::string& from, const std::string& to);
// Closes a document that found nothing to show.
void CloseInformationDocument();
// Text at the caret (Windows-1252; CR LF and LF break the line).
void InsertDocumentText(const std::string& cp1252);
// A key picture at the caret, at the size of the document's keys.
void InsertDocumentKey(const KeyDef& key);
// The key pictures of a sequence as a line of a typed document: two blanks, the keys, eight blanks.
void InsertDocumentSequenceLine(const SSequenceDescription& description);
