#include "app/single_instance.h"

#include <unistd.h>

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>

namespace tkmv {

namespace {
constexpr char kActivate[] = "activate\n";
}

SingleInstance::SingleInstance(QString key, QObject* parent)
    : QObject(parent), name_(ServerName(key)) {}

SingleInstance::~SingleInstance() {
    if (server_) server_->close();
}

QString SingleInstance::ServerName(const QString& key) {
    // The caption holds blanks and dots; a hash keeps the socket name short and plain.
    const QByteArray hash =
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("tkmv745x-%1-%2")
        .arg(QString::number(getuid()), QString::fromLatin1(hash));
}

bool SingleInstance::ActivateRunningInstance(int timeoutMs) {
    {
        QLocalSocket socket;
        socket.connectToServer(name_);
        if (socket.waitForConnected(timeoutMs)) {
            socket.write(kActivate);
            socket.waitForBytesWritten(timeoutMs);
            socket.disconnectFromServer();
            return true;
        }
    }
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name_)) {
        // A socket file left by an instance that ended without closing it.
        QLocalServer::removeServer(name_);
        server_->listen(name_);
    }
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::OnNewConnection);
    return false;
}

bool SingleInstance::Listening() const {
    return server_ && server_->isListening();
}

void SingleInstance::OnNewConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        auto check = [this, socket] {
            if (socket->readAll().contains("activate")) emit activationRequested();
        };
        connect(socket, &QLocalSocket::readyRead, this, check);
        if (socket->bytesAvailable() > 0) check();
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }
}

}  // namespace tkmv
