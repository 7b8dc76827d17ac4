#include "speakerscreen.h"

#include "clocklayout.h"
#include "fonts.h"
#include "toolkit.h"

#include <QHash>
#include <QPainter>
#include <QPaintEvent>
#include <QPixmap>
#include <QResizeEvent>
#include <QScreen>

namespace {

const QString Caption = QStringLiteral("学会タイマー Tavrin　話者用画面");
const QSize WindowSize(640, 400);

Label *banner(QWidget *parent, const char *name, BgrColour back)
{
    auto *label = new Label(QString(), Label::Sizing::ToText, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(designFont(Face::PGothic, 48));
    label->setBackColour(back);
    label->hide();
    return label;
}

// The clock label drawing each character from a picture of it made once per
// font and colour: the main window has just drawn the same glyphs, and
// filling their outlines again at this size would cost as much once more.
class CachedClock : public Label
{
public:
    explicit CachedClock(QWidget *parent)
        : Label(QString(), Label::Sizing::ToText, parent)
    {
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        const QString s = text();
        const QFontMetrics fm(font());
        const QFontMetricsF exact(font());
        QPainter p(this);
        // Each character where the label would draw it, to within half a
        // pixel: advances are fractional, and rounding each would add up.
        qreal x = (width() - exact.horizontalAdvance(s)) / 2;
        for (const QChar c : s) {
            const QPixmap &g = glyph(c, fm);
            const QSize size = g.deviceIndependentSize().toSize();
            const int left = qRound(x) - (size.width() - fm.horizontalAdvance(c)) / 2;
            if (event->rect().intersects(QRect(left, 0, size.width(), height())))
                p.drawPixmap(left, (height() - size.height()) / 2, g);
            x += exact.horizontalAdvance(c);
        }
    }

private:
    const QPixmap &glyph(QChar c, const QFontMetrics &fm)
    {
        const QColor colour = palette().color(QPalette::WindowText);
        const qreal ratio = devicePixelRatioF();
        if (font() != m_font || colour != m_colour || ratio != m_ratio) {
            m_glyphs.clear();
            m_font = font();
            m_colour = colour;
            m_ratio = ratio;
        }
        auto it = m_glyphs.find(c);
        if (it != m_glyphs.end())
            return *it;
        const int advance = fm.horizontalAdvance(c);
        const int slack = fm.height() / 8; // glyphs may reach past their advance
        QPixmap pm(QSize(advance + 2 * slack, fm.height()) * ratio);
        pm.setDevicePixelRatio(ratio);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setFont(m_font);
        p.setPen(m_colour);
        p.drawText(QRect(slack, 0, advance, fm.height()), Qt::AlignCenter, QString(c));
        p.end();
        return *m_glyphs.insert(c, pm);
    }

    QFont m_font;
    QColor m_colour;
    qreal m_ratio = 1;
    QHash<QChar, QPixmap> m_glyphs;
};

} // namespace

SpeakerScreen::SpeakerScreen(const ClockSource *source, QWidget *parent)
    : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("SpeakerScreen"));
    setWindowTitle(Caption);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The main window alone decides when the program ends.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFrameless(false);

    // Created in the main window's order, so the same banner lies on top
    // where more than one is shown.
    m_over = banner(this, "Label15", OverBannerColour);
    m_talk = banner(this, "Label17", TalkBannerColour);
    m_discussion = banner(this, "Label9", DiscussionBannerColour);
    m_clock = new CachedClock(this);
    m_clock->setObjectName(QStringLiteral("Label3"));
    m_clock->setFont(designFont(Face::Gothic, 159.75));
    m_clock->setForeColour(m_face.colour);
    for (QWidget *w : findChildren<QWidget *>())
        w->setFocusPolicy(Qt::NoFocus);

    resize(WindowSize);
    showFace(source->face());
    layOut();
    connect(source, &ClockSource::changed, this, &SpeakerScreen::showFace);
}

// Full screen on a screen of its own, or else a tool window of the main
// window, which the window manager keeps above it (WM_TRANSIENT_FOR on X11),
// so a click on the main clock does not bury it.
void SpeakerScreen::setFrameless(bool frameless)
{
    const Qt::WindowFlags type = frameless ? Qt::Window | Qt::FramelessWindowHint : Qt::Tool;
    setWindowFlags(type | Qt::WindowDoesNotAcceptFocus);
}

void SpeakerScreen::showFullScreenOn(QScreen *screen)
{
    // A window moves between screens most reliably while it is not mapped.
    hide();
    setFrameless(true);
    m_fullScreen = true;
    setScreen(screen);
    setGeometry(screen->geometry());
    // Not showFullScreen(), which would also ask for the focus.
    setWindowState(Qt::WindowFullScreen);
    show();
}

void SpeakerScreen::showAsWindow()
{
    hide();
    setFrameless(false);
    m_fullScreen = false;
    setWindowState(Qt::WindowNoState);
    resize(WindowSize);
    show();
}

void SpeakerScreen::showFace(const ClockFace &face)
{
    const bool relayout = sizesDiffer(face);
    if (face.colour != m_face.colour)
        m_clock->setForeColour(face.colour);
    m_clock->setCaption(face.text);
    m_talk->setCaption(face.talkCaption);
    m_discussion->setCaption(face.discussionCaption);
    m_over->setCaption(face.overCaption);
    m_talk->setVisible(face.banners.talk);
    m_discussion->setVisible(face.banners.discussion);
    m_over->setVisible(face.banners.over);
    m_face = face;
    // A new caption, or a clock text of another length, is laid out at once:
    // this screen has no presses that would lay it out again.
    if (relayout)
        layOut();
}

bool SpeakerScreen::sizesDiffer(const ClockFace &face) const
{
    return face.talkCaption != m_face.talkCaption || face.discussionCaption != m_face.discussionCaption
        || face.overCaption != m_face.overCaption || face.text.size() != m_face.text.size();
}

void SpeakerScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void SpeakerScreen::layOut()
{
    layOutClock(m_clock, {m_talk, m_discussion, m_over}, float(width()), float(height()));
}
