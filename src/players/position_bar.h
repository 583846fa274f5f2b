#pragma once
// The position bar of a player: a progress bar that reports clicks and hovering.
#include <QProgressBar>

namespace qv {

class PositionBar : public QProgressBar {
    Q_OBJECT
public:
    explicit PositionBar(QWidget *parent = nullptr);

signals:
    void pressedAt(int x, int width);
    void hoveredAt(int x, int width);
    void entered();
    void left();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
};

} // namespace qv
