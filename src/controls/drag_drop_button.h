#pragma once
// A button of the wall or the jingle pad: it can be dragged onto another button (carrying
// its number under `mimeType`) and takes whatever is dropped on it. A drag that starts on a
// pressed button lets it go without firing; a button dropped on itself is no drop.
#include <QApplication>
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
    void mousePressEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton)
            pressPos_ = e->position().toPoint();
        Base::mousePressEvent(e);
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        if ((e->buttons() & Qt::LeftButton) && this->isDown() &&
            (e->position().toPoint() - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
            this->setDown(false);
            startDrag();
            return;
        }
        Base::mouseMoveEvent(e);
    }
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

private:
    QPoint pressPos_;
};

} // namespace qv
