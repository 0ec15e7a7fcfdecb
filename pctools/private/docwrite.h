// Inside the PC tools: how the document builders write into the document window (pctools/wwidoc.h).
#pragma once

#include <string>
#include <vector>

#include "pctools/localize.h"
#include "pctools/wwisearch.h"
#include "screen/keydraw.h"

// A new read-only document of a kind (the old one offered for saving first); false when refused.
bool BeginInformationDocument(int kind);
// Shows the built document, caret at its top; read-only (the default) or writable.
void FinishInformationDocument(bool bReadOnly = true);
// Replaces the last occurrence of a text in the document (read-only or not).
void ReplaceLastDocumentText(const std::string& from, const std::string& to);
// A dialog that offers names in a list, each beside its key picture when pictures are given (one per name):
// the index chosen, -1 for Cancel (or without a window system).
int AskListChoice(const SDialogCaptions& captions, const std::vector<std::string>& names,
                  const std::vector<KeyDef>& pictures = {});
// Closes a document that found nothing to show.
void CloseInformationDocument();
// Text at the caret (Windows-1252; CR LF and LF break the line).
void InsertDocumentText(const std::string& cp1252);
// Where text added at the end of the document begins.
int DocumentEndPosition();
// The document from position start to its end replaced by text, read-only or not, the view staying where
// it is.
void ReplaceDocumentTail(int start, const std::string& cp1252);
// A key picture at the caret, at the size of the document's keys.
void InsertDocumentKey(const KeyDef& key);
// A key picture of a read-only document whose details show when the mouse rests on it.
enum class EKeyNode { CORE, ACTIVITY_HEADER, ACTIVITY_KEY, PAGE_KEY };
struct SDocKeyNode {
    EKeyNode kind = EKeyNode::CORE;
    int number = 0;  // activity or page number
    int frame = 0;   // activity frame
    int key = 0;     // core key or page key location, activity key index
};
void InsertDocumentKeyNode(const KeyDef& key, const SDocKeyNode& node);
// The pop-up text of a key node (pctools/wwidefs.cpp).
std::string DescribeKeyNodePopup(const SDocKeyNode& node);

// The key pictures of a sequence as a line of a typed document: two blanks, the keys, eight blanks.
void InsertDocumentSequenceLine(const SSequenceDescription& description);
