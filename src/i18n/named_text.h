#pragma once
// A text that belongs to no control (a column header, a message a window shows, the unit
// of a field), held under a name inside its window so that a language file replaces it
// like a caption: "Window.name.Caption=text".
#include <QObject>
#include <QString>

namespace qv {

class NamedText : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
public:
    NamedText(const char *name, const QString &text, QObject *parent) : QObject(parent), text_(text)
    {
        setObjectName(QString::fromLatin1(name));
    }

    QString text() const { return text_; }
    void setText(const QString &text)
    {
        if (text == text_)
            return;
        text_ = text;
        emit textChanged(text_);
    }

signals:
    void textChanged(const QString &text);

private:
    QString text_;
};

} // namespace qv
