// Stand-in until the data log lands.
//
// Keeps the events it is given (read by tests).
#pragma once

#include <string>
#include <vector>

class CDataLog {
public:
    struct SEvent {
        std::string text;
        std::string tag;
    };
    // One timed language event: the text played and its tag ("SEM", "PAG", "SPE" ...).
    int AddEvent(const char* text, const char* tag);
    std::vector<SEvent> m_events;
};

extern CDataLog data_log;
