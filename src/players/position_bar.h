#pragma once
// The position bar of a player: a progress bar that reports clicks and hovering and, once
// the item's waveform is known, draws it over the bar (the played part on the bar's fill).
#include <QProgressBar>
#include <memory>

namespace qv {

struct Envelope;

class PositionBar : public QProgressBar {
    Q_OBJECT
public:
    explicit PositionBar(QWidget *parent = nullptr);
    ~PositionBar() override;

    // Null: the plain bar, as before the waveform is known.
    void setWaveform(std::shared_ptr<const Envelope> envelope);
    bool hasWaveform() const { return envelope_ != nullptr; }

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
    void paintEvent(QPaintEvent *event) override;

private:
    std::shared_ptr<const Envelope> envelope_;
};

} // namespace qv
