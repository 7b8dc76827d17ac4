#include "addresswindow.h"

#include "freeplace.h"
#include "qrcode.h"

#include <QEvent>
#include <QGuiApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <utility>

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

QLabel *heading(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// There the compositor places every window itself and a move is ignored:
// no free place can be chosen.
bool placesWindowsItself()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

// A tool window of the form: the window manager keeps it above the form
// (WM_TRANSIENT_FOR on X11), so a click on the clock does not bury it.
AddressWindow::AddressWindow(QWidget *form, const ClockSource *source)
    : QWidget(form, Qt::Tool)
    , m_form(form)
{
    setObjectName(QStringLiteral("WebAddresses"));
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
    auto *hide = new QPushButton(this);
    hide->setObjectName(QStringLiteral("HideRemote"));
    hide->setCheckable(true);
    hide->setFocusPolicy(Qt::NoFocus);
    m_hideRemote = hide;
    connect(hide, &QPushButton::toggled, this, [this](bool hidden) {
        retranslate();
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
    m_viewHeading = heading(this, "ViewHeading");
    grid->addWidget(m_viewHeading, 0, 1);
    grid->addWidget(m_viewText, 1, 1);
    grid->addWidget(m_othersText, 2, 1);
    grid->addWidget(m_pages, 3, 1);
    grid->addWidget(m_remoteCode, 0, 2, 4, 1);
    m_remoteHeading = heading(this, "RemoteHeading");
    grid->addWidget(m_remoteHeading, 0, 3);
    grid->addWidget(m_remoteText, 1, 3);
    grid->addWidget(hide, 3, 3, Qt::AlignLeft);
    grid->setRowStretch(2, 1);
    retranslate();

    if (m_form)
        m_form->installEventFilter(this);
    if (source) {
        m_run = source->face().run;
        connect(source, &ClockSource::changed, this, [this](const ClockFace &face) { followRun(face.run); });
    }
}

void AddressWindow::setAddresses(const QString &view, const QString &remote, const QStringList &others,
                                 bool thisComputerOnly)
{
    m_view = view;
    m_remote = remote;
    m_others = others;
    m_thisComputerOnly = thisComputerOnly;
    m_viewText->setText(view);
    retranslate();
    m_remoteText->setText(remote);
    m_othersText->setVisible(!m_othersText->text().isEmpty());
    setModuleSize(LargestModule);
}

void AddressWindow::setPages(int count)
{
    m_pageCount = count;
    m_pages->setText(tr("開いているページ: %1").arg(count));
}

void AddressWindow::retranslate()
{
    setWindowTitle(tr("ブラウザ表示のアドレス"));
    m_viewHeading->setText(tr("時計の表示（会場のだれでも）"));
    m_remoteHeading->setText(m_hideRemote->isChecked() ? tr("リモート操作（隠しています）") : tr("リモート操作（座長だけに）"));
    m_hideRemote->setText(tr("リモート操作のコードを隠す"));
    // Accessibility hands a label's name to whatever listens, debug output
    // included: the remote's is its address without the secret, and is set
    // before the text so that the text is never the name.
    m_remoteText->setAccessibleName(tr("リモート操作のアドレス（秘密の部分は読み上げません）: ")
                                    + m_remote.left(m_remote.lastIndexOf(QLatin1Char('/')) + 1));
    if (m_thisComputerOnly)
        m_othersText->setText(tr("ネットワークにつながっていないため、このコンピューターの中でだけ開けます。"));
    else if (!m_others.isEmpty())
        m_othersText->setText(tr("ほかのアドレス: %1").arg(m_others.join(addressSeparator())));
    else
        m_othersText->clear();
    setPages(m_pageCount);
}

QString AddressWindow::addressSeparator()
{
    //: Between two of the other addresses.
    return tr("、");
}

// Longer or shorter texts: a window standing where it was placed is placed
// again at its new size; one the user moved stays there and takes its new
// size. A hidden or minimised one is sized when it is placed next.
void AddressWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange)
        return;
    retranslate();
    if (!isVisible() || isMinimized())
        return;
    if (isWherePlaced()) {
        showBeside();
    } else {
        layout()->activate();
        resize(sizeHint());
    }
}

void AddressWindow::setModuleSize(int pixels)
{
    m_viewCode->setPixmap(QPixmap::fromImage(qrCodeImage(m_view, pixels)));
    m_remoteCode->setPixmap(QPixmap::fromImage(qrCodeImage(m_remote, pixels)));
    // Not adjustSize(), which makes a window at least 100 pixels high.
    layout()->activate();
    resize(sizeHint());
}

// The remote's part goes in the compact forms: the chair has scanned it
// before the start, and the strip has room for the view's part only, with
// its code if it fits, else its address alone.
void AddressWindow::setForm(Form form)
{
    m_compact = form != Form::Whole;
    const bool remoteShown = !m_compact && !m_hideRemote->isChecked();
    m_remoteHeading->setVisible(!m_compact);
    m_hideRemote->setVisible(!m_compact);
    m_remoteCode->setVisible(remoteShown);
    m_remoteText->setVisible(remoteShown);
    m_viewCode->setVisible(form != Form::ViewAddress);
}

void AddressWindow::showBeside()
{
    if (!m_form)
        return;
    if (showInFreePlace(Form::Whole))
        return;
    if (m_run == RunState::Ready) {
        showOverClock();
        return;
    }
    if (showInFreePlace(Form::ViewCode) || showInFreePlace(Form::ViewAddress))
        return;
    showOutOfTheWay();
}

bool AddressWindow::showInFreePlace(Form form)
{
    if (placesWindowsItself())
        return false;
    setForm(form);
    const int smallest = form == Form::ViewAddress ? LargestModule : SmallestModule;
    for (int module = LargestModule; module >= smallest; --module) {
        setModuleSize(module);
        if (moveToFreePlace(this, m_form)) {
            m_placedAt = pos();
            m_placed = true;
            m_overClock = false;
            m_outOfTheWay = false;
            if (isMinimized())
                showNormal();
            else
                show();
            return true;
        }
    }
    return false;
}

// Centred on the clock of the form's screen, at the largest size.
void AddressWindow::showOverClock()
{
    setForm(Form::Whole);
    setModuleSize(LargestModule);
    if (!placesWindowsItself()) {
        const QWidget *clock = m_form->findChild<QWidget *>(QStringLiteral("Label3"));
        const QRect over = clock ? QRect(clock->mapToGlobal(QPoint(0, 0)), clock->size()) : m_form->frameGeometry();
        QRect r(QPoint(0, 0), frameGeometry().size());
        r.moveCenter(over.center());
        if (const QScreen *screen = m_form->screen()) {
            const QRect area = screen->availableGeometry();
            r.moveLeft(std::clamp(r.left(), area.left(), std::max(area.left(), area.right() + 1 - r.width())));
            r.moveTop(std::clamp(r.top(), area.top(), std::max(area.top(), area.bottom() + 1 - r.height())));
        }
        move(r.topLeft());
    }
    m_placedAt = pos();
    m_placed = true;
    m_overClock = true;
    m_outOfTheWay = false;
    if (isMinimized())
        showNormal();
    else
        show();
}

// Nowhere to stand while the clock runs: minimised, and back when it is ready.
void AddressWindow::showOutOfTheWay()
{
    m_placed = false;
    m_overClock = false;
    m_outOfTheWay = true;
    showMinimized();
}

bool AddressWindow::isWherePlaced() const
{
    return m_placed && pos() == m_placedAt;
}

// The clock leaving Ready takes the window off it; the clock ready again
// brings back the whole window that the start made smaller or put away.
// A window the user has moved stays where it is, unless it is over the
// clock as it starts.
void AddressWindow::followRun(RunState run)
{
    const RunState before = std::exchange(m_run, run);
    // Closed or minimised by the user: left so.
    if (run == before || !m_form || !isVisible() || (isMinimized() && !m_outOfTheWay))
        return;
    if (before == RunState::Ready) {
        const QList<QRect> keep = formKeepClear(m_form);
        const QRect here = frameGeometry();
        const bool covers = m_overClock || placesWindowsItself()
            || std::any_of(keep.begin(), keep.end(), [&here](const QRect &k) { return k.intersects(here); });
        if (covers)
            showBeside();
    } else if (run == RunState::Ready && (m_outOfTheWay || (m_compact && isWherePlaced()))) {
        showBeside();
    }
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
