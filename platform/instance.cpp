#include "platform/instance.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include <vector>

#include "platform/log.h"
#include "platform/window.h"

namespace plat {
namespace {

constexpr int CONNECT_TIMEOUT_MS = 2000;
const QByteArray RAISE_REQUEST = "raise\n";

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

}  // namespace

struct CSingleInstance::SState {
    explicit SState(const QString& folder) : folder(folder), lock(folder + "/zeph.lock") {}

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

CSingleInstance::CSingleInstance(const std::string& folder)
    : m_state(std::make_unique<SState>(QString::fromStdString(folder))) {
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

EInstanceClaim CSingleInstance::Claim() {
    if (m_state->lock.isLocked()) return EInstanceClaim::FIRST;
    if (TryLockAsExecutable(&m_state->lock)) {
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
