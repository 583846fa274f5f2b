/*
 * Keeps at most one non-modal message box on screen and a first-in, first-out list of notices
 * waiting behind it. post either updates the box or the queued notice that shares its topic, drops
 * a text already showing or waiting, or appends the notice and shows it at once when no box is up.
 * The box's finished signal clears box_ and boxTopic_ and calls showNext, which turns the front
 * notice into a new box. clear empties the list and closes the box without restarting that chain.
 */
#include "notice_queue.h"

#include <QApplication>

namespace qv {

NoticeQueue::NoticeQueue(QObject *parent) : QObject(parent) {}

NoticeQueue::~NoticeQueue()
{
    clear();
}

void NoticeQueue::post(QMessageBox::Icon icon, const QString &caption, const QString &text, const QString &topic)
{
    if (!topic.isEmpty()) {
        if (box_ && boxTopic_ == topic) {
            box_->setIcon(icon);
            box_->setText(text);
            box_->setAccessibleDescription(text);
            // A waiting notice of the same topic is older than the text now shown, so it is
            // dropped rather than shown after it.
            std::erase_if(queue_, [&](const Notice &n) { return n.topic == topic; });
            return;
        }
        for (Notice &n : queue_)
            if (n.topic == topic) {
                n = {icon, caption, text, topic};
                return;
            }
    }
    // The duplicate check compares text only: a topicless post whose text equals the box on screen
    // is dropped whatever its icon or caption.
    if (box_ && box_->text() == text)
        return;
    for (const Notice &n : queue_)
        if (n.text == text)
            return;
    queue_.push_back({icon, caption, text, topic});
    if (!box_)
        showNext();
}

void NoticeQueue::clear()
{
    queue_.clear();
    if (QMessageBox *box = box_.data()) {
        // box_ is nulled and the box disconnected before it closes, so its finished handler cannot
        // call showNext and open another box.
        box_ = nullptr;
        box->disconnect(this);
        box->close();
        box->deleteLater();
    }
}

void NoticeQueue::showNext()
{
    if (queue_.empty())
        return;
    const Notice n = queue_.front();
    queue_.pop_front();
    // Parented to the active window so it stays in front of it without taking its input.
    auto *box = new QMessageBox(n.icon, n.caption, n.text, QMessageBox::Ok, QApplication::activeWindow());
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    box->setAccessibleName(n.caption.isEmpty() ? QStringLiteral("Quelvora") : n.caption);
    box->setAccessibleDescription(n.text);
    connect(box, &QMessageBox::finished, this, [this] {
        box_ = nullptr;
        boxTopic_.clear();
        showNext();
    });
    box_ = box;
    boxTopic_ = n.topic;
    box->show();
    box->raise();
}

} // namespace qv
