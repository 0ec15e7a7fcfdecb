// Device text table: every user-visible text of the device software (menu titles, item and button
// labels, prompts, messages, value names, spoken words), indexed by text id.
//
// Code and constant tables (menu items, value-name tables, key labels) hold ids, never pointers; the id is
// the stable name of a text, so the table keeps its order and duplicates keep their own ids. Use `TXT[id]`
// for an id known to be in 0 .. MAX_PROMPTS-1; use GetTextById() for an id that comes from data.
//
// Texts are zero-terminated Windows-1252 bytes and never change at run time. Inside a text, '\n' and '|'
// break a key label or message line, "\r\n" breaks a message-box line, and printf directives ("%d", "%s",
// "%ld", "%c", "%.1f", "%%") are filled in by the user of the text. Bytes 0x18 and 0x19 (texts 678 and
// 679) are the up and down arrows of the device font, 0x8E to 0x90 its further arrow glyphs. Text 0 and
// the ids without a text hold "" (a menu title id of 0 means no title).
#pragma once

#include "base/txt_ids.h"

inline constexpr int MAX_PROMPTS = 2291;

extern const char* const TXT[MAX_PROMPTS];

// The text of `id`, or "" when the id lies outside the table.
const char* GetTextById(int id);
