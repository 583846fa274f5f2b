#pragma once
// Qt's own dialogs and menus (message boxes, file and colour dialogs, the edit menu of a
// text field) come with English texts of their own. An application-wide filter gives each
// one the message catalogue's texts as it opens, so the language file reaches them too.
#include <QObject>
#include <QPointer>

class QColorDialog;
class QFileDialog;
class QMenu;
class QMessageBox;

namespace qv {

class Tfm_msg;

class StandardTexts : public QObject {
    Q_OBJECT
public:
    // Watches every window the application opens from now on; ends with `catalogue`.
    explicit StandardTexts(Tfm_msg &catalogue);
    ~StandardTexts() override;

    // What the filter does to one window as it opens; texts the catalogue lacks stay.
    static void dress(QMessageBox &box, const Tfm_msg &catalogue);
    static void dress(QFileDialog &dialog, const Tfm_msg &catalogue);
    static void dress(QColorDialog &dialog, const Tfm_msg &catalogue);
    static void dress(QMenu &menu, const Tfm_msg &catalogue);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<Tfm_msg> catalogue_;
};

} // namespace qv
