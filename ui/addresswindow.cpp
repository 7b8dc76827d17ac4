#include "addresswindow.h"

#include "freeplace.h"
#include "qrcode.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace {

constexpr int LargestModule = 4;
constexpr int SmallestModule = 2;

QLabel *addressLabel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

QLabel *codeLabel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignCenter);
    return l;
}

QLabel *heading(QWidget *parent, const QString &text)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

AddressWindow::AddressWindow(QWidget *form)
    : QWidget(form, Qt::Window)
    , m_form(form)
{
    setObjectName(QStringLiteral("WebAddresses"));
    setWindowTitle(QStringLiteral("ブラウザ表示のアドレス"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowFlag(Qt::WindowDoesNotAcceptFocus);

    m_viewCode = codeLabel(this, "ViewCode");
    m_remoteCode = codeLabel(this, "RemoteCode");
    m_viewText = addressLabel(this, "ViewAddress");
    m_remoteText = addressLabel(this, "RemoteAddress");
    m_othersText = addressLabel(this, "OtherAddresses");
    m_pages = new QLabel(this);
    m_pages->setObjectName(QStringLiteral("Pages"));
    // Anyone who sees the remote's code can press the buttons: on a laptop
    // whose screen the projector mirrors, the chair hides it after scanning.
    auto *hide = new QPushButton(QStringLiteral("リモート操作のコードを隠す"), this);
    hide->setObjectName(QStringLiteral("HideRemote"));
    hide->setCheckable(true);
    hide->setFocusPolicy(Qt::NoFocus);
    connect(hide, &QPushButton::toggled, this, [this](bool hidden) {
        m_remoteHeading->setText(hidden ? QStringLiteral("リモート操作（隠しています）")
                                        : QStringLiteral("リモート操作（座長だけに）"));
        m_remoteCode->setVisible(!hidden);
        m_remoteText->setVisible(!hidden);
    });

    // Each code beside its words, so the window stays low enough for the
    // strip above the clock of a maximised window.
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setVerticalSpacing(2);
    grid->setHorizontalSpacing(10);
    grid->addWidget(m_viewCode, 0, 0, 4, 1);
    grid->addWidget(heading(this, QStringLiteral("時計の表示（会場のだれでも）")), 0, 1);
    grid->addWidget(m_viewText, 1, 1);
    grid->addWidget(m_othersText, 2, 1);
    grid->addWidget(m_pages, 3, 1);
    grid->addWidget(m_remoteCode, 0, 2, 4, 1);
    m_remoteHeading = heading(this, QStringLiteral("リモート操作（座長だけに）"));
    grid->addWidget(m_remoteHeading, 0, 3);
    grid->addWidget(m_remoteText, 1, 3);
    grid->addWidget(hide, 3, 3, Qt::AlignLeft);
    grid->setRowStretch(2, 1);
    setPages(0);

    if (m_form)
        m_form->installEventFilter(this);
}

void AddressWindow::setAddresses(const QString &view, const QString &remote, const QString &others)
{
    m_view = view;
    m_remote = remote;
    m_viewText->setText(view);
    m_remoteText->setText(remote);
    m_othersText->setText(others);
    m_othersText->setVisible(!others.isEmpty());
    setModuleSize(LargestModule);
}

void AddressWindow::setPages(int count)
{
    m_pages->setText(QStringLiteral("開いているページ: %1").arg(count));
}

void AddressWindow::setModuleSize(int pixels)
{
    m_viewCode->setPixmap(QPixmap::fromImage(qrCodeImage(m_view, pixels)));
    m_remoteCode->setPixmap(QPixmap::fromImage(qrCodeImage(m_remote, pixels)));
    adjustSize();
}

void AddressWindow::showBeside()
{
    if (!m_form)
        return;
    for (int module = LargestModule; module >= SmallestModule; --module) {
        setModuleSize(module);
        if (moveToFreePlace(this, m_form)) {
            m_placedAt = pos();
            m_placed = true;
            if (isMinimized())
                showNormal();
            else
                show();
            return;
        }
    }
    m_placed = false;
    showMinimized();
}

// Follows the main window while it is laid out (a window maximised after it
// was shown) until the user moves this one somewhere of their own.
bool AddressWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_form && isVisible() && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        if (!m_placed || pos() == m_placedAt)
            showBeside();
    }
    return QWidget::eventFilter(watched, event);
}
