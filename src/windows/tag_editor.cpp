/*
 * Draws the tag editor panel and hands every edit and button click to TagEditorModel. The model's
 * changed callback redraws the panel through showModel. The boxes are built from the model's box
 * table and kept in edits_ by their TagBox number, so the table and edits_ must cover the same
 * boxes. Mp3Tag1_listboxClick moves the panel into the host given to setHost and places it there.
 * While it is a child widget, the mouse handlers drag it around inside its parent. The bit-rate
 * and sample-rate facts turn red when the model calls them low.
 */
#include "windows/tag_editor.h"

#include "audio/tags/tag_services.h"
#include "i18n/named_text.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSizeGrip>
#include <QVBoxLayout>

namespace qv {

namespace {

// The panel's dark background, and the text colours for a low fact and for a fine one.
const QColor kPanel(0x20, 0x20, 0x20);
const QColor kLow(Qt::red);
const QColor kFine(Qt::white);

// A button whose caption does not say enough is named by its tip, so that a language file
// renames it with the tip.
QPushButton *button(const char *name, const QString &text, const QString &accessible, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // The tip appears only when it says more than the caption. The spoken name is the accessible
    // text in either case.
    if (accessible != text)
        b->setToolTip(accessible);
    b->setAccessibleName(accessible);
    return b;
}

QLabel *fact(const char *name, const QString &accessible, QWidget *parent)
{
    // A fact starts empty until showModel writes a number into it. Its name serves as both tip and
    // spoken name, because the number alone does not say what it measures.
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setToolTip(accessible);
    l->setAccessibleName(accessible);
    l->setAlignment(Qt::AlignCenter);
    l->setFrameShape(QFrame::StyledPanel);
    return l;
}

void colour(QLabel *label, bool low)
{
    // A style sheet, not the palette: the window's style sheet would otherwise decide the
    // colour of a label shown inside the main window.
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, low ? kLow : kFine);
    label->setPalette(p);
    const QString style = QStringLiteral("color: %1;").arg((low ? kLow : kFine).name());
    // showModel calls this on every change. The sheet is replaced only when the colour differs,
    // because setting a style sheet restyles the label each time.
    if (label->styleSheet() != style)
        label->setStyleSheet(style);
}

} // namespace

