#pragma once
// The MP3 tag editor's window: a panel placed inside the main window over the browser,
// which the operator can drag by its background and resize by its corner. What it shows
// and does is TagEditorModel's; this class only draws it and hands clicks over.
#include "windows/tag_editor_model.h"

#include <QFrame>
#include <QPoint>

#include <array>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class Tform_tag : public QFrame {
    Q_OBJECT
public:
    // `tags` is the main window's (its SoExt is shared with the players' VBR test); without
    // one the window keeps its own.
    Tform_tag(TagServices *tags, IOperatorDialogs &dialogs, QWidget *parent = nullptr);
    ~Tform_tag() override;

    TagEditorModel &model() { return model_; }

    // Where the window goes when it opens, in the coordinates of `host`.
    void setHost(QWidget *host, std::function<QPoint()> place);

    // The file list's "Mp3 Tag": for an MP3, fills the boxes and shows the window inside
    // its host; anything else opens nothing.
    void Mp3Tag1_listboxClick(const QString &folder, const QString &name);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void showModel();

    std::unique_ptr<TagServices> ownTags_;
    TagEditorModel model_;
    std::array<QLineEdit *, 8> edits_{};
    QLabel *duration_ = nullptr;
    QLabel *kbps_ = nullptr;
    QLabel *kHz_ = nullptr;
    QPushButton *save_ = nullptr;
    QWidget *host_ = nullptr;
    std::function<QPoint()> place_;
    QPoint dragFrom_;
};

} // namespace qv
