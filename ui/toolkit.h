#pragma once

#include "colours.h"
#include "int16.h"

#include <QCheckBox>
#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

// The few control kinds the window is built from, each with just the
// behaviour the handlers rely on.

QColor toQColor(BgrColour colour);

// The largest point size up to font's own at which `text` is at most `width`
// pixels wide in that face: font's size when it fits as it is. A caption
// longer in another language is fitted so to its control, whose size stays.
double fittingPoints(QFont font, const QString &text, int width);

// A label. One that sizes itself takes the extent of its text at once when
// its caption or font size changes, so a width read right after is the new
// one. Captions are plain text: a banner text from the settings file is never
// taken as markup.
class Label : public QLabel
{
    Q_OBJECT

public:
    // Fixed: keeps the size it is given. ToText: takes the size of its text
    // whenever the text or the font changes. ToTextOnceSized: the same, but
    // only from the first setFontSize() on, for a label that a layout always
    // sizes before it is seen, so that no face is loaded and measured at a
    // size the label never shows.
    enum class Sizing { Fixed, ToText, ToTextOnceSized };

    Label(const QString &caption, Sizing sizing, QWidget *parent);

    void setCaption(const QString &caption);
    void setFontSize(float points);
    void setForeColour(BgrColour colour);
    void setBackColour(BgrColour colour); // makes the label opaque
    // For a Fixed label: its font, shown smaller only as far as a caption
    // would otherwise be wider than the label.
    void setDesignFont(const QFont &font);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitToText();
    void fitDesignFont();
    // The part of the label that shows characters differing from `caption`,
    // or a null rectangle when the whole label must be repainted.
    QRect changedCharacters(const QString &caption) const;

    bool fitsText() const { return m_sizing != Sizing::Fixed; }

    Sizing m_sizing;
    bool m_sized = false;
    std::optional<QFont> m_designFont;
};

// A push button whose whole face shows its colour. Its caption is the
// design's, whatever the language: the run state is read from it. What the
// face shows is the caption translated in `context` (given as it stands when
// there is none), in the design font, or smaller only as far as that text
// would otherwise be wider than the face.
class Button : public QPushButton
{
    Q_OBJECT

public:
    Button(const QString &caption, const char *context, QWidget *parent);

    QString caption() const;
    void setCaption(const QString &caption);
    void setDesignFont(const QFont &font);
    // Shows the caption in the interface's language now, before the
    // button's own QEvent::LanguageChange would.
    void retranslate();

    void setFaceColour(BgrColour colour);
    BgrColour faceColour() const;

    // Pixels of the face inside its border and margin, where the text goes.
    QRect textRect() const;

protected:
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitDesignFont();

    QString m_caption;
    const char *m_context;
    std::optional<QFont> m_designFont;
    BgrColour m_face = 0;
};

// A single-line text box with a click event on every mouse click in it and a
// key-press event carrying the character code (13 for Enter).
class TextBox : public QLineEdit
{
    Q_OBJECT

public:
    explicit TextBox(QWidget *parent);

    void setRefused(bool refused);
    bool isRefused() const;

signals:
    void clicked();
    void keyPressed(Int16 &keyAscii);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    static constexpr int BorderWidth = 1;
    bool m_refused = false;
};

// A check box whose value is 1 when ticked and 0 otherwise. Its handler is
// connected to the change of state, so it runs on every change, also one made
// by code, at once and nested inside the code that made it.
class CheckBox : public QCheckBox
{
    Q_OBJECT

public:
    // The design's caption, shown translated in `context` (as it stands
    // when there is none).
    CheckBox(const QString &caption, const char *context, QWidget *parent);

    Int16 value() const;
    void setValue(Int16 value);
    // Where the caption is drawn.
    QRect captionRect() const;

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Yellow on black in any style: a bordered box, a tick when checked, the
    // caption beside it. Painted directly, which spares the first frame a
    // style sheet and an image.
    void paintEvent(QPaintEvent *event) override;

private:
    void retranslate();
    void fitCaption();

    QString m_caption;
    const char *m_context;
};

// The frame that carries the entry row: a black block without border.
class Frame : public QFrame
{
    Q_OBJECT

public:
    explicit Frame(QWidget *parent);
};
