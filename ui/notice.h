#pragma once

class QMessageBox;
class QString;
class QWidget;

// A notice for the user: a warning box titled as the timer, never modal,
// deleted when closed, and a child window of the timer's window, so that the
// window manager keeps it above the window. It is shown in the window's top
// right corner, beside the buttons and clear of most of the clock, without
// taking the keyboard: at once when the window is on screen, otherwise as
// soon as it is (shown earlier, a maximised window would be stacked over
// it). It keeps to that corner while the window is moved or resized. When the
// interface's language changes, its title follows and its text stays as
// shown until the notice is replaced.
QMessageBox *openNotice(QWidget *window, const QString &objectName, const QString &text);

// A question placed and shown the same way, its two buttons captioned by
// what they do. "No" is the default and Escape's answer; the box is complete
// before it is shown, so that Escape finds its button. The captions stay with
// the text, also through a change of language.
QMessageBox *openQuestion(QWidget *window, const QString &objectName, const QString &text, const QString &yes,
                          const QString &no);

// Puts a shown notice back into that corner, after it changed its own size.
void keepBesideClock(QWidget *notice, const QWidget *window);
