#pragma once

#include "language.h"

#include <QString>
#include <QStringList>

class QAbstractButton;
class QAbstractItemView;
class QLabel;
class QMenu;
class QWidget;

// Goes over every text a person can read in the application's windows as
// they stand now, and names each one that is in the other language or does
// not fit its widget:
//   - every shown widget: labels, buttons, check and radio boxes, group boxes'
//     titles, tabs, combo boxes' entries, spin boxes' prefixes and suffixes,
//     line edits' texts and placeholders, read-only text views, the headers
//     and cells of item views, tool tips, and the titles of shown windows;
//   - the entries of every menu the application holds, shown or not, after
//     each has been asked to fill itself (aboutToShow), submenus included;
//   - every shown window's size against its screen's.
// A text is in the wrong language
//   - in English: when it holds a Japanese character (kana, kanji, the
//     Japanese punctuation and full-width forms) outside the user's own data,
//     that is outside a run of such characters found in one of userData
//     (banners the chair wrote, a programme's contents, room names; a file
//     dialog's lists and folder, which show the file system, are not walked);
//   - in Japanese: when it holds a Latin word that is no file name, address,
//     acronym or a name the Japanese interface writes in Latin letters,
//     outside the user's data.
// A text is cut off when the widget's font draws it wider than the place the
// widget gives it (line by line), or taller; a word-wrapped label when it
// needs more height at its width than it has.
class TextWalk
{
public:
    TextWalk(Language language, QStringList userData);

    // Walks everything; the problems found, one line each, naming the
    // widget (its path of object names or classes, and its window).
    QStringList problems();
    // Every text seen, by where it was seen: for comparing two walks.
    QStringList texts() const { return m_texts; }

    static bool isJapanese(char32_t c);
    // The Japanese characters of text that are not the user's own data.
    QString foreignJapanese(const QString &text) const;
    // The Latin words of text that a Japanese interface would not show.
    QStringList englishWords(const QString &text) const;
    // Where `widget` is, for a message: "Window > Parent > Widget (Class)".
    static QString where(const QWidget *widget);

private:
    void walkWidget(QWidget *w);
    void walkMenu(QMenu *menu);
    void walkItemView(QAbstractItemView *view);
    void checkLanguage(const QString &where, const QString &text);
    void checkFits(const QString &where, const QString &text, const QWidget *w, const QRect &room);
    void checkLabel(QLabel *label);
    void checkButton(QAbstractButton *button);
    void checkWindow(QWidget *window);

    Language m_language;
    QStringList m_userData;
    QStringList m_problems;
    QStringList m_texts;
};
