#include "toolkit.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <iterator>

QColor toQColor(BgrColour colour)
{
    return QColor(redOf(colour), greenOf(colour), blueOf(colour));
}

double fittingPoints(QFont font, const QString &text, int width)
{
    double points = font.pointSizeF();
    if (width <= 0)
        return points; // not placed yet: fitted once it is
    for (int i = 0; i < 40 && points > 1; ++i) {
        font.setPointSizeF(points);
        const int wide = QFontMetrics(font).horizontalAdvance(text);
        if (wide <= width)
            break;
        // Advances do not scale exactly with the size: a step at least, and
        // measured again.
        points = std::max(1.0, std::min(points - 0.25, points * width / wide));
    }
    return points;
}

namespace {

constexpr int CheckBoxSquare = 14;  // a 12 px square inside a 1 px border
constexpr int CheckBoxSpacing = 6;  // from the box to the caption

void setRole(QWidget *widget, QPalette::ColorRole role, BgrColour colour)
{
    QPalette p = widget->palette();
    p.setColor(role, toQColor(colour));
    widget->setPalette(p);
}

} // namespace

Label::Label(const QString &caption, Sizing sizing, QWidget *parent)
    : QLabel(parent)
    , m_sizing(sizing)
{
    setTextFormat(Qt::PlainText);
    setAlignment(fitsText() ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
    setText(caption);
    fitToText();
    // Keeps its size when shown before it is sized, where Qt would fit it
    // to its text at once.
    if (sizing == Sizing::ToTextOnceSized)
        resize(size());
}

void Label::setCaption(const QString &caption)
{
    // The same text needs no repaint and keeps its size; the views set every
    // caption at every tick, most of them unchanged.
    if (caption == text())
        return;
    const QRect changed = changedCharacters(caption);
    if (changed.isNull()) {
        setText(caption);
        fitDesignFont();
        fitToText();
        return;
    }
    // QLabel repaints all of itself for any new text. At the clock's size
    // every glyph is filled as an outline, so only the characters that
    // changed are repainted; the width stays, so the layout does too.
    setAttribute(Qt::WA_UpdatesDisabled, true);
    setText(caption);
    setAttribute(Qt::WA_UpdatesDisabled, false);
    update(changed);
}

QRect Label::changedCharacters(const QString &caption) const
{
    const QString old = text();
    const QFontMetrics fm(font());
    if (!fitsText() || !isVisible() || old.size() != caption.size()
        || fm.horizontalAdvance(old) != fm.horizontalAdvance(caption))
        return QRect();
    qsizetype first = 0;
    while (first < old.size() && old[first] == caption[first])
        ++first;
    if (first == old.size())
        return QRect();
    qsizetype last = old.size();
    while (old[last - 1] == caption[last - 1])
        --last;
    const int left = (width() - fm.horizontalAdvance(old)) / 2;
    const int slack = fm.height() / 8; // glyphs may reach past their advance
    const int x0 = left + fm.horizontalAdvance(old.left(first)) - slack;
    const int x1 = left + fm.horizontalAdvance(old.left(last)) + slack;
    return QRect(x0, 0, x1 - x0, height());
}

void Label::setFontSize(float points)
{
    QFont f = font();
    f.setPointSizeF(points);
    setFont(f);
    m_sized = true;
    fitToText();
}

void Label::setForeColour(BgrColour colour)
{
    setRole(this, QPalette::WindowText, colour);
}

void Label::setBackColour(BgrColour colour)
{
    setAutoFillBackground(true);
    setRole(this, QPalette::Window, colour);
}

void Label::setDesignFont(const QFont &font)
{
    m_designFont = font;
    fitDesignFont();
}

void Label::fitDesignFont()
{
    if (!m_designFont)
        return;
    QFont f = *m_designFont;
    f.setPointSizeF(fittingPoints(f, text(), width()));
    if (f != font())
        setFont(f);
    // A smaller text stands on the design font's baseline, beside the
    // boxes' digits, rather than at the top.
    const int drop = QFontMetrics(*m_designFont).ascent() - QFontMetrics(f).ascent();
    setContentsMargins(0, std::max(0, drop), 0, 0);
}

void Label::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    fitDesignFont();
}

