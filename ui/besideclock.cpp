#include "besideclock.h"

#include "freeplace.h"

#include <utility>

QFileDialog *newFileDialog(QWidget *parent, const QString &title, QFileDialog::AcceptMode mode)
{
    auto *dialog = new QFileDialog(parent, title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::NonModal);
    dialog->setAcceptMode(mode);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setLabelText(QFileDialog::Accept,
                         mode == QFileDialog::AcceptOpen ? QStringLiteral("開く") : QStringLiteral("保存"));
    dialog->setLabelText(QFileDialog::Reject, QStringLiteral("キャンセル"));
    dialog->setLabelText(QFileDialog::LookIn, QStringLiteral("場所:"));
    dialog->setLabelText(QFileDialog::FileName, QStringLiteral("ファイル名:"));
    dialog->setLabelText(QFileDialog::FileType, QStringLiteral("種類:"));
    return dialog;
}

void showBesideClock(QWidget *window, const QWidget *form)
{
    if (form) {
        window->ensurePolished();
        if (!moveToFreePlace(window, form)) {
            window->resize(window->minimumSizeHint());
            moveToFreePlace(window, form);
        }
    }
    window->show();
}

bool coversClock(const QWidget *window, const QWidget *form)
{
    const QWidget *clock = form->findChild<QWidget *>(QStringLiteral("Label3"));
    return clock && window->frameGeometry().intersects(QRect(clock->mapToGlobal(QPoint(0, 0)), clock->size()));
}

void keepOffTheClock(QWidget *window, const QWidget *form, bool running, bool &putAway)
{
    if (!window || !form)
        return;
    if (running && window->isVisible() && !window->isMinimized() && coversClock(window, form)) {
        putAway = true;
        window->showMinimized();
    } else if (!running && std::exchange(putAway, false) && window->isVisible()) {
        window->showNormal();
    }
}
