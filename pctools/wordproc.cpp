// The word processor of the saved documents.
#include "pctools/wordproc.h"

#include <cstdio>

#include "base/txt.h"
#include "pctools/extprog.h"
#include "pctools/prefs.h"
#include "pctools/private/pathparts.h"
#include "platform/filedialog.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "screen/filebrws.h"

namespace {

constexpr const char* RTF_EXTENSION = ".RTF";
// The desktop's opener shows files; started without one it does nothing.
constexpr const char* DESKTOP_OPENER = "xdg-open";
struct SKnownWordProcessor {
    const char* program;
    const char* name;
};
// The desktop's word processors, in the order they are preferred.
constexpr SKnownWordProcessor known_word_processors[] = {
    {"lowriter", "LibreOffice Writer"},
    {"abiword", "AbiWord"},
    {DESKTOP_OPENER, "The desktop's default program"},
};

// The first known word processor installed, or "" (nothing is stored).
std::string FindKnownWordProcessor(const char** name) {
    for (const SKnownWordProcessor& known : known_word_processors) {
        const std::string path = plat::FindProgramOnPath(known.program);
        *name = known.name;
        if (!path.empty()) return path;
    }
    return {};
}

// What the user is told when no word processor shows a document: a document just saved is on disk, and
// where; a document picked to open was not opened, and what would open it.
struct SDocumentToShow {
    std::string file;
    bool bJustSaved = false;
};

void TellWordProcessorProblem(int text_id, const std::string& program, const SDocumentToShow& document) {
    std::string text = TXT[text_id];
    if (document.bJustSaved)
        text += "\n\nThe document is saved as " + document.file + ".";
    else if (FileNameOf(program) == DESKTOP_OPENER)
        text += "\n\nNo program on this computer opens " + document.file +
                ". A word processor such as LibreOffice Writer or AbiWord opens it once installed.";
    else if (!document.file.empty())
        text += "\n\n" + FileNameOf(program) + " could not open " + document.file + ".";
    plat::ShowMessageBox(text, "", plat::MB_OK | plat::MB_ICONINFORMATION);
}

bool AskDocumentToOpen(const std::string& title, std::string* file) {
    plat::SOpenFilesRequest request;
    request.title = title;
    request.filters = DocumentFileFilters(true);
    request.start_folder = GetMyDocsDir();
    return plat::AskOpenFileName(request, file);
}

}  // namespace

std::vector<plat::SFileFilter> DocumentFileFilters(bool bOpen) {
    const plat::SFileFilter text{TXT[TXT_TEXT_FILES_2142], "*.TXT"};
    const plat::SFileFilter rich_text{TXT[TXT_RICH_TEXT_FORMAT], "*.RTF"};
    const plat::SFileFilter without_objects{TXT[TXT_RTF_W_O_OBJECTS], "*.RTF"};
    const plat::SFileFilter textized{"Textized", "*.TXT"};
    if (bOpen) return {rich_text, text, without_objects, textized};
    return {text, rich_text, without_objects, textized};
}

bool GetRtfAssociation(std::string* path) {
    return GetExtensionProgram(RTF_EXTENSION, path);
}

bool SetRtfAssociation(const std::string& path) {
    return SetExtensionProgram(RTF_EXTENSION, path);
}

bool FindDefaultWordProcessor(std::string* path, bool bAsk) {
    const char* name = "";
    *path = FindKnownWordProcessor(&name);
    if (path->empty()) return false;
    if (!bAsk) return SetRtfAssociation(*path);
    char question[512];
    std::snprintf(question, sizeof question, TXT[TXT_IS_THE_DEFAULT_WORD], name);
    const int answer = plat::ShowMessageBox(question, "", plat::MB_YESNO | plat::MB_ICONQUESTION);
    if (answer == plat::IDYES) return ChooseWordProcessor(path);
    std::string stored;
    if (!GetRtfAssociation(&stored)) SetRtfAssociation(*path);
    return true;
}

bool ChooseWordProcessor(std::string* path) {
    std::string current;
    if (!GetRtfAssociation(&current)) FindDefaultWordProcessor(&current, false);
    plat::SOpenFilesRequest request;
    request.title = TXT[TXT_SELECT_A_WORD_PROCESSOR];
    request.filters = {{TXT[TXT_WORD_PROCESSOR], "*"}};
    request.start_folder = GetProgramFilesDir();  // programs are installed beside this one
    std::string chosen;
    if (!plat::AskOpenFileName(request, &chosen)) return false;
    if (chosen != current) SetRtfAssociation(chosen);
    *path = chosen;
    return true;
}

bool bWordProcessorStartsEmpty() {
    std::string program;
    const char* name = "";
    if (!GetRtfAssociation(&program)) program = FindKnownWordProcessor(&name);
    return FileNameOf(program) != DESKTOP_OPENER;
}

void LaunchWordProcessor(bool bOpenDialog, const std::string& title, const std::string& path) {
    std::string program;
    if (!GetRtfAssociation(&program) && !FindDefaultWordProcessor(&program, true))
        ChooseWordProcessor(&program);
    if (program.empty()) {
        TellWordProcessorProblem(TXT_CANNOT_LOCATE_WORD_PROCESSOR, program, {path, !path.empty()});
        return;
    }
    // The program becomes the stored one unless it is that already (the registry is asked each time).
    std::string stored;
    if (!GetRtfAssociation(&stored) || stored != program) SetRtfAssociation(program);
    SDocumentToShow document{path, !path.empty()};
    if (bOpenDialog) {
        if (!AskDocumentToOpen(title, &document.file)) return;
        SetMyDocsDir(FolderOf(document.file));
    }
    const std::string command =
        "\"" + program + "\"" + (document.file.empty() ? "" : " \"" + document.file + "\"");
    // A program that starts and then cannot show the file (a desktop opener without a viewer for it) ends
    // in failure: the user is told then.
    plat::StartProgramWatched(command, [program, document] {
        TellWordProcessorProblem(TXT_CANNOT_OPEN_WORD_PROCESSOR, program, document);
    });
}
