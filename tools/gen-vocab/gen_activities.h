// gen-vocab, activities: reads the starter activities' text source into the activity area of the database
// being built (after the starter vocabulary set the key layout). The first activity becomes current.
//
//     if (!ReadActivitySource("data/vocab/activities.txt")) return 1;   // "SOURCE:LINE: reason" printed
#pragma once

#include <string>

bool ReadActivitySource(const std::string& path);
