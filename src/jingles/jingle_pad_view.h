#pragma once
// The pad under the wall: a pager with the jingle page (" J": New / Open / Save as and 18
// jingle buttons, three rows of six) and a free text page (" T"), and beside it the jingle's
// progress and volume bars (the "Limpa" button on the text page).
#include "jingles/jingle_player.h"

#include <QWidget>
#include <array>

class QMimeData;
class QAction;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace qv {

class VolumeBar;

class JinglePadView : public QWidget {
    Q_OBJECT
public:
    JinglePadView(JingleSet &set, JinglePlayer &player, QWidget *parent = nullptr);

    QPushButton *jingleButton(int n) const { return buttons_[n]; }
    QStackedWidget *pager() const { return pager_; }
    VolumeBar *volumeBar() const { return volume_; }
    void refresh();

    // The jingle buttons' font size (points); the window's layout and the pad's
    // Font + / Font - set it.
    void setButtonFontSize(int points);
    int buttonFontSize() const;

signals:
    void droppedOnJingle(int n, const QMimeData &mime);

private:
    QWidget *makeJinglePage();
    QWidget *makeTextPage();
    void C_AdvOfficePager1Change(int index);
    void showFontMenu(const QPoint &globalPos);

    JingleSet &set_;
    JinglePlayer &player_;
    QStackedWidget *pager_ = nullptr;
    std::array<QToolButton *, 2> tabs_{};
    std::array<QPushButton *, kJingles + 1> buttons_{};
    std::array<QString, kJingles + 1> styles_;
    QPlainTextEdit *memo_ = nullptr;
    QPushButton *clear_ = nullptr;
    QAction *fontUp_ = nullptr, *fontDown_ = nullptr;
    QProgressBar *progress_ = nullptr;
    VolumeBar *volume_ = nullptr;
    int fontSize_ = 0;
};

} // namespace qv
