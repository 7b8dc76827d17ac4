#include "besideclock.h"

#include "freeplace.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QStyle>
#include <QScreen>

#include <utility>

namespace {

void setLabels(QFileDialog *dialog)
{
    const bool open = dialog->acceptMode() == QFileDialog::AcceptOpen;
    dialog->setLabelText(QFileDialog::Accept, open ? QCoreApplication::translate("FileDialog", "開く")
                                                   : QCoreApplication::translate("FileDialog", "保存"));
    dialog->setLabelText(QFileDialog::Reject, QCoreApplication::translate("FileDialog", "キャンセル"));
    dialog->setLabelText(QFileDialog::LookIn, QCoreApplication::translate("FileDialog", "場所:"));
    dialog->setLabelText(QFileDialog::FileName, QCoreApplication::translate("FileDialog", "ファイル名:"));
    dialog->setLabelText(QFileDialog::FileType, QCoreApplication::translate("FileDialog", "種類:"));
}

// The labels follow a change of language while the dialog is open. The
// filter sees the change before the dialog does, and the dialog then puts
// up the labels set here in place of Qt's own.
class FileDialogLabels : public QObject
{
public:
    explicit FileDialogLabels(QFileDialog *dialog) : QObject(dialog) { dialog->installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::LanguageChange)
            setLabels(static_cast<QFileDialog *>(watched));
        return false;
    }
};

// The clock's digits rather than its whole label, which is far larger than
// they are on a large screen; the banners' rows as kept clear.
QList<QRect> clockDigitsAndBanners(const QWidget *form)
{
    QList<QRect> parts = formClockAndBanners(form);
    const auto *clock = form->findChild<QLabel *>(QStringLiteral("Label3"));
    if (!clock || !clock->isVisible() || clock->text().isEmpty())
        return parts;
    const QRect label(clock->mapToGlobal(QPoint(0, 0)), clock->size());
    const QFontMetrics metrics(clock->font());
    const QRect contents = clock->contentsRect();
    const QRect digits = QStyle::alignedRect(clock->layoutDirection(), QStyle::visualAlignment(clock->layoutDirection(), clock->alignment()),
                                             metrics.size(0, clock->text()).boundedTo(contents.size()), contents);
    for (QRect &r : parts) {
        if (r == label)
            r = QRect(clock->mapToGlobal(digits.topLeft()), digits.size());
    }
    return parts;
}

} // namespace

QFileDialog *newFileDialog(QWidget *parent, const QString &title, QFileDialog::AcceptMode mode)
{
    auto *dialog = new QFileDialog(parent, title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::NonModal);
    dialog->setAcceptMode(mode);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    setLabels(dialog);
    new FileDialogLabels(dialog);
    // Placed where there is little room, the dialog is made as small as it
    // can be: the kinds of file it offers ("プログラム (*.csv *.xml)",
    // "Programmes (*.csv *.xml)") must still read whole.
    if (auto *kinds = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"))) {
        kinds->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        // The combo box's smallest size ignores its contents: it is held at
        // their width each time the kinds are set (also in another language).
        const auto hold = [kinds] { kinds->setMinimumWidth(kinds->sizeHint().width()); };
        QObject::connect(kinds->model(), &QAbstractItemModel::rowsInserted, kinds, hold);
        QObject::connect(kinds->model(), &QAbstractItemModel::modelReset, kinds, hold);
        QObject::connect(kinds->model(), &QAbstractItemModel::dataChanged, kinds, hold);
    }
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

void showBesideClockUnsqueezed(QWidget *window, const QWidget *form)
{
    const QScreen *screen = form ? form->screen() : nullptr;
    if (!screen) {
        window->show();
        return;
    }
    window->ensurePolished();
    if (window->layout())
        window->layout()->activate();
    // A window not shown yet has no frame: what the desktops add, about.
    const QSize extra = window->isVisible() ? window->frameGeometry().size() - window->size() : QSize(8, 36);
    const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
    const QSize wanted = window->sizeHint().expandedTo(least);
    const QRect area = screen->availableGeometry();
    const QList<QRect> keep = formKeepClear(form);
    QRect place = freePlace(area, form->frameGeometry(), keep, wanted + extra);
    if (place.isNull())
        place = freePlace(area, form->frameGeometry(), keep, least + extra);
    const QWidget *clock = form->findChild<QWidget *>(QStringLiteral("Label3"));
    if (place.isNull() && clock) {
        const QRect clockRect(clock->mapToGlobal(QPoint(0, 0)), clock->size());
        place = leastCoveringPlace(area, clockRect, keep, wanted + extra, least + extra);
    }
    if (place.isNull())
        place = leastCoveredPlace(area, formControls(form), clockDigitsAndBanners(form), least + extra);
    if (!place.isNull()) {
        // Never below its minimum, even where the window manager's frame
        // turns out larger than guessed.
        window->resize((place.size() - extra).expandedTo(least));
        window->move(place.topLeft());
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
