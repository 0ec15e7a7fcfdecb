// Stand-in until the data log lands.
#include "vocab/datalog.h"

CDataLog data_log;

int CDataLog::AddEvent(const char* text, const char* tag) {
    m_events.push_back({text, tag});
    return 1;
}
