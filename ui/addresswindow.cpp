#include "addresswindow.h"

#include "freeplace.h"
#include "qrcode.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>

namespace {

constexpr int LargestModule = 4;
constexpr int SmallestModule = 2;

QLabel *addressLabel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setAlignment(Qt::AlignHCenter);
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
    l->setAlignment(Qt::AlignHCenter);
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

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setVerticalSpacing(2);
    grid->addWidget(heading(this, QStringLiteral("時計の表示（会場のだれでも）")), 0, 0);
    grid->addWidget(heading(this, QStringLiteral("リモート操作（座長だけに）")), 0, 1);
    grid->addWidget(m_viewCode, 1, 0);
    grid->addWidget(m_remoteCode, 1, 1);
    grid->addWidget(m_viewText, 2, 0);
    grid->addWidget(m_remoteText, 2, 1);
    grid->addWidget(m_othersText, 3, 0, 1, 2);
    grid->addWidget(m_pages, 4, 0, 1, 2);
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
