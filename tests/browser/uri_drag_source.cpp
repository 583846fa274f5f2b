// A small window that drags the files named on its command line as "text/uri-list", the way
// a desktop file manager does; used to try drops from outside the program by hand or with
// xdotool. Not a test of its own.
#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

namespace {

class Source : public QLabel {
public:
    explicit Source(QList<QUrl> urls) : urls_(std::move(urls))
    {
        setText(QStringLiteral("drag %1 file(s) from here").arg(urls_.size()));
        setAccessibleName(text());
        setMinimumSize(260, 80);
        setAlignment(Qt::AlignCenter);
    }

protected:
    void mousePressEvent(QMouseEvent *) override { pressed_ = true; }
    void mouseMoveEvent(QMouseEvent *) override
    {
        if (!pressed_)
            return;
        pressed_ = false;
        auto *mime = new QMimeData;
        mime->setUrls(urls_);
        auto *drag = new QDrag(this);
        drag->setMimeData(mime);
        drag->exec(Qt::CopyAction);
    }

private:
    QList<QUrl> urls_;
    bool pressed_ = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QList<QUrl> urls;
    for (int i = 1; i < argc; ++i)
        urls << QUrl::fromLocalFile(QString::fromLocal8Bit(argv[i]));
    Source s(urls);
    s.setWindowTitle(QStringLiteral("uri drag source"));
    s.move(0, 0);
    s.show();
    return app.exec();
}
