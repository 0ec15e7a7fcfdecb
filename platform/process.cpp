// Outside programs through QProcess.
#include "platform/process.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

#include "platform/busycursor.h"
#include "platform/log.h"

namespace plat {
namespace {

StartProgramHook start_program_hook;
FindProgramHook find_program_hook;

constexpr const char* MAIL_HAND_OFF = "xdg-email";

// A program handed a file shows the wait pointer until it ends or has had this long to open its window (a
// word processor stays open for as long as the user works in it).
constexpr int HAND_OFF_WAIT_MS = 5000;
int hand_offs_waiting = 0;

// One wait of a hand-off: the pointer waits while any hand-off does, and each ends its wait once.
class CHandOffWait {
public:
    CHandOffWait() {
        if (hand_offs_waiting++ == 0) SetBusyCursor(BUSY_CURSOR_WAIT);
    }
    void End() {
        if (m_bEnded) return;
        m_bEnded = true;
        if (--hand_offs_waiting == 0) SetBusyCursor(BUSY_CURSOR_ARROW);
    }

private:
    bool m_bEnded = false;
};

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

// On a hook, its answer is the outcome at once; else the child is watched until it ends.
void StartArgumentsWatched(const QStringList& arguments, std::function<void()> on_failure) {
    if (arguments.isEmpty() || start_program_hook) {
        if (!StartArguments(arguments)) on_failure();
        return;
    }
    // Not parented and deleted only once finished: a viewer still open when this program ends keeps
    // running.
    auto* process = new QProcess;
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    // The wait ends before the user is told of a failure: the box is answered under the arrow.
    const auto wait = std::make_shared<CHandOffWait>();
    QTimer::singleShot(HAND_OFF_WAIT_MS, process, [wait] { wait->End(); });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, on_failure, wait](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart) return;
                         ZLOG_WARN(ELogChannel::PLATFORM, "cannot start %s",
                                   process->program().toStdString().c_str());
                         wait->End();
                         on_failure();
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::finished, process,
                     [process, on_failure, wait](int exit_code, QProcess::ExitStatus status) {
                         wait->End();
                         if (exit_code != 0 || status != QProcess::NormalExit) {
                             ZLOG_WARN(ELogChannel::PLATFORM, "%s failed (%d)",
                                       process->program().toStdString().c_str(), exit_code);
                             on_failure();
                         }
                         process->deleteLater();
                     });
    process->start(arguments.front(), arguments.mid(1));
}

}  // namespace

void StartProgramWatched(const std::string& command_line, std::function<void()> on_failure) {
    StartArgumentsWatched(QProcess::splitCommand(QString::fromStdString(command_line)),
                          std::move(on_failure));
}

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

bool OpenMailWithAttachment(const std::string& host_path, std::function<void()> on_failure) {
    const std::string program = FindProgramOnPath(MAIL_HAND_OFF);
    if (program.empty()) return false;
    StartArgumentsWatched({QString::fromStdString(program), "--attach", QString::fromStdString(host_path)},
                          std::move(on_failure));
    return true;
}

void SetStartProgramHook(StartProgramHook hook) {
    start_program_hook = std::move(hook);
}

void SetFindProgramHook(FindProgramHook hook) {
    find_program_hook = std::move(hook);
}

}  // namespace plat
