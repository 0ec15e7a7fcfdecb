#include "platform/instance.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/window.h"

namespace plat {
namespace {

constexpr int CONNECT_TIMEOUT_MS = 2000;
const QByteArray RAISE_REQUEST = "raise\n";
// A lock holds a process id, a program name and a host name: anything longer is not a lock.
constexpr size_t MAX_LOCK_BYTES = 4096;

// A short socket name, unique per folder (socket paths are limited to about 100 bytes).
QString GetServerName(const QString& folder) {
    const QByteArray hash =
        QCryptographicHash::hash(QDir(folder).canonicalPath().toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(16);
    const QString name = "zeph-" + QString::fromLatin1(hash);
    const QByteArray runtime_dir = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime_dir.isEmpty() && QDir(QString::fromLocal8Bit(runtime_dir)).exists())
        return QString::fromLocal8Bit(runtime_dir) + "/" + name;
    return name;
}

bool SendRaiseRequest(const QString& server_name) {
    QLocalSocket socket;
    socket.connectToServer(server_name);
    if (!socket.waitForConnected(CONNECT_TIMEOUT_MS)) return false;
    socket.write(RAISE_REQUEST);
    const bool sent = socket.waitForBytesWritten(CONNECT_TIMEOUT_MS);
    socket.disconnectFromServer();
    return sent;
}

// The holder's process id from the first line of a lock; 0 when there is none.
long ParseHolderId(const std::string& text) {
    const std::string first_line = text.substr(0, text.find('\n'));
    if (first_line.empty() || first_line.size() > 10) return 0;
    char* end = nullptr;
    const long pid = std::strtol(first_line.c_str(), &end, 10);
    return *end == '\0' && pid > 0 ? pid : 0;
}

// Whether the kernel's lock table holds a lock on this file: the way to see a running copy's lock on a file
// that we may not open. A line of /proc/locks reads "N: FLOCK ADVISORY WRITE pid MAJ:MIN:INODE 0 EOF" (a
// waiting lock has "->" after the number); the device numbers are hex.
bool bLockedInTheLockTable(const struct stat& info) {
    std::FILE* table = std::fopen("/proc/locks", "re");
    if (!table) return false;
    char line[256];
    bool locked = false;
    while (!locked && std::fgets(line, sizeof line, table)) {
        char* saved = nullptr;
        for (char* word = strtok_r(line, " \t\n", &saved); word && !locked;
             word = strtok_r(nullptr, " \t\n", &saved)) {
            unsigned major_number = 0, minor_number = 0;
            unsigned long long inode = 0;
            int used = 0;
            if (std::sscanf(word, "%x:%x:%llu%n", &major_number, &minor_number, &inode, &used) == 3 &&
                word[used] == '\0')
                locked = major_number == major(info.st_dev) && minor_number == minor(info.st_dev) &&
                         inode == static_cast<unsigned long long>(info.st_ino);
        }
    }
    std::fclose(table);
    return locked;
}

// Whether a lock may stand for a running copy: a regular file that a running copy holds locked, or whose
// first line names a holder (QLockFile then judges whether that holder is alive). Read without blocking: a
// pipe or a device in place of the lock is never read. A lock we may not open (its permissions changed)
// stands for a running copy only while the kernel holds a lock on it.
bool bMayNameAHolder(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        struct stat info {};
        return errno == EACCES && lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
               bLockedInTheLockTable(info);
    }
    struct stat info {};
    bool may = false;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        if (flock(fd, LOCK_SH | LOCK_NB) != 0) {
            may = errno == EWOULDBLOCK;
        } else if ((info.st_mode & S_IRUSR) != 0 && size_t(info.st_size) <= MAX_LOCK_BYTES) {
            // An unreadable lock counts as unreadable also for the administrator, who could read it.
            std::string text(size_t(info.st_size), '\0');
            const ssize_t count = read(fd, text.data(), text.size());
            text.resize(count > 0 ? size_t(count) : 0);
            may = ParseHolderId(text) != 0;
        }
    }
    close(fd);
    return may;
}

// A lock that names no holder (empty after a power cut, garbage, unreadable, a folder, a pipe, a link) would
// keep every start out, or block it: it stands for no running copy and is taken away. A folder in its place
// is moved aside whole, as it may hold someone's files.
void RemoveLockWithoutHolder(const QString& lock_path) {
    const std::string path = lock_path.toStdString();
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || bMayNameAHolder(path)) return;
    ZLOG_WARN(ELogChannel::PLATFORM, "%s names no running copy; replaced", path.c_str());
    if (!S_ISDIR(info.st_mode)) {
        unlink(path.c_str());
        return;
    }
    if (rmdir(path.c_str()) == 0) return;
    const std::string aside = path + ".BAD";
    if (std::rename(path.c_str(), aside.c_str()) != 0)
        ZLOG_WARN(ELogChannel::PLATFORM, "cannot move the folder %s aside: %s", path.c_str(),
                  std::strerror(errno));
}

// The working folder of a process, "" when it cannot be read. Every copy works in its data folder.
QString GetWorkingFolderOf(long pid) {
    return QFileInfo(QString("/proc/%1/cwd").arg(pid)).canonicalFilePath();
}

