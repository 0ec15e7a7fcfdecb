// The fuzz entry points a test program links, with the names of their corpora (fuzz/corpus/<name>/).
// The table is generated per test program (tests/CMakeLists.txt).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct FuzzEntryPoint {
    const char* name;
    int (*feed)(const uint8_t* data, size_t size);
};

std::vector<FuzzEntryPoint> FuzzEntryPoints();
