#pragma once
// One running program per user and settings folder. The first start listens on a local
// socket; a later start connects, asks the first to come to the front (and to load the
// page script it was given), and ends.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;
class QLocalSocket;

namespace qv {

class IOperatorDialogs;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString &settingsFolder, QObject *parent = nullptr);

    static QString serverName(const QString &settingsFolder);

    // True when this process is the first; false when another one answered and was asked
    // to raise itself and, with `scriptFile` (an absolute path), to load that page script,
    // or when it did not answer and the operator chose to quit.
    bool claim(const QString &scriptFile = QString());

    // Asked when a running instance takes the request but does not confirm it within
    // `answerTimeoutMs` (it is frozen or very busy): true waits that long again, false quits.
    // Left empty, the start quits at the first silence.
    std::function<bool()> keepWaiting;
    int answerTimeoutMs = 3000;
    // Puts that question to the operator, with Wait and Quit.
    void askThrough(IOperatorDialogs &dialogs);

    // What the running instance sends back once it has acted on a request (or heard a ping,
    // which a later start sends before its request).
    static constexpr QByteArrayView kAnswer = "ok\n";

    // What a later start sends: one request a line, a path percent-encoded so that no
    // byte of it can end or split the line.
    static QByteArray request(const QString &scriptFile);

signals:
    void raiseRequested();
    void openRequested(const QString &scriptFile);

private:
    // Acts on the whole lines at the front of `pending` and leaves a cut one there;
    // true when a request was acted on or a ping heard.
    bool takeLines(QByteArray &pending);
    bool waitForAnswer(QLocalSocket &probe) const;
    // Sends `lines` and waits for the answer, asking keepWaiting at each silence.
    enum class Heard { Answered, HungUp, GaveUp };
    Heard hear(QLocalSocket &probe, const QByteArray &lines) const;

    QString name_;
    QLocalServer *server_ = nullptr;
};

} // namespace qv
