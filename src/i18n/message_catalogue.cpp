#include "message_catalogue.h"

#include <QLabel>
#include <QVBoxLayout>

namespace qv {

Tfm_msg::Tfm_msg(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fm_msg"));
    setWindowTitle(QStringLiteral("Quelvora - messages"));
    auto *layout = new QVBoxLayout(this);
    const std::pair<const char *, QString> labels[] = {
        {"msg07", QStringLiteral("Este cartucho está tocando. Aguarde-o parar.")},
        {"msg08", QStringLiteral("Origem inválida")},
        {"msg101", QStringLiteral("O cartucho nº  ")},
        {"msg102", QStringLiteral(" ainda está tocando. Aguarde-o parar.")},
        {"msg11", QStringLiteral("Deseja apagar o(s) arquivo(s) selecionado(s)?")},
        {"msg12", QStringLiteral("Deseja sair?")},
        // The exit question when pages changed since they were opened or saved.
        {"msgExitChanged", QStringLiteral("Estas páginas mudaram desde que foram abertas ou salvas:")},
        {"msgExitSaveFirst", QStringLiteral("Salvar antes de sair?")},
        {"msgExitSave", QStringLiteral("Salvar")},
        {"msgExitDiscard", QStringLiteral("Descartar")},
        {"msgExitCancel", QStringLiteral("Cancelar")},
    };
    for (const auto &[name, text] : labels) {
        auto *label = new QLabel(text, this);
        label->setObjectName(QString::fromLatin1(name));
        layout->addWidget(label);
    }
}

QString Tfm_msg::text(const QString &labelName) const
{
    const auto *label = findChild<QLabel *>(labelName, Qt::FindDirectChildrenOnly);
    return label ? label->text() : QString();
}

QString Tfm_msg::cartStillPlaying(int cartNumber) const
{
    return text(QStringLiteral("msg101")) + QString::number(cartNumber) + text(QStringLiteral("msg102"));
}

} // namespace qv