void Label::fitToText()
{
    if (m_sizing == Sizing::ToText || (m_sizing == Sizing::ToTextOnceSized && m_sized))
        resize(sizeHint());
}

void Label::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

Button::Button(const QString &caption, const char *context, QWidget *parent)
    : QPushButton(parent)
    , m_caption(caption)
    , m_context(context)
{
    retranslate();
}

QString Button::caption() const
{
    return m_caption;
}

void Button::setCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    retranslate();
}

void Button::retranslate()
{
    setText(m_context ? QCoreApplication::translate(m_context, m_caption.toUtf8().constData()) : m_caption);
    fitDesignFont();
}

void Button::setDesignFont(const QFont &font)
{
    m_designFont = font;
    fitDesignFont();
}

void Button::fitDesignFont()
{
    if (!m_designFont)
        return;
    QFont f = *m_designFont;
    f.setPointSizeF(fittingPoints(f, text(), textRect().width()));
    if (f != font())
        setFont(f);
}

QRect Button::textRect() const
{
    // Inside the border, 2 px when focused or down, and a pixel beside it.
    return rect().adjusted(3, 2, -3, -2);
}

void Button::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void Button::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    fitDesignFont();
}

void Button::setFaceColour(BgrColour colour)
{
    if (colour == m_face)
        return;
    m_face = colour;
    update();
}

// The whole face shows its colour, which a palette colour would only tint
// in most styles; the border tells focus and a press.
void Button::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, toQColor(m_face));
    int border = 1;
    if (isDown()) {
        // Sunk in: darker above and to the left, lighter below and to the
        // right, the edges meeting on the corners' diagonals.
        border = 2;
        const QColor dark(0x40, 0x40, 0x40);
        const qreal x1 = r.left(), y1 = r.top(), x2 = r.right() + 1, y2 = r.bottom() + 1, w = border;
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(dark.lighter(150));
        p.drawPolygon(QPolygonF({{x1, y2}, {x1 + w, y2 - w}, {x2 - w, y2 - w}, {x2, y2}}));
        p.drawPolygon(QPolygonF({{x2, y1}, {x2, y2}, {x2 - w, y2 - w}, {x2 - w, y1 + w}}));
        p.setBrush(dark);
        p.drawPolygon(QPolygonF({{x1, y1}, {x2, y1}, {x2 - w, y1 + w}, {x1 + w, y1 + w}}));
        p.drawPolygon(QPolygonF({{x1, y1}, {x1 + w, y1 + w}, {x1 + w, y2 - w}, {x1, y2}}));
        p.setRenderHint(QPainter::Antialiasing, false);
    } else {
        border = hasFocus() ? 2 : 1;
        const QColor line = hasFocus() ? QColor(0x20, 0x20, 0x20) : QColor(0x70, 0x70, 0x70);
        p.fillRect(r.left(), r.top(), r.width(), border, line);
        p.fillRect(r.left(), r.bottom() + 1 - border, r.width(), border, line);
        p.fillRect(r.left(), r.top(), border, r.height(), line);
        p.fillRect(r.right() + 1 - border, r.top(), border, r.height(), line);
    }
    p.setPen(Qt::black);
    p.setFont(font());
    p.drawText(r.adjusted(border, border, -border, -border), Qt::AlignCenter | Qt::TextShowMnemonic, text());
}

BgrColour Button::faceColour() const
{
    return m_face;
}

// Outside a dialog Qt's push buttons ignore Enter; on the timer's window a
// focused button takes it as a press, as Space already is.
void Button::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (!event->isAutoRepeat())
            click();
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

TextBox::TextBox(QWidget *parent)
    : QLineEdit(parent)
{
    // The style paints no frame of its own on the black window, so an empty
    // box would vanish: paintEvent draws a light border at every size. Drawn
    // here rather than by a style sheet, which would put the whole style
    // sheet machinery into building and painting the window.
    setFrame(false);
    setTextMargins(BorderWidth + 2, BorderWidth, BorderWidth + 2, BorderWidth);
    setRefused(false);
    // No edit menu of its own: a right click is passed on to the window,
    // whose menu leaves the boxes alone.
    setContextMenuPolicy(Qt::NoContextMenu);
}

