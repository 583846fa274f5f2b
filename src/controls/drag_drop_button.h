#pragma once
// A button of the wall or the jingle pad: dragged with the right button onto another button
// (carrying its number under `mimeType`), and it takes whatever is dropped on it. A button
// dropped on itself is no drop.
#include <QContextMenuEvent>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>

#include <functional>

namespace qv {

template <class Base>
class DragDropButton : public Base {
public:
    using Base::Base;

    int number = 0;
    const char *mimeType = nullptr;
    std::function<void(const QMimeData &)> onDrop;

protected:
    void startDrag()
    {
        auto *mime = new QMimeData;
        mime->setData(QString::fromLatin1(mimeType), QByteArray::number(number));
        auto *drag = new QDrag(this);
        drag->setMimeData(mime);
        drag->exec(Qt::MoveAction | Qt::CopyAction);
    }
    // The right button drags at once; a left press is always a click, however the hand
    // moves while it is down (a hurried click on a desk or a touch screen).
    void mousePressEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::RightButton) {
            e->accept();
            startDrag();
            return;
        }
        Base::mousePressEvent(e);
    }
    // The right button belongs to the drag, not to a menu of the panel around the button.
    void contextMenuEvent(QContextMenuEvent *e) override { e->accept(); }
    void dragEnterEvent(QDragEnterEvent *e) override { e->acceptProposedAction(); }
    void dragMoveEvent(QDragMoveEvent *e) override { e->acceptProposedAction(); }
    void dropEvent(QDropEvent *e) override
    {
        e->acceptProposedAction();
        if (e->source() == this)
            return;
        if (onDrop && e->mimeData())
            onDrop(*e->mimeData());
    }
};

} // namespace qv
