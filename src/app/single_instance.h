#pragma once
// One running program per user and settings folder. The first start listens on a local
// socket; a later start connects, asks the first to come to the front, and ends.
#include <QObject>
#include <QString>

class QLocalServer;

namespace qv {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString &settingsFolder, QObject *parent = nullptr);

    static QString serverName(const QString &settingsFolder);

    // True when this process is the first; false when another one answered and was asked to raise itself.
    bool claim();

signals:
    void raiseRequested();

private:
    QString name_;
    QLocalServer *server_ = nullptr;
};

} // namespace qv
