#pragma once
// The access token that guards remote control off the loopback address: compared without
// revealing by its timing how much of a guess was right, and refusals said once a minute per
// sender (never with the token), so a scan cannot flood the operator's log.
#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QString>

#include <functional>

namespace qv {

bool sameSecret(const QByteArray &given, const QByteArray &token);

class RefusalLog {
public:
    std::function<void(const QString &)> report;
    void refused(const QString &sender, const QString &text);

private:
    QHash<QString, QElapsedTimer> last_;
};

} // namespace qv
