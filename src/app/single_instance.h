#pragma once
// One running program per user and settings folder. The first start listens on a local
// socket; a later start connects, asks the first to come to the front (and to load the
// page script it was given), and ends.
#include <QByteArray>
#include <QObject>
#include <QString>

class QLocalServer;

namespace qv {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString &settingsFolder, QObject *parent = nullptr);

    static QString serverName(const QString &settingsFolder);

    // True when this process is the first; false when another one answered and was asked
    // to raise itself and, with `scriptFile` (an absolute path), to load that page script.
    bool claim(const QString &scriptFile = QString());

    // What a later start sends: one request a line, a path percent-encoded so that no
    // byte of it can end or split the line.
    static QByteArray request(const QString &scriptFile);

signals:
    void raiseRequested();
    void openRequested(const QString &scriptFile);

private:
    // Acts on the whole lines at the front of `pending` and leaves a cut one there.
    void takeLines(QByteArray &pending);

    QString name_;
    QLocalServer *server_ = nullptr;
};

} // namespace qv
