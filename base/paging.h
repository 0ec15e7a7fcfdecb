// Paging through a list shown a page at a time.
#pragma once

// The index of the first entry of the last page of a list of count entries shown per_page at a time: 0 for
// an empty list or one that fits on a page.
constexpr int LastPageStart(int count, int per_page) {
    return count <= 0 ? 0 : (count - 1) / per_page * per_page;
}
