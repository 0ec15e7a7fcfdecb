// Steps that drive the device's file browser at the device's waits for input: its command keys by place and
// its entries by name.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "runtime/keyqueue.h"
#include "screen/filebrws.h"

namespace testsupport {

// Presses the entry whose name starts with text on the page shown (Cancel, and a failure, when none does).
inline std::function<void()> PressBrowserEntry(const std::string& text) {
    return [text] {
        const auto& entries = file_browser.Entries();
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].name.rfind(text, 0) != 0) continue;
            PushKeyEvent(BROWSER_FIRST_ENTRY + int(i) - file_browser.m_page_start, 1);
            return;
        }
        ADD_FAILURE() << "no entry " << text;
        PushKeyEvent(BROWSER_CANCEL, 1);
    };
}

}  // namespace testsupport