void TextBox::setRefused(bool refused)
{
    m_refused = refused;
    QPalette p = palette();
    p.setColor(QPalette::Base, refused ? QColor(0xb0, 0x00, 0x00) : QColor(Qt::black));
    p.setColor(QPalette::Text, toQColor(Yellow));
    setPalette(p);
}

void TextBox::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    painter.end();
    QLineEdit::paintEvent(event);
    painter.begin(this);
    painter.setPen(QPen(hasFocus() ? toQColor(Yellow) : QColor(0xa0, 0xa0, 0xa0), BorderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

bool TextBox::isRefused() const
{
    return m_refused;
}

// Only the left button is the click that empties the box; the others do
// nothing in it (the middle one would paste the selection).
void TextBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QLineEdit::mousePressEvent(event);
    emit clicked();
}

void TextBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void TextBox::keyPressEvent(QKeyEvent *event)
{
    Int16 keyAscii = 0;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        keyAscii = 13;
    else if (!event->text().isEmpty())
        keyAscii = Int16(event->text().at(0).unicode());
    if (keyAscii != 0)
        emit keyPressed(keyAscii);
    QLineEdit::keyPressEvent(event);
}

CheckBox::CheckBox(const QString &caption, const char *context, QWidget *parent)
    : QCheckBox(parent)
    , m_caption(caption)
    , m_context(context)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    retranslate();
}

void CheckBox::retranslate()
{
    setText(m_context ? QCoreApplication::translate(m_context, m_caption.toUtf8().constData()) : m_caption);
    fitCaption();
}

void CheckBox::changeEvent(QEvent *event)
{
    QCheckBox::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

QRect CheckBox::captionRect() const
{
    return rect().adjusted(CheckBoxSquare + CheckBoxSpacing, 0, 0, 0);
}

// Only a translated caption too wide gets a font of its own. The design's
// caption, and one that fits, keep the inherited font and with it the pixels
// of the desktop's default face, whatever that face's widths.
void CheckBox::fitCaption()
{
    const QFont inherited = parentWidget() ? parentWidget()->font() : QApplication::font(this);
    // The desktop's default font as it is wherever the caption fits in it;
    // a caption wider than its place (in English, or a wide default face)
    // is drawn just small enough, never cut.
    const double points = fittingPoints(inherited, text(), captionRect().width());
    if (points == inherited.pointSizeF()) {
        if (testAttribute(Qt::WA_SetFont))
            setFont(QFont());
        return;
    }
    QFont f = inherited;
    f.setPointSizeF(points);
    setFont(f);
}

void CheckBox::resizeEvent(QResizeEvent *event)
{
    QCheckBox::resizeEvent(event);
    fitCaption();
}

void CheckBox::paintEvent(QPaintEvent *)
{
    constexpr int Box = CheckBoxSquare;
    const QColor yellow = toQColor(Yellow);
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    const QRect box(0, (height() - Box) / 2, Box, Box);
    p.setPen(yellow);
    p.drawRect(box.adjusted(0, 0, -1, -1));
    if (isChecked()) {
        // The tick, pixel by pixel inside the border.
        static const QPoint tick[] = {{10, 2}, {10, 3}, {9, 4}, {10, 4}, {2, 5}, {8, 5}, {9, 5},
                                      {2, 6}, {3, 6}, {7, 6}, {8, 6}, {3, 7}, {4, 7}, {6, 7},
                                      {7, 7}, {4, 8}, {5, 8}, {6, 8}, {5, 9}};
        p.translate(box.topLeft() + QPoint(1, 1));
        p.drawPoints(tick, int(std::size(tick)));
        p.resetTransform();
    }
    const QRect caption = captionRect();
    p.drawText(caption, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, text());
    if (hasFocus()) {
        QRect focus = p.boundingRect(caption, Qt::AlignLeft | Qt::AlignVCenter, text()).adjusted(-2, -1, 2, 1);
        p.setPen(QPen(yellow, 1, Qt::DotLine));
        p.drawRect(focus.intersected(rect().adjusted(0, 0, -1, -1)));
    }
}

Int16 CheckBox::value() const
{
    return checkState() == Qt::Checked ? 1 : 0;
}

void CheckBox::setValue(Int16 value)
{
    setCheckState(value == 1 ? Qt::Checked : Qt::Unchecked);
}

Frame::Frame(QWidget *parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
}
