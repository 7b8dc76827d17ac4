#include "programmestrip.h"

#include "fonts.h"
#include "form1.h"
#include "programmenumbers.h"
#include "schedule.h"
#include "speakermessage.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>

#include <algorithm>
#include <optional>

namespace {

// Pixels kept clear around the strip, from the banners, the check boxes and
// the window's edges.
constexpr int Gap = 6;
// The lines are no larger than W / 64 points, the entry row's labels' size
// at the design's width, and no smaller than can be read from the chair's
// seat; lines that do not fit at that size are left out, the last first.
constexpr float WidthPerPoint = 64.0f;
constexpr float MinPoints = 7.0f;
constexpr int MinWidth = 120;
constexpr int TextPadding = 4;

constexpr QRgb CurrentColour = 0xFFFFFF;
constexpr QRgb NextColour = 0xC0C0C0;
constexpr QRgb PaceColour = 0x00FFFF;
constexpr QRgb HintColour = 0xFF4040; // as the entry's own hint
constexpr QRgb MarkColour = 0x000000;
constexpr QRgb MarkBackColour = 0xFFFFFF;
constexpr QRgb WindowColour = 0x000000;

// Without a background of its own a widget shows the black window beneath.
void setColours(QWidget *w, QRgb fore, std::optional<QRgb> back = std::nullopt)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, QColor::fromRgb(fore));
    if (back) {
        p.setColor(QPalette::Window, QColor::fromRgb(*back));
        w->setAutoFillBackground(true);
    }
    w->setPalette(p);
}

// A cell of a programme may hold line breaks (a title on two lines); each
// line of the strip is one line of text, or its label draws two lines in
// the height of one, cut at both edges.
QString oneLine(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (const QChar c : {QChar(u'\r'), QChar(u'\n'), QChar(QChar::LineSeparator), QChar(QChar::ParagraphSeparator)})
        text.replace(c, QLatin1Char(' '));
    return text;
}

// "B-2-01　山田 太郎「題目」": the talk's number, its speaker, its title.
QString talkText(const TalkSummary &talk)
{
    QString text = talkNumber(talk);
    if (!talk.presenter.isEmpty())
        text = QCoreApplication::translate("ProgrammeStrip", "%1　%2", "a talk's number, then its speaker")
                   .arg(text, talk.presenter);
    if (!talk.title.isEmpty())
        text = QCoreApplication::translate("ProgrammeStrip", "%1「%2」", "a talk, then its title").arg(text, talk.title);
    return oneLine(text);
}

// The largest size up to `maxPoints` whose lines are at most `height` pixels.
QFont fontForLines(int height, float maxPoints)
{
    float points = std::max(MinPoints, std::min(maxPoints, float(height) * 0.75f));
    QFont font = designFont(Face::PGothic, points);
    while (points > MinPoints && QFontMetrics(font).height() > height) {
        points = std::max(MinPoints, points - 0.5f);
        font.setPointSizeF(points);
    }
    return font;
}

} // namespace

QString talkNumber(const TalkSummary &talk)
{
    if (!talk.code.isEmpty())
        return talk.code;
    return QCoreApplication::translate("ProgrammeStrip", "No. %1", "a talk without a number: its place")
        .arg(shownNumber(talk.index + 1));
}

ProgrammeStrip::ProgrammeStrip(Form1 *form)
    : QWidget(form)
    , m_form(form)
    , m_clock(form->findChild<QWidget *>(QStringLiteral("Label3")))
{
    setObjectName(QStringLiteral("ProgrammeStrip"));
    // Clicks and the context menu go to the window beneath, as on the black.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setColours(this, CurrentColour, WindowColour);
    for (const char *name : {"Label17", "Label9", "Label15"})
        m_banners << form->findChild<QWidget *>(QString::fromLatin1(name));
    for (const char *name : {"Check1", "Check2"})
        m_checkBoxes << form->findChild<QWidget *>(QString::fromLatin1(name));

    m_message = addLabel("MessageShown", MarkColour, MarkBackColour);
    m_current = addLabel("ProgrammeCurrent", CurrentColour);
    m_next = addLabel("ProgrammeNext", NextColour);
    m_pace = addLabel("ProgrammePace", PaceColour);
    m_hintLabel = addLabel("ProgrammeHint", HintColour);

    m_hintTimer.setSingleShot(true);
    m_hintTimer.setInterval(HintMilliseconds);
    connect(&m_hintTimer, &QTimer::timeout, this, &ProgrammeStrip::endHint);
    connect(form, &Form1::laidOut, this, &ProgrammeStrip::layOut);
    hide();
}

QLabel *ProgrammeStrip::addLabel(const char *name, QRgb fore, std::optional<QRgb> back)
{
    auto *label = new QLabel(this);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText); // titles and messages are never markup
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setIndent(TextPadding);
    label->setFocusPolicy(Qt::NoFocus);
    setColours(label, fore, back);
    label->hide();
    return label;
}

