#pragma once
// The "Expand form" panel: four buttons that stretch the main window to one edge of its
// screen's work area, and a close button.
#include <QRect>
#include <QWidget>
#include <functional>

class QToolButton;

namespace qv {

enum class ExpandEdge { Top, Bottom, Left, Right };

// The window's new frame rectangle: stretched to the edge, the opposite edge kept.
QRect expandedTo(const QRect &window, const QRect &workArea, ExpandEdge edge);

class TForm_ajuste : public QWidget {
    Q_OBJECT
public:
    explicit TForm_ajuste(QWidget *parent = nullptr);

    // Shows the panel centred on `target`, the window its buttons stretch.
    void showFor(QWidget *target);
    void expand(ExpandEdge edge);

    // Called when the panel closes (the window's "Expand form" button comes back).
    std::function<void()> onClosed;

    QToolButton *bt_ajusta_emcima = nullptr, *bt_ajusta_embaixo = nullptr, *bt_ajusta_aesquerda = nullptr,
                *bt_ajusta_adireita = nullptr, *bt_close = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void centreOnTarget();
    QWidget *target_ = nullptr;
};

} // namespace qv
