// The document window's files: rich text (RTF) with or without its pictures, plain text, and "textized"
// text in which each picture is shown by a mark. Qt reads no RTF and writes none, so this is our own small
// writer: runs of text with their fonts, sizes, bold, italic and colours, tabs, paragraphs, and pictures as
// PNG data (\pngblip) at their size in the document.
//
//     std::string rtf = WriteRtf(*edit->document(), true);
//     std::string text = WriteDocumentText(*edit->document(), false);
//
// Texts are written in Windows-1252 with CR LF line ends; characters outside it are written as \u escapes
// in RTF and as "?" in text. Main thread only.
#pragma once

#include <string>

class QTextDocument;

// The document from character position `from` to its end.
std::string WriteRtf(const QTextDocument& document, bool bWithPictures, int from = 0);
// The text of the document from `from`: pictures left out, or (bTextized) shown as "[picture]".
std::string WriteDocumentText(const QTextDocument& document, bool bTextized, int from = 0);
