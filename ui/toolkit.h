#pragma once

#include "colours.h"
#include "int16.h"

#include <QCheckBox>
#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// The few control kinds the window is built from, each with just the
// behaviour the handlers rely on.

QColor toQColor(BgrColour colour);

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

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void fitToText();
    // The part of the label that shows characters differing from `caption`,
    // or a null rectangle when the whole label must be repainted.
    QRect changedCharacters(const QString &caption) const;

    bool fitsText() const { return m_sizing != Sizing::Fixed; }

    Sizing m_sizing;
    bool m_sized = false;
};

// A push button whose whole face shows its colour.
class Button : public QPushButton
{
    Q_OBJECT

public:
    Button(const QString &caption, QWidget *parent);

    void setFaceColour(BgrColour colour);
    BgrColour faceColour() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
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
    CheckBox(const QString &caption, QWidget *parent);

    Int16 value() const;
    void setValue(Int16 value);

protected:
    // Yellow on black in any style: a bordered box, a tick when checked, the
    // caption beside it. Painted directly, which spares the first frame a
    // style sheet and an image.
    void paintEvent(QPaintEvent *event) override;
};

// The frame that carries the entry row: a black block without border.
class Frame : public QFrame
{
    Q_OBJECT

public:
    explicit Frame(QWidget *parent);
};
