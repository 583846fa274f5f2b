#pragma once
// The sequencing switches of the main window: MIX1+2, FADE, AUTO, Play2=Stop1, the
// microphone button and the infinity sign of a sequence that runs round the page.
#include "players/sequencer.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QToolButton;

namespace qv {

class SwitchesView : public QWidget {
    Q_OBJECT
public:
    SwitchesView(Sequencer &seq, const AppSettings &cfg, const PlayerShared &shared, QWidget *parent = nullptr);
    void refresh();

    // The stop-all button's hint and description name its key.
    void showStopAllKey();

signals:
    void stopAllClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Sequencer &seq_;
    const AppSettings &cfg_;
    const PlayerShared &shared_;
    QCheckBox *mix_ = nullptr, *fade_ = nullptr, *auto_ = nullptr, *stopAndPlay_ = nullptr;
    QToolButton *mic_ = nullptr;
    QToolButton *stopAll_ = nullptr;
    QLabel *infinity_ = nullptr;
    bool refreshing_ = false;
    QString keySuffix_; // " (Esc)" as last added to the hint
};

} // namespace qv