// Qt names files in UTF-8: a folder whose name is not UTF-8 would be a folder that does not exist. Such a
// folder is opened and named by its descriptor (/proc/self/fd/N), which the caller keeps open while the
// name is used.
QString GetQtFolderName(const std::string& folder, int* descriptor) {
    const QString name = QString::fromStdString(folder);
    if (name.toStdString() == folder) return name;
    *descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return *descriptor >= 0 ? QString("/proc/self/fd/%1").arg(*descriptor) : name;
}

}  // namespace

struct CSingleInstance::SState {
    explicit SState(const std::string& folder_path)
        : folder(GetQtFolderName(folder_path, &folder_descriptor.fd)), lock(folder + "/zeph.lock") {}

    // The folder opened when its name is not UTF-8; closed after the lock that names it through it.
    struct SDescriptor {
        int fd = -1;
        SDescriptor() = default;
        SDescriptor(const SDescriptor&) = delete;
        SDescriptor& operator=(const SDescriptor&) = delete;
        ~SDescriptor() {
            if (fd >= 0) close(fd);
        }
    } folder_descriptor;
    QString folder;
    QLockFile lock;
    std::unique_ptr<QLocalServer> server;  // owns the client sockets
    std::vector<QLocalSocket*> clients;
    std::function<void()> raise_handler = RaiseMainWindow;

    void Listen() {
        server = std::make_unique<QLocalServer>();
        server->setSocketOptions(QLocalServer::UserAccessOption);
        const QString name = GetServerName(folder);
        // A server file left by a copy that crashed would block the name.
        QLocalServer::removeServer(name);
        if (!server->listen(name)) {
            ZLOG_WARN(ELogChannel::PLATFORM, "cannot listen for a second start: %s",
                      server->errorString().toUtf8().constData());
            return;
        }
        QObject::connect(server.get(), &QLocalServer::newConnection, [this] { AcceptRequests(); });
    }

    void AcceptRequests() {
        DropFinishedClients();
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            clients.push_back(socket);
            QObject::connect(socket, &QLocalSocket::readyRead, socket,
                             [this, socket] { ReadRequest(socket); });
            if (socket->bytesAvailable() > 0) ReadRequest(socket);
        }
    }

    // Sockets of earlier requests, deleted here rather than inside their own signals.
    void DropFinishedClients() {
        std::erase_if(clients, [](QLocalSocket* socket) {
            if (socket->state() != QLocalSocket::UnconnectedState) return false;
            delete socket;
            return true;
        });
    }

    void ReadRequest(QLocalSocket* socket) {
        while (socket->canReadLine()) {
            if (socket->readLine() == RAISE_REQUEST && raise_handler) raise_handler();
        }
    }
};

CSingleInstance::CSingleInstance(const std::string& folder) : m_state(std::make_unique<SState>(folder)) {
    // A live holder is never stale, however old its lock; a dead one always is.
    m_state->lock.setStaleLockTime(0);
}

CSingleInstance::~CSingleInstance() = default;

namespace {

// The lock file records the application name, and a later start believes the holder alive only when
// that name is the file name of the holder's executable: take the lock under that name.
bool TryLockAsExecutable(QLockFile* lock) {
    const QString application_name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    const bool locked = lock->tryLock(0);
    QCoreApplication::setApplicationName(application_name);
    return locked;
}

}  // namespace

// Whether the live holder of the lock works in another folder: a copy of the program for another data folder
// that was given the process id of a copy that crashed here.
bool CSingleInstance::bHolderWorksElsewhere() {
    qint64 pid = 0;
    QString host_name;
    QString application;
    if (!m_state->lock.getLockInfo(&pid, &host_name, &application) || pid <= 0) return false;
    const QString holder_folder = GetWorkingFolderOf(long(pid));
    return !holder_folder.isEmpty() && holder_folder != QDir(m_state->folder).canonicalPath();
}

EInstanceClaim CSingleInstance::Claim() {
    if (m_state->lock.isLocked()) return EInstanceClaim::FIRST;
    RemoveLockWithoutHolder(m_state->folder + "/zeph.lock");
    bool locked = TryLockAsExecutable(&m_state->lock);
    if (!locked && m_state->lock.error() == QLockFile::LockFailedError && bHolderWorksElsewhere()) {
        ZLOG_WARN(ELogChannel::PLATFORM, "the instance lock names a copy of another folder; replaced");
        m_state->lock.removeStaleLockFile();
        locked = TryLockAsExecutable(&m_state->lock);
    }
    if (locked) {
        m_state->Listen();
        return EInstanceClaim::FIRST;
    }
    if (m_state->lock.error() != QLockFile::LockFailedError) {
        ZLOG_WARN(ELogChannel::PLATFORM, "cannot make the instance lock in %s",
                  m_state->folder.toUtf8().constData());
        return EInstanceClaim::FAILED;
    }
    if (!SendRaiseRequest(GetServerName(m_state->folder)))
        ZLOG_WARN(ELogChannel::PLATFORM, "another copy is running but did not take the raise request");
    return EInstanceClaim::ALREADY_RUNNING;
}

void CSingleInstance::SetRaiseHandler(std::function<void()> handler) {
    m_state->raise_handler = std::move(handler);
}

}  // namespace plat
