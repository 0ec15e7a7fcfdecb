// Inside the vocabulary database: what vocab/dbase.cpp (images, areas, records) shares with
// vocab/dbase_ops.cpp (find, fetch, store, delete, walks). Used by those two files only.
#pragma once

#include <cstdint>

#include "base/io.h"
#include "vocab/dbase.h"

// Reports a broken database invariant under the database's own file name; the caller handles the bad case.
#define DB_ASSERT(cond, text) ((cond) ? true : (ReportAssertion(text, "\\dbase", __LINE__), false))

namespace dbase_image {

constexpr uint8_t TERMINATING_LINK[MAIN_LINK_SIZE] = {LINK_END, 0, 0, 0, 0, 0};

// The main image (six areas) and the image of the infrared area.
extern uint8_t* main_image;
extern uint8_t* ir_image;
// Bumped by every store and delete; resumable searches re-seek on change.
extern unsigned db_change_count;

bool IsKnownArea(int area);
// The end of the used part of the image that holds the area.
uint8_t* UsedEndOf(int area);
bool HasRoom(int area, int size_needed);
void AddUsed(int area, int delta);
void MarkChanged(int area);
// The area a key is searched in: page 3 lives in the tools area.
int ResolveArea(int area, const char* key, int keyLen);
// Compares two further-key strings as unsigned bytes over the shorter length; the shorter of two equal
// prefixes comes first.
int CompareFurther(const uint8_t* a, int aLen, const uint8_t* b, int bLen);
bool BeginsWith(const CDbRecord& rec, const uint8_t* rest, int restLen);
// Reads a record head from bytes of which avail are readable.
void ParseHead(const uint8_t* p, int avail, CDbRecord& rec);

}  // namespace dbase_image
