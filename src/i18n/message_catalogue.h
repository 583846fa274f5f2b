#pragma once
// The hidden window whose labels hold the translatable messages. A language file
// retitles its labels like any other control, so messages are read from the labels
// at the moment they are shown and always come in the language last applied.
#include <QWidget>

class QLabel;

namespace qv {

class Tfm_msg : public QWidget {
    Q_OBJECT
public:
    explicit Tfm_msg(QWidget *parent = nullptr);

    // Current text of the label with that object name ("msg12", ...); empty when unknown.
    QString text(const QString &labelName) const;

    // The "both busy" / "still playing" message for a cart number: msg101 + number + msg102.
    QString cartStillPlaying(int cartNumber) const;
};

} // namespace qv