void ProgrammeStrip::follow(const Session *session, const SpeakerMessage *message)
{
    m_session = session;
    showFace(session->face());
    showMessage(message->text());
    connect(session, &Session::faceChanged, this, &ProgrammeStrip::showFace);
    connect(message, &SpeakerMessage::changed, this, [this](const QString &text) { showMessage(text); });
}

void ProgrammeStrip::showFace(const SessionFace &face)
{
    m_face = face;
    layOut();
}

void ProgrammeStrip::showMessage(const QString &text)
{
    m_messageText = text;
    layOut();
}

void ProgrammeStrip::showHint(const QString &text)
{
    m_hint = text;
    if (text.isEmpty())
        m_hintTimer.stop();
    else
        m_hintTimer.start();
    layOut();
}

void ProgrammeStrip::endHint()
{
    m_hint.clear();
    layOut();
}

QString ProgrammeStrip::currentLine(const TalkSummary &talk)
{
    if (!talk.isValid())
        return tr("現在：なし");
    return tr("現在：%1", "the talk being timed").arg(talkText(talk));
}

QString ProgrammeStrip::nextLine(const TalkSummary &talk)
{
    if (!talk.isValid())
        return tr("次：なし（最後の講演です）");
    if (!talk.plannedStart.isValid())
        return tr("次：%1", "the next talk").arg(talkText(talk));
    return tr("次：%1　%2", "the next talk's planned start, then the talk")
        .arg(shownTime(talk.plannedStart), talkText(talk));
}

QString ProgrammeStrip::messageLine(const QString &text)
{
    return tr("話者へのメッセージを表示中：%1").arg(text);
}

void ProgrammeStrip::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

// The lines are worded anew from what they show; a hint stays as it was
// given until it goes.
void ProgrammeStrip::retranslate()
{
    layOut();
}

// The session's pace in the interface's language now: the face keeps the
// words of when it was made.
QString ProgrammeStrip::pace() const
{
    return m_session ? paceLine(m_session->pace()) : m_face.paceLine;
}

QList<ProgrammeStrip::Line> ProgrammeStrip::linesToShow() const
{
    QList<Line> lines;
    if (!m_messageText.isEmpty())
        lines.append({m_message, messageLine(m_messageText)});
    if (m_face.loaded) {
        lines.append({m_current, currentLine(m_face.current)});
        lines.append({m_next, nextLine(m_face.next)});
    }
    if (!m_hint.isEmpty())
        lines.append({m_hintLabel, m_hint});
    else if (m_face.loaded && !pace().isEmpty())
        lines.append({m_pace, pace()});
    return lines;
}

// Under the clock and the lowest of the banners (shown or not: any may come
// up at the next second), right of the check boxes, inside the window.
QRect ProgrammeStrip::freeArea() const
{
    int top = m_clock->geometry().bottom() + 1;
    for (const QWidget *b : m_banners)
        top = std::max(top, b->geometry().bottom() + 1);
    int left = 0;
    for (const QWidget *c : m_checkBoxes)
        left = std::max(left, c->geometry().right() + 1);
    const QRect area(QPoint(left + Gap, top + Gap), QPoint(m_form->width() - 1 - Gap, m_form->height() - 1 - Gap));
    return area.isValid() ? area : QRect();
}

void ProgrammeStrip::layOut()
{
    QList<Line> lines = linesToShow();
    // Before the window's first layout the clock and banners have no places.
    const QRect area = m_clock->isHidden() ? QRect() : freeArea();
    // With nothing to show no face is even measured: the banners' face at
    // another size would change how the shared face draws their edges.
    if (lines.isEmpty() || area.isEmpty()) {
        hide();
        return;
    }
    const QFont smallest = designFont(Face::PGothic, MinPoints);
    const int minHeight = QFontMetrics(smallest).height();
    while (!lines.isEmpty() && area.height() / lines.size() < minHeight)
        lines.removeLast();
    if (lines.isEmpty() || area.width() < MinWidth) {
        hide();
        return;
    }
    const int lineHeight = area.height() / int(lines.size());
    const QFont font = fontForLines(lineHeight, float(m_form->width()) / WidthPerPoint);
    const int height = std::min(lineHeight, QFontMetrics(font).height() + 2);
    setGeometry(area.x(), area.y(), area.width(), height * int(lines.size()));
    // Only what changes is touched: a press lays the window out again.
    for (QLabel *label : {m_message, m_current, m_next, m_pace, m_hintLabel}) {
        if (std::none_of(lines.cbegin(), lines.cend(), [label](const Line &l) { return l.label == label; }))
            label->hide();
    }
    int y = 0;
    for (const Line &line : std::as_const(lines)) {
        if (line.label->font() != font)
            line.label->setFont(font);
        // Cut to the strip's width, never wrapped onto what lies beside it;
        // as wide as its text, so the mark's band ends with its words.
        const QFontMetrics metrics(font);
        const QString shown = metrics.elidedText(line.text, Qt::ElideRight, area.width() - 2 * TextPadding);
        line.label->setText(shown);
        line.label->setGeometry(0, y, std::min(area.width(), metrics.horizontalAdvance(shown) + 2 * TextPadding), height);
        line.label->show();
        y += height;
    }
    show();
}
