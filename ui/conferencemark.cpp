#include "conferencemark.h"

#include "fonts.h"

#include <QEvent>
#include <QFontMetrics>

#include <algorithm>

namespace {

// Pixels kept clear around the mark, from the controls and the window's edges.
constexpr int Gap = 6;
constexpr int Padding = 3;
// Small: W / 96 points, the strip's lines being W / 64, and never below
// what can be read from the chair's seat.
constexpr float WidthPerPoint = 96.0f;
constexpr float MinPoints = 7.0f;

constexpr QRgb ConnectedColour = 0x40C040;
constexpr QRgb TryingColour = 0xE0C000;
constexpr QRgb FailedColour = 0xFF6060;
constexpr QRgb WindowColour = 0x000000;

QRgb colourFor(LinkState state)
{
    switch (state) {
    case LinkState::Connected:
        return ConnectedColour;
    case LinkState::Refused:
    case LinkState::TlsFailed:
        return FailedColour;
    default:
        return TryingColour;
    }
}

// The detail of a failure stands on the mark's one line.
QString oneLine(QString text)
{
    for (const QChar c : {QChar(u'\r'), QChar(u'\n'), QChar(QChar::LineSeparator), QChar(QChar::ParagraphSeparator)})
        text.replace(c, QLatin1Char(' '));
    return text.simplified();
}

} // namespace

ConferenceMark::ConferenceMark(QWidget *form)
    : QLabel(form)
    , m_form(form)
    , m_strip(form->findChild<QWidget *>(QStringLiteral("ProgrammeStrip")))
{
    setObjectName(QStringLiteral("ConferenceMark"));
    setTextFormat(Qt::PlainText);
    setAttribute(Qt::WA_TransparentForMouseEvents); // the context menu opens on it as on the black
    setFocusPolicy(Qt::NoFocus);
    setIndent(Padding);
    setAutoFillBackground(true);
    m_countdown.setInterval(1000);
    connect(&m_countdown, &QTimer::timeout, this, &ConferenceMark::updateText);
    // By name: the plug-in links nothing of the window's own code.
    connect(form, SIGNAL(laidOut()), this, SLOT(layOut()));
    if (m_strip) {
        m_strip->installEventFilter(this);
        const QList<QWidget *> lines = m_strip->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        for (QWidget *line : lines)
            line->installEventFilter(this);
    }
    hide();
}

QString ConferenceMark::textFor(const LinkStatus &status, int secondsLeft, bool unencrypted, bool withoutPassword)
{
    QString open;
    if (unencrypted)
        open = tr("暗号化なし");
    else if (withoutPassword)
        open = tr("パスワードなし");
    switch (status.state) {
    case LinkState::Connected:
        if (unencrypted)
            return tr("暗号化なしで接続中");
        return open.isEmpty() ? tr("本部に接続中") : tr("本部に接続中（%1）").arg(open);
    case LinkState::Waiting: {
        QString text = tr("本部に未接続（%n 秒後に再接続）", nullptr, std::max(0, secondsLeft));
        return open.isEmpty() ? text : text + tr("・") + open;
    }
    case LinkState::Refused:
    case LinkState::TlsFailed: {
        const QString why = oneLine(status.detailNow());
        QString text = why.isEmpty() ? tr("本部に接続できません")
                                     : tr("本部に接続できません（%1）").arg(why);
        return open.isEmpty() ? text : text + tr("・") + open;
    }
    case LinkState::Connecting:
    case LinkState::Off:
        break;
    }
    const QString text = tr("本部に接続しています…");
    return open.isEmpty() ? text : text + tr("・") + open;
}

void ConferenceMark::showStatus(const LinkStatus &status, bool unencrypted, bool withoutPassword)
{
    m_status = status;
    m_unencrypted = unencrypted;
    m_withoutPassword = withoutPassword;
    m_active = true;
    m_since.start();
    if (status.state == LinkState::Waiting)
        m_countdown.start();
    else
        m_countdown.stop();
    QPalette p = palette();
    p.setColor(QPalette::WindowText, QColor::fromRgb(colourFor(status.state)));
    p.setColor(QPalette::Window, QColor::fromRgb(WindowColour));
    setPalette(p);
    updateText();
}

void ConferenceMark::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::LanguageChange && m_active) {
        m_fullText.clear();
        updateText();
    }
}

void ConferenceMark::clear()
{
    m_active = false;
    m_countdown.stop();
    QLabel::clear();
    hide();
}

void ConferenceMark::updateText()
{
    const int left = m_status.nextTryInMs - int(m_since.elapsed());
    const QString text = textFor(m_status, (left + 999) / 1000, m_unencrypted, m_withoutPassword);
    if (text == m_fullText)
        return;
    m_fullText = text;
    layOut();
}

bool ConferenceMark::eventFilter(QObject *watched, QEvent *event)
{
    const bool strip = watched == m_strip || (m_strip && watched->parent() == m_strip);
    if (strip
        && (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show
            || event->type() == QEvent::Hide))
        layOut();
    return QLabel::eventFilter(watched, event);
}

// Whether `place` lies inside the window and clear of every control of it
// (a banner hidden now may come up at the next second, so hidden ones count
// too) and of the strip's lines where they are: each is as wide as its
// words, and the rest of the strip is black.
bool ConferenceMark::fitsAt(const QRect &place) const
{
    if (!m_form->rect().adjusted(Gap, Gap, -Gap, -Gap).contains(place))
        return false;
    const QRect kept = place.adjusted(-Gap, -Gap, Gap, Gap);
    const QObjectList children = m_form->children();
    for (const QObject *o : children) {
        const auto *w = qobject_cast<const QWidget *>(o);
        if (!w || w == this || w == m_strip || w->isWindow() || (w->objectName().isEmpty() && w->isHidden()))
            continue;
        if (w->geometry().intersects(kept))
            return false;
    }
    if (!m_strip || m_strip->isHidden())
        return true;
    const QList<QWidget *> lines = m_strip->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    return std::none_of(lines.cbegin(), lines.cend(), [&](const QWidget *line) {
        return !line->isHidden() && line->geometry().translated(m_strip->pos()).intersects(kept);
    });
}

// In the window's lower right corner, else its lower left, under what the
// layout put there; the text cut to the room left, never wrapped.
void ConferenceMark::layOut()
{
    const QWidget *clock = m_form->findChild<QWidget *>(QStringLiteral("Label3"));
    if (!m_active || m_fullText.isEmpty() || !clock || clock->isHidden()) {
        hide();
        return;
    }
    QFont f(Face::PGothic);
    f.setPointSizeF(std::max(MinPoints, float(m_form->width()) / WidthPerPoint));
    const QFontMetrics metrics(f);
    const int height = metrics.height() + 2;
    const int widest = m_form->width() / 2;
    const QString shown = metrics.elidedText(m_fullText, Qt::ElideRight, widest - 2 * Padding);
    const int width = metrics.horizontalAdvance(shown) + 2 * Padding + 1;
    const int bottom = m_form->height() - Gap - height;
    for (const QRect &place : {QRect(m_form->width() - Gap - width, bottom, width, height),
                               QRect(Gap, bottom, width, height)}) {
        if (!fitsAt(place))
            continue;
        if (font() != f)
            setFont(f);
        if (text() != shown)
            setText(shown);
        if (geometry() != place)
            setGeometry(place);
        show();
        raise(); // over the strip's black beyond its lines
        return;
    }
    hide();
}
