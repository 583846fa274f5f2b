#pragma once
// A label that reports a left click and a right-button release: number panels, duration
// labels and player titles react to those. A click is a press and a release on the label,
// as on every button, so sliding off before letting go cancels it.
#include <QLabel>
#include <QMouseEvent>
#include <functional>

namespace qv {

class ClickLabel : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> onClick;
    std::function<void()> onRightRelease;

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton)
            leftPressed_ = true;
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton) {
            const bool click = leftPressed_ && rect().contains(e->position().toPoint());
            leftPressed_ = false;
            if (click && onClick)
                onClick();
        } else if (e->button() == Qt::RightButton && onRightRelease) {
            onRightRelease();
        }
    }

private:
    bool leftPressed_ = false;
};

// A clickable label whose text is cut with "…" to the width it is given, so a long text
// never widens its panel. The whole text stays in the tooltip.
class ElidedClickLabel : public ClickLabel {
public:
    using ClickLabel::ClickLabel;
    void setFullText(const QString &text)
    {
        if (text == full_)
            return;
        full_ = text;
        setToolTip(text.trimmed().isEmpty() ? QString() : text);
        updateElided();
    }
    QString fullText() const { return full_; }
    QSize minimumSizeHint() const override { return {0, ClickLabel::minimumSizeHint().height()}; }
    QSize sizeHint() const override { return {0, ClickLabel::sizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent *e) override
    {
        ClickLabel::resizeEvent(e);
        updateElided();
    }
    void changeEvent(QEvent *e) override
    {
        ClickLabel::changeEvent(e);
        if (e->type() == QEvent::FontChange)
            updateElided();
    }

private:
    void updateElided()
    {
        const int room = contentsRect().width() - 2 * margin() - 2 * indent();
        setText(fontMetrics().elidedText(full_, Qt::ElideRight, std::max(0, room)));
    }
    QString full_;
};

} // namespace qv
