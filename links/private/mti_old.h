// Streams written before version 350: their message text, their page files and their links by number.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "links/private/mti_image.h"

// Old character codes of message text, in place.
void ConvertOldText(std::string& text);

// One key of an old page file, ready to store under the page.
struct SOldPageKey {
    int location = 0;
    SMtiDbRecord fields;
};

struct SOldPage {
    int locations = 0;
    std::vector<SOldPageKey> keys;
};

// Reads an old page file (its locations byte, then key byte, 22-byte header and message per key) of a
// stream of the given version. false when the file is cut short, a message is longer than an old key holds
// or a key lies outside every grid; nothing of such a file is to be stored.
bool ConvertOldPageFile(const std::string& file, int version, SOldPage* page);

// The name of a page (bActivity false) or activity by number; empty when there is none.
using OldLinkNames = std::function<std::string(int number, bool bActivity)>;

// Rewrites the links by number of an old message as links by name. true when the message changed.
bool ConvertOldLinks(std::string& message, const OldLinkNames& names);
