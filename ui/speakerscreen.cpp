#include "speakerscreen.h"

#include "clocklayout.h"
#include "fonts.h"
#include "toolkit.h"

#include <algorithm>

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPaintEvent>
#include <QPixmap>
#include <QResizeEvent>
#include <QScreen>

namespace {

const QSize WindowSize(640, 400);

// Pixels kept clear between the clock, the banners, the lines and the edges.
constexpr int Gap = 4;
constexpr BgrColour TalkLineColour = 0x00C0C0C0;
// The band is dark text on white, a colour of no phase of the clock.
constexpr BgrColour BandText = 0x00000000;
constexpr BgrColour BandBack = 0x00FFFFFF;
// The talk's line at H / 32 points at most: small beside the clock.
constexpr float TalkLinePointsPerHeight = 1.0f / 32.0f;
constexpr float MinPoints = 6.0f;

// The largest size up to `points` at which `text` is at most `width` wide and
// its line `height` high; the text is then cut to the width if still wider.
void fitText(Label *label, const QString &text, float points, int width, int height)
{
    QFont font = designFont(Face::PGothic, std::max(points, MinPoints));
    for (int i = 0; i < 40 && font.pointSizeF() > MinPoints; ++i) {
        const QFontMetrics fm(font);
        const int wide = fm.horizontalAdvance(text);
        if (fm.height() <= height && wide <= width)
            break;
        const double scale = std::min(double(height) / fm.height(), wide > 0 ? double(width) / wide : 1.0);
        font.setPointSizeF(std::max(double(MinPoints), std::min(font.pointSizeF() - 0.5, font.pointSizeF() * scale)));
    }
    label->setFont(font);
    label->setText(QFontMetrics(font).elidedText(text, Qt::ElideRight, width));
}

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
// Each picture is cut to the character's ink, a third of its cell, so the
// clock's three colours together hold less than one set of whole cells, and
// a change of phase after the first run draws no outline again.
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
        const QColor colour = palette().color(QPalette::WindowText);
        QPainter p(this);
        // Each character where the label would draw it, to within half a
        // pixel: advances are fractional, and rounding each would add up.
        qreal x = (width() - exact.horizontalAdvance(s)) / 2;
        for (const QChar c : s) {
            const Glyph &g = glyph(c, colour, fm);
            const QPoint cell(qRound(x) - (g.cellWidth - fm.horizontalAdvance(c)) / 2, (height() - fm.height()) / 2);
            const QRect ink = g.ink.translated(cell);
            if (!g.picture.isNull() && event->rect().intersects(ink))
                p.drawPixmap(ink.topLeft(), g.picture);
            x += exact.horizontalAdvance(c);
        }
    }

private:
    struct Glyph
    {
        QPixmap picture; // null for a character without ink
        QRect ink;       // where the picture goes in the character's cell
        int cellWidth = 0;
    };

    const Glyph &glyph(QChar c, const QColor &colour, const QFontMetrics &fm)
    {
        const qreal ratio = devicePixelRatioF();
        if (font() != m_font || ratio != m_ratio) {
            m_sets.clear();
            m_font = font();
            m_ratio = ratio;
        }
        QHash<QChar, Glyph> &set = m_sets[colour.rgba()];
        auto it = set.find(c);
        if (it != set.end())
            return *it;
        const int advance = fm.horizontalAdvance(c);
        const int slack = fm.height() / 8; // glyphs may reach past their advance
        Glyph g;
        g.cellWidth = advance + 2 * slack;
        QImage cell(QSize(g.cellWidth, fm.height()) * ratio, QImage::Format_ARGB32_Premultiplied);
        cell.setDevicePixelRatio(ratio);
        cell.fill(Qt::transparent);
        QPainter p(&cell);
        p.setFont(m_font);
        p.setPen(colour);
        p.drawText(QRect(slack, 0, advance, fm.height()), Qt::AlignCenter, QString(c));
        p.end();
        const QRect inked = inkOf(cell);
        if (!inked.isEmpty()) {
            g.ink = QRectF(QRectF(inked).topLeft() / ratio, QRectF(inked).size() / ratio).toAlignedRect();
            const QRect cut = QRectF(QRectF(g.ink).topLeft() * ratio, QRectF(g.ink).size() * ratio).toAlignedRect();
            QImage picture = cell.copy(cut);
            picture.setDevicePixelRatio(ratio);
            g.picture = QPixmap::fromImage(picture);
        }
        return *set.insert(c, g);
    }

    // The smallest rectangle holding every pixel that is not transparent.
    static QRect inkOf(const QImage &image)
    {
        int left = image.width(), right = -1, top = image.height(), bottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(row[x]) == 0)
                    continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
    }

    QFont m_font;
    qreal m_ratio = 1;
    QHash<QRgb, QHash<QChar, Glyph>> m_sets;
};

} // namespace

