// Outside programs through QProcess.
#include "platform/process.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "platform/log.h"

namespace plat {
namespace {

StartProgramHook start_program_hook;
FindProgramHook find_program_hook;

constexpr const char* MAIL_HAND_OFF = "xdg-email";

bool StartArguments(const QStringList& arguments, const std::string& working_folder = {}) {
    if (arguments.isEmpty()) return false;
    if (start_program_hook) {
        std::vector<std::string> texts;
        for (const QString& argument : arguments)
            texts.push_back(argument.toStdString());
        return start_program_hook(texts);
    }
    const bool started =
        QProcess::startDetached(arguments.front(), arguments.mid(1), QString::fromStdString(working_folder));
    if (!started)
        ZLOG_WARN(ELogChannel::PLATFORM, "cannot start %s", arguments.front().toStdString().c_str());
    return started;
}

}  // namespace

bool StartProgram(const std::string& command_line, const std::string& working_folder) {
    return StartArguments(QProcess::splitCommand(QString::fromStdString(command_line)), working_folder);
}

std::string FindProgramOnPath(const std::string& name) {
    if (find_program_hook) return find_program_hook(name);
    const QString utf8_name = QString::fromStdString(name);
    const QFileInfo direct(utf8_name);
    if (direct.isAbsolute()) return direct.isExecutable() && direct.isFile() ? name : std::string();
    const QString found = QStandardPaths::findExecutable(utf8_name);
    return found.toStdString();
}

bool IsMailProgramAvailable() {
    return !FindProgramOnPath(MAIL_HAND_OFF).empty();
}

bool OpenMailWithAttachment(const std::string& host_path) {
    const std::string program = FindProgramOnPath(MAIL_HAND_OFF);
    if (program.empty()) return false;
    return StartArguments({QString::fromStdString(program), "--attach", QString::fromStdString(host_path)});
}

void SetStartProgramHook(StartProgramHook hook) {
    start_program_hook = std::move(hook);
}

void SetFindProgramHook(FindProgramHook hook) {
    find_program_hook = std::move(hook);
}

}  // namespace plat
