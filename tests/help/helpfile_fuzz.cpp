// Fuzz entry point of the help-file reader: any bytes load (or are refused) and every topic they hold lays
// out into pages that stay inside the file, with searches that end.
#include <cstddef>
#include <cstdint>
#include <string>

#include "menus/private/helpfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CHelpFile file;
    if (!file.Load(std::string_view(reinterpret_cast<const char*>(data), size), nullptr)) return 0;
    const int lines = int(file.Lines().size());
    for (const SHelpKey& key :
         {SHelpKey{'D', "Document", ""}, SHelpKey{'M', "M1094", "M1094:2"}, SHelpKey{'T', "T022", ""}}) {
        for (const bool large : {false, true}) {
            SHelpTopic topic;
            if (!LayoutHelpTopic(file, key, large ? 9 : 20, large, &topic)) continue;
            if (topic.pages.empty() || topic.end > lines || topic.show_page >= int(topic.pages.size()))
                __builtin_trap();
            for (const int start : topic.pages)
                if (start < 0 || start > topic.end) __builtin_trap();
            for (const SHelpContentsEntry& entry : topic.contents)
                if (entry.line < 0 || entry.line >= lines || entry.target >= lines) __builtin_trap();
            const SHelpMatch match = FindHelpText(file, topic, "e", {}, false, large);
            if (match.line >= lines) __builtin_trap();
        }
    }
    for (const SHelpLine& line : file.Lines())
        if (int(line.text.size()) > HELP_LINE_MAX) __builtin_trap();
    return 0;
}
