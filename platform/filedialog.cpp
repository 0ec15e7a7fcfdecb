// The Save As and Open dialogs through Qt.
#include "platform/filedialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include "platform/app.h"
#include "platform/private/qtext.h"
#include "platform/private/window_session.h"
#include "platform/text.h"

namespace plat {

namespace {

// Shows the Save As and Open dialogs of Qt and hands back host paths. Each asking function lets a
// hook answer first, then gives up when there is no window system or the session is ending, and
// only then builds the start path and filter text for the dialog. The hooks are globals that stay
// set until replaced, and the two Open functions share one.
SaveFileHook save_file_hook;
OpenFilesHook open_files_hook;

// A description's trailing blanks are dropped: the dialog would show them doubled before the pattern, and
// find no filter to select by a text it cleaned of them.
QString MakeFilterText(const std::vector<SFileFilter>& filters) {
    QStringList parts;
    for (const SFileFilter& filter : filters) {
        QString description = ToQString(filter.description);
        while (description.endsWith(' '))
            description.chop(1);
        parts << description + " (" + QString::fromStdString(filter.pattern) + ")";
    }
    // Qt reads entries of the form "name (pattern)" separated by ";;": two filters become "BMP
    // files (*.bmp);;All Files (*)".
    return parts.join(";;");
}

QString StartFolder(const std::string& folder) {
    return QString::fromStdString(DialogStartFolder(folder));
}

// The start folder, with the file to select in it when there is one.
QString StartSelection(const SOpenFilesRequest& request) {
    const QString start = StartFolder(request.start_folder);
    return request.default_name.empty() ? start : QDir(start).filePath(ToQString(request.default_name));
}

}  // namespace

std::string DialogStartFolder(const std::string& folder) {
    const QString wanted = folder.empty() ? QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)
                                          : QString::fromStdString(folder);
    // A folder that is not there would be taken by the dialog as the name of the file.
    return (QFileInfo(wanted).isDir() ? wanted : QDir::homePath()).toStdString();
}

std::vector<SFileFilter> SaveDialogFilters(const SSaveFileRequest& request) {
    std::vector<SFileFilter> filters = request.filters;
    // "*.*" would be written over the name as the extension "*": every file is "*" here.
    for (SFileFilter& filter : filters)
        if (filter.pattern == "*.*") filter.pattern = "*";
    // suffix() is what follows the last dot, "rtf" for "letter.rtf". Without one there is no
    // spelling to carry over.
    const QString extension = QFileInfo(QString::fromStdString(request.default_name)).suffix();
    if (extension.isEmpty()) return filters;
    for (SFileFilter& filter : filters) {
        const QString pattern = QString::fromStdString(filter.pattern);
        // mid(2) drops the "*.", so "*.RTF" is compared as "RTF" with "rtf" and becomes "*.rtf". A
        // pattern of several extensions, such as "*.jpg *.png", does not match and stays as it is.
        if (pattern.startsWith("*.") && pattern.mid(2).compare(extension, Qt::CaseInsensitive) == 0)
            filter.pattern = "*." + extension.toStdString();
    }
    return filters;
}

bool AskSaveFileName(const SSaveFileRequest& request, std::string* path, int* chosen_filter) {
    // Set before any return, so the caller has the requested index also after a hook's answer or a
    // cancel.
    if (chosen_filter) *chosen_filter = request.selected_filter;
    if (save_file_hook) return save_file_hook(request, path);
    if (!HasPlatformApp() || IsHeadless() || bIsSessionEnding()) return false;
    QString start = StartFolder(request.start_folder);
    if (!request.default_name.empty()) start = QDir(start).filePath(ToQString(request.default_name));
    const QString filter_text = MakeFilterText(SaveDialogFilters(request));
    // Split from the very text the dialog gets, so that the entry Qt reports in selected can be
    // found again by comparing, at the same index as in request.filters.
    const QStringList filters = filter_text.split(";;");
    // An index outside the list gives a null string, which leaves the first choice to the dialog.
    QString selected = request.selected_filter >= 0 && request.selected_filter < filters.size()
                           ? filters[request.selected_filter]
                           : QString();
    QString chosen =
        QFileDialog::getSaveFileName(nullptr, ToQString(request.title), start, filter_text, &selected);
    if (chosen.isEmpty()) return false;
    // A reported text that matches no entry leaves the requested index in place.
    if (chosen_filter && filters.indexOf(selected) >= 0) *chosen_filter = int(filters.indexOf(selected));
    // With the default extension "bmp", "letter" becomes "letter.bmp", while "letter.txt" is kept
    // as typed.
    if (QFileInfo(chosen).suffix().isEmpty() && !request.default_extension.empty())
        chosen += "." + QString::fromStdString(request.default_extension);
    *path = chosen.toStdString();
    return true;
}

void SetSaveFileHook(SaveFileHook hook) {
    save_file_hook = std::move(hook);
}

bool AskOpenFileNames(const SOpenFilesRequest& request, std::vector<std::string>* paths) {
    if (open_files_hook) return open_files_hook(request, paths);
    if (!HasPlatformApp() || IsHeadless() || bIsSessionEnding()) return false;
    const QStringList chosen = QFileDialog::getOpenFileNames(
        nullptr, ToQString(request.title), StartSelection(request), MakeFilterText(request.filters));
    if (chosen.isEmpty()) return false;
    // Cleared only once files were chosen, so a cancelled dialog leaves the caller's list as it
    // was.
    paths->clear();
    for (const QString& name : chosen)
        paths->push_back(name.toStdString());
    return true;
}

void SetOpenFilesHook(OpenFilesHook hook) {
    open_files_hook = std::move(hook);
}

bool AskOpenFileName(const SOpenFilesRequest& request, std::string* path) {
    if (open_files_hook) {
        std::vector<std::string> paths;
        // An empty list counts as cancelled even when the hook says true; front() below needs at
        // least one entry.
        if (!open_files_hook(request, &paths) || paths.empty()) return false;
        *path = paths.front();
        return true;
    }
    if (!HasPlatformApp() || IsHeadless() || bIsSessionEnding()) return false;
    const QString chosen = QFileDialog::getOpenFileName(
        nullptr, ToQString(request.title), StartSelection(request), MakeFilterText(request.filters));
    if (chosen.isEmpty()) return false;
    *path = chosen.toStdString();
    return true;
}

}  // namespace plat
