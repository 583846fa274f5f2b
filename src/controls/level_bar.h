#pragma once
// A level meter 0..100 in three bands: green up to lime, olive to yellow, maroon to red.
// Unlit segments show the band's dark colour, lit ones its bright colour. Screen readers
// see a read-only level 0..100.
#include <QWidget>

namespace qv {

class LevelBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int position READ position WRITE setPosition)
public:
    explicit LevelBar(Qt::Orientation orientation = Qt::Vertical, QWidget *parent = nullptr);

    int position() const { return position_; }
    void setPosition(int position);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Qt::Orientation orientation_;
    int position_ = 0;
};

} // namespace qv
