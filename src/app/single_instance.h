// One running window per user: the first start listens on a Unix socket named after the window
// caption; a later start connects to it, asks the first window to come to the front and ends.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

namespace tkmv {

// The caption of the main window; also the key of the single-instance rule.
inline constexpr const char kMainCaption[] = "TKMV745x Gaming Mouse v1.0";

class SingleInstance : public QObject {
    Q_OBJECT
  public:
    // `key` names the instance; the socket name adds the user's id, so every user has their own.
    explicit SingleInstance(QString key = QString::fromLatin1(kMainCaption),
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    // The local socket name used for `key` by the current user.
    static QString ServerName(const QString& key);

    // Looks for a running first instance of this user's; when one answers, asks it to restore
    // and raise its window and returns true (the caller then ends). A listener of another user
    // is never taken for one. Otherwise starts listening (replacing a stale socket left by a
    // crashed instance) and returns false.
    bool ActivateRunningInstance(int timeoutMs = 1000);

    bool Listening() const;
    // The socket's path: in $XDG_RUNTIME_DIR when that is a private folder of the user, else in
    // the user's private folder "tkmv745x-<uid>" in the temporary folder; empty when another
    // user holds that name (the window then runs without looking for a first one).
    QByteArray SocketPath() const;

  signals:
    // A later start asked this instance to show its window.
    void activationRequested();

  private:
    void OnNewConnection();
    static QString Folder();

    QString name_;
    int server_ = -1;                 // listening socket, -1 when not listening
    QHash<int, QByteArray> clients_;  // connected later starts and what they sent so far
};

}  // namespace tkmv