// ownTags_ is declared before model_, so it exists when model_ is built from *ownTags_. When tags
// is given, ownTags_ stays empty and the model uses the caller's services.
Tform_tag::Tform_tag(TagServices *tags, IOperatorDialogs &dialogs, QWidget *parent)
    : QFrame(parent),
      ownTags_(tags ? nullptr : std::make_unique<TagServices>()),
      model_(tags ? *tags : *ownTags_, dialogs)
{
    setObjectName(QStringLiteral("form_tag"));
    setWindowTitle(QStringLiteral("Tag Edition"));
    setAccessibleName(QStringLiteral("Tag Edition"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kPanel);
    pal.setColor(QPalette::WindowText, kFine);
    setPalette(pal);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Painel_Aux_TAG"));
    outer->addWidget(panel);

    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(8, 6, 8, 4);
    column->setSpacing(4);
    auto *caption = new QLabel(QStringLiteral("Tag Edition"), panel);
    caption->setObjectName(QStringLiteral("lbl_tagcaption"));
    caption->setAccessibleName(QStringLiteral("Tag Edition"));
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    column->addWidget(caption);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    column->addLayout(grid);
    int row = 0;
    for (const TagBoxSpec &spec : tagBoxes()) {
        auto *edit = new QLineEdit(panel);
        edit->setObjectName(QString::fromLatin1(spec.objectName));
        edit->setMaxLength(spec.limit);
        const QString label = QString::fromLatin1(spec.label);
        // The spoken name is the label without its last character, the colon, so "Title:" is read
        // as "Title". The file-name spec has no label, so its box is named "File name" and shows
        // that as its tip.
        edit->setAccessibleName(label.isEmpty() ? QStringLiteral("File name") : label.chopped(1));
        if (label.isEmpty())
            edit->setToolTip(edit->accessibleName());
        edits_[static_cast<size_t>(spec.box)] = edit;
        const TagBox box = spec.box;
        // textEdited fires only for typing, not for setText. showModel's writes therefore do not
        // echo back into the model, and typing does not redraw.
        connect(edit, &QLineEdit::textEdited, this, [this, box](const QString &t) { model_.setText(box, t); });
        // Every other box gets a label and a grid row of its own. The row counter moves only for
        // those boxes, so it ends at seven for the eight boxes of the table.
        if (spec.box == TagBox::Filename)
            continue; // stands on its own row with its button
        auto *l = new QLabel(label, panel);
        l->setBuddy(edit);
        grid->addWidget(l, row, 0, Qt::AlignRight);
        grid->addWidget(edit, row, 1);
        ++row;
    }
    // Small numbers need no wide boxes.
    edits_[size_t(TagBox::Track)]->setMaximumWidth(40);
    edits_[size_t(TagBox::Year)]->setMaximumWidth(60);

    // Its designed tip is the file-name pattern it reads; the language file says it in words.
    auto *rebuildTag = button("bt_RebuildTag", QStringLiteral("Artist - Title"), QStringLiteral("ARTISTA - TITULO.MP3"), panel);
    // Spans rows 0 and 1 in column 2, beside the first two boxes of the table, Title and Artist.
    grid->addWidget(rebuildTag, 0, 2, 2, 1);

    auto *facts = new QHBoxLayout;
    duration_ = fact("lbl_tagduration", QStringLiteral("Duration"), panel);
    kbps_ = fact("lbl_tagkbps", QStringLiteral("Bit rate"), panel);
    kHz_ = fact("lbl_tagkHz", QStringLiteral("Sample rate"), panel);
    for (QLabel *l : {duration_, kbps_, kHz_})
        facts->addWidget(l);
    column->addLayout(facts);

    auto *nameRow = new QHBoxLayout;
    // The file-name box takes the width the rebuild button leaves on its row.
    nameRow->addWidget(edits_[size_t(TagBox::Filename)], 1);
    auto *rebuildName = button("bt_RebuildFileName", QStringLiteral("Artist - Title"),
                               QStringLiteral("File name from artist and title"), panel);
    nameRow->addWidget(rebuildName);
    column->addLayout(nameRow);

    auto *buttons = new QHBoxLayout;
    save_ = button("bt_saveTag", QStringLiteral("Save Tag"), QStringLiteral("Save Tag"), panel);
    auto *rename = button("bt_rename", QStringLiteral("Rename"), QStringLiteral("Rename"), panel);
    auto *cancel = button("bt_cancel", QStringLiteral("Cancel"), QStringLiteral("Cancel"), panel);
    buttons->addWidget(save_);
    buttons->addWidget(rename);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    auto *grip = new QSizeGrip(panel);
    grip->setObjectName(QStringLiteral("tag_size_grip"));
    grip->setToolTip(QStringLiteral("Resize"));
    grip->setAccessibleName(grip->toolTip());
    buttons->addWidget(grip, 0, Qt::AlignBottom | Qt::AlignRight);
    column->addLayout(buttons);

    connect(save_, &QPushButton::clicked, this, [this] { model_.bt_saveTagClick(); });
    connect(rename, &QPushButton::clicked, this, [this] { model_.bt_renameClick(); });
    connect(rebuildTag, &QPushButton::clicked, this, [this] { model_.bt_RebuildTagClick(); });
    connect(rebuildName, &QPushButton::clicked, this, [this] { model_.bt_RebuildFileNameClick(); });
    connect(cancel, &QPushButton::clicked, this, [this] { model_.bt_cancelClick(); });
    // Set only after every widget exists, since showModel touches all of them.
    model_.changed = [this] { showModel(); };
    // The messages the editor gives, under names a language file reaches.
    auto *badTrack = new NamedText("tx_bad_track", model_.badTrackText, this);
    connect(badTrack, &NamedText::textChanged, this, [this](const QString &t) { model_.badTrackText = t; });
    auto *renameFailed = new NamedText("tx_rename_failed", model_.renameFailedText, this);
    connect(renameFailed, &NamedText::textChanged, this, [this](const QString &t) { model_.renameFailedText = t; });
    showModel();
    // The first showModel draws the empty model, and the panel is then at least 420 pixels wide.
    resize(sizeHint().expandedTo(QSize(420, 0)));
}

Tform_tag::~Tform_tag() = default;

void Tform_tag::setHost(QWidget *host, std::function<QPoint()> place)
{
    host_ = host;
    // place_ is asked for a position each time the editor opens, not once here.
    place_ = std::move(place);
    // The window lives for the whole run and has its own owner: a host that goes first
    // must not take it along.
    connect(host, &QObject::destroyed, this, [this] {
        // With host_ cleared, a later opening neither reparents nor places the panel.
        host_ = nullptr;
        hide();
        setParent(nullptr);
    });
}

void Tform_tag::Mp3Tag1_listboxClick(const QString &folder, const QString &name)
{
    // The model decides whether anything opens. For a file that is not an MP3 it has already
    // hidden an open editor.
    if (!model_.Mp3Tag1_listboxClick(folder, name))
        return;
    if (host_ && parentWidget() != host_)
        setParent(host_, Qt::Widget);
    if (host_ && place_)
        move(place_());
    show();
    // Raised above its siblings in the host so that nothing covers it, and the Title box takes the
    // focus.
    raise();
    edits_[size_t(TagBox::Title)]->setFocus();
}

void Tform_tag::showModel()
{
    for (const TagBoxSpec &spec : tagBoxes()) {
        QLineEdit *e = edits_[static_cast<size_t>(spec.box)];
        // Only boxes whose text differs are rewritten. Setting the same text again would reset the
        // box's cursor and undo.
        if (e->text() != model_.text(spec.box))
            e->setText(model_.text(spec.box));
    }
    duration_->setText(model_.durationText());
    kbps_->setText(model_.kbpsText());
    kHz_->setText(model_.kHzText());
    // Duration is always drawn in the fine colour; only bit rate and sample rate can turn red.
    colour(duration_, false);
    colour(kbps_, model_.kbpsLow());
    colour(kHz_, model_.kHzLow());
    save_->setEnabled(model_.saveEnabled());
    // Only hides. Showing happens in Mp3Tag1_listboxClick, after the model has opened a file.
    if (!model_.visible())
        hide();
}

void Tform_tag::mousePressEvent(QMouseEvent *event)
{
    // The press point is kept, in the panel's own coordinates, only while the panel is embedded,
    // since a window is moved by its frame.
    if (event->button() == Qt::LeftButton && !isWindow())
        dragFrom_ = event->position().toPoint();
    QFrame::mousePressEvent(event);
}

void Tform_tag::mouseMoveEvent(QMouseEvent *event)
{
    // Dragged by its background inside the main window, never out of it.
    if ((event->buttons() & Qt::LeftButton) && !isWindow() && parentWidget()) {
        // Keeps the pressed point under the mouse. For example, with the panel at (100,50), a
        // press at (10,10) and the mouse now at (30,15), to is (120,55). Each axis is then clamped
        // so the panel stays inside its parent; the max with 0 keeps the upper bound from falling
        // below the lower when the panel is wider or taller than the room.
        QPoint to = mapToParent(event->position().toPoint() - dragFrom_);
        const QRect room = parentWidget()->rect();
        to.setX(std::clamp(to.x(), 0, std::max(0, room.width() - width())));
        to.setY(std::clamp(to.y(), 0, std::max(0, room.height() - height())));
        move(to);
    }
    QFrame::mouseMoveEvent(event);
}

} // namespace qv