SpeakerScreen::SpeakerScreen(const ClockSource *source, QWidget *parent)
    : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("SpeakerScreen"));
    retranslate();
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
    m_talkLine = new Label(QString(), Label::Sizing::Fixed, this);
    m_talkLine->setObjectName(QStringLiteral("SpeakerTalk"));
    m_talkLine->setForeColour(TalkLineColour);
    m_talkLine->setAlignment(Qt::AlignCenter);
    m_talkLine->hide();
    m_band = new Label(QString(), Label::Sizing::Fixed, this);
    m_band->setObjectName(QStringLiteral("SpeakerMessageBand"));
    m_band->setAlignment(Qt::AlignCenter);
    setBandInverted(false);
    m_band->hide();
    m_flash.setInterval(FlashHalfPeriodMs);
    connect(&m_flash, &QTimer::timeout, this, &SpeakerScreen::flashStep);
    for (QWidget *w : findChildren<QWidget *>())
        w->setFocusPolicy(Qt::NoFocus);

    resize(WindowSize);
    showFace(source->face());
    layOut();
    connect(source, &ClockSource::changed, this, &SpeakerScreen::showFace);
}

void SpeakerScreen::retranslate()
{
    setWindowTitle(tr("学会タイマー Tavrin　話者用画面"));
}

void SpeakerScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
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
    layOutMessage();
    layOutTalk();
}

void SpeakerScreen::showTalk(const QString &line)
{
    m_talkText = line;
    layOutTalk();
}

void SpeakerScreen::showMessage(const QString &text, quint64 serial)
{
    m_messageText = text;
    if (text.isEmpty()) {
        m_flash.stop();
        setBandInverted(false);
        layOutMessage();
        layOutTalk();
        return;
    }
    if (serial != m_messageSerial || m_band->isHidden()) {
        m_messageSerial = serial;
        // Inverted at once, then back and forth every half period.
        m_flashStepsLeft = 2 * FlashCount - 1;
        setBandInverted(true);
        m_flash.start();
    }
    layOutMessage();
    layOutTalk();
}

void SpeakerScreen::flashStep()
{
    --m_flashStepsLeft;
    setBandInverted(m_flashStepsLeft % 2 == 1);
    if (m_flashStepsLeft <= 0)
        m_flash.stop();
}

void SpeakerScreen::setBandInverted(bool inverted)
{
    m_band->setForeColour(inverted ? BandBack : BandText);
    m_band->setBackColour(inverted ? BandText : BandBack);
}

// Centred in the black above the clock's label, whose top is at H / 6,
// unless the message's band had to take that place.
void SpeakerScreen::layOutTalk()
{
    // Nothing is measured with nothing to show: the banners' face measured
    // at another size draws their edges a shade otherwise.
    if (m_talkText.isEmpty() || m_bandAbove) {
        m_talkLine->hide();
        return;
    }
    const int room = m_clock->y() - 2 * Gap;
    const int wide = width() - 2 * Gap;
    if (room < smallestLine() || wide <= 0) {
        m_talkLine->hide();
        return;
    }
    fitText(m_talkLine, m_talkText, float(height()) * TalkLinePointsPerHeight, wide, room);
    const int lineHeight = std::min(room, QFontMetrics(m_talkLine->font()).height());
    m_talkLine->setGeometry(Gap, Gap + (room - lineHeight) / 2, wide, lineHeight);
    m_talkLine->show();
}

// From under the clock and the lowest banner (shown or not) to the bottom
// edge, across the screen: never over the digits or a banner. On a screen
// so wide for its height that nothing is left there, above the clock.
void SpeakerScreen::layOutMessage()
{
    m_bandAbove = false;
    const int wide = width() - 2 * Gap;
    if (m_messageText.isEmpty() || wide <= 0) {
        m_band->hide();
        return;
    }
    int top = m_clock->geometry().bottom() + 1;
    for (const Label *b : {m_talk, m_discussion, m_over})
        top = std::max(top, b->geometry().bottom() + 1);
    QRect area(Gap, top + Gap, wide, height() - Gap - (top + Gap));
    if (area.height() < smallestLine()) {
        area = QRect(Gap, Gap, wide, m_clock->y() - 2 * Gap);
        m_bandAbove = true;
    }
    if (area.height() < smallestLine()) {
        m_bandAbove = false;
        m_band->hide();
        return;
    }
    // Its words at most two thirds of the band's height.
    const int textHeight = area.height() * 2 / 3;
    fitText(m_band, m_messageText, float(textHeight) * 0.75f, wide - 2 * Gap, std::max(textHeight, 1));
    m_band->setGeometry(area);
    m_band->show();
}

int SpeakerScreen::smallestLine() const
{
    return QFontMetrics(designFont(Face::PGothic, MinPoints)).height();
}
