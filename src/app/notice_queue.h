#pragma once
// Failure messages while the show runs: a box on top that nobody has to answer before the
// next cart can be fired, and that never holds up the code that reported the failure.
// One box at a time; the next waits until the operator closes the one showing.
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <deque>

namespace qv {

class NoticeQueue : public QObject {
    Q_OBJECT
public:
    explicit NoticeQueue(QObject *parent = nullptr);
    ~NoticeQueue() override;

    // Returns at once. A text already showing or waiting is not queued a second time, so a
    // failure that repeats every few seconds (a log folder gone) does not pile up boxes.
    // With a topic, the box of that topic (showing or waiting) is replaced instead: the
    // operator sees the latest state of it, never a pile of its history.
    void post(QMessageBox::Icon icon, const QString &caption, const QString &text, const QString &topic = {});

    // Closes the box on screen and forgets the waiting ones (end of the run).
    void clear();

    QMessageBox *current() const { return box_.data(); }
    std::size_t waiting() const { return queue_.size(); }

private:
    struct Notice {
        QMessageBox::Icon icon;
        QString caption;
        QString text;
        QString topic;
    };
    void showNext();

    std::deque<Notice> queue_;
    QPointer<QMessageBox> box_;
    QString boxTopic_;
};

} // namespace qv
