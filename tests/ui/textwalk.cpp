/*
 * Walks the widgets and menus of the running application and lists texts that are in the wrong
 * language or don't fit where they are drawn. problems() gathers the widgets and sends visible
 * ones to walkWidget and menus to walkMenu; these pass each text, with its place from where(), to
 * checkLanguage and, where there is a fixed room for it, to checkFits. Findings collect in
 * m_problems, and the texts seen in m_texts. Windows have to be shown before the walk, and text
 * that belongs to the user has to be given to the constructor, or it is reported like a caption.
 */
#include "textwalk.h"

#include "toolkit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QTableView>
#include <QTreeView>
#include <QtMath>

#include <algorithm>

namespace {

// Latin words a Japanese caption may hold: the product's name and version,
// and the language's own name in the language menu.
const QStringList LatinNames = {QStringLiteral("Tavrin"), QStringLiteral("ver"), QStringLiteral("English"),
                                QStringLiteral("Language")};

// A doubled ampersand stands for a real one, so it is parked as \x01 while the single ones go:
// "Save && &Quit" becomes "Save & Quit". Measured with its markers left in, a caption would seem
// too wide.
QString withoutMnemonics(QString text)
{
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// With AutoText a QLabel decides by the text itself, so the same Qt test is asked here; otherwise
// tags would be read as English words.
bool isRich(const QLabel *label)
{
    return label->textFormat() == Qt::RichText
        || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
}

QString plainOf(const QString &html)
{
    QTextDocument doc;
    doc.setHtml(html);
    return doc.toPlainText();
}

QString windowName(const QWidget *window)
{
    if (!window->objectName().isEmpty())
        return window->objectName();
    if (!window->windowTitle().isEmpty())
        return QStringLiteral("\"%1\"").arg(window->windowTitle());
    return QString::fromLatin1(window->metaObject()->className());
}

// The model's texts, its children's too, up to a few hundred.
void cellTexts(const QAbstractItemModel *model, const QModelIndex &parent, QList<QPair<QString, QString>> &out)
{
    // At most 200 rows are read under one parent. The limit of 2000 counts entries, two for each
    // cell, and is looked at only between rows, so the last row may go a little past it.
    const int rows = std::min(model->rowCount(parent), 200);
    const int columns = model->columnCount(parent);
    for (int r = 0; r < rows && out.size() < 2000; ++r) {
        for (int c = 0; c < columns; ++c) {
            const QModelIndex i = model->index(r, c, parent);
            const QString at = QStringLiteral("cell %1,%2").arg(r).arg(c);
            out.append({at, i.data(Qt::DisplayRole).toString()});
            out.append({at + QStringLiteral(" tool tip"), i.data(Qt::ToolTipRole).toString()});
        }
        // Children are looked for under the first column only. Their cells are numbered within
        // their own parent, so one label can occur more than once.
        const QModelIndex first = model->index(r, 0, parent);
        if (model->hasChildren(first))
            cellTexts(model, first, out);
    }
}

} // namespace

// The order matters to englishWords: with "Room" and "Room Alpha" as data, taking the shorter
// first would leave "Alpha" behind to be reported.
TextWalk::TextWalk(Language language, QStringList userData)
    : m_language(language)
    , m_userData(std::move(userData))
{
    // The longest first, so that data holding other data is taken whole.
    std::sort(m_userData.begin(), m_userData.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
}

// Full-width Latin letters and digits count as Japanese too, so they are reported in an English
// window. The last range lies beyond 16 bits and can match only when a whole code point is passed.
bool TextWalk::isJapanese(char32_t c)
{
    return (c >= 0x3000 && c <= 0x30FF)      // Japanese punctuation, hiragana, katakana
        || (c >= 0x31F0 && c <= 0x31FF)      // small katakana
        || (c >= 0x3400 && c <= 0x4DBF)      // kanji
        || (c >= 0x4E00 && c <= 0x9FFF)
        || (c >= 0xF900 && c <= 0xFAFF)
        || (c >= 0xFF00 && c <= 0xFFEF)      // full-width and half-width forms
        || (c >= 0x20000 && c <= 0x2FFFF);
}

// Cuts the text into unbroken Japanese runs and returns those that no user data contains, joined
// by spaces. With "山田 太郎" as data, "山田" alone passes, but "山田さん" is returned, since the data must
// hold the whole run and not the other way round.
QString TextWalk::foreignJapanese(const QString &text) const
{
    QStringList foreign;
    QString run;
    const auto endRun = [&] {
        if (run.isEmpty())
            return;
        const bool theUsers = std::any_of(m_userData.begin(), m_userData.end(),
                                          [&](const QString &data) { return data.contains(run); });
        if (!theUsers)
            foreign << run;
        run.clear();
    };
    // Whole code points, so that a kanji stored as a surrogate pair is tested as one character.
    for (const char32_t c : text.toUcs4()) {
        if (isJapanese(c))
            run += QString::fromUcs4(&c, 1);
        else
            endRun();
    }
    // A run that reaches the end of the text has no other character after it to close it.
    endRun();
    return foreign.join(QLatin1Char(' '));
}

// User data is replaced by a space, not removed, so its neighbours don't join into a new word. A
// token with a digit or one of the listed signs is passed over whole. From "CSVファイルをOpen" only
// "Open" is returned: "CSV" is all capitals. Single letters are ignored, and LatinNames is matched
// with its case, so "language" is reported where "Language" is not.
QStringList TextWalk::englishWords(const QString &given) const
{
    QString text = given;
    for (const QString &data : m_userData)
        text.replace(data, QStringLiteral(" "));
    QStringList words;
    const QStringList tokens = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (const QString &token : tokens) {
        // File names, addresses, keys and versions are written as they are.
        if (token.contains(QRegularExpression(QStringLiteral("[./:@\\\\_=0-9]"))))
            continue;
        for (const QRegularExpressionMatch &m : QRegularExpression(QStringLiteral("[A-Za-z]{2,}")).globalMatch(token)) {
            const QString word = m.captured();
            if (word == word.toUpper() || LatinNames.contains(word))
                continue; // acronyms (CSV, QR, OK) and names
            words << word;
        }
    }
    return words;
}

// Names the widget by its path from the window down, then its class, as in "Settings > okButton
// (QPushButton)". The climb stops after six steps, so in a deeper window the path begins partway
// down.
QString TextWalk::where(const QWidget *widget)
{
    QStringList path;
    for (const QWidget *w = widget; w && path.size() < 6; w = w->parentWidget()) {
        if (w->isWindow()) {
            path.prepend(windowName(w));
            break;
        }
        path.prepend(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
    }
    return QStringLiteral("%1 (%2)").arg(path.join(QStringLiteral(" > ")),
                                         QString::fromLatin1(widget->metaObject()->className()));
}

// Both lists start anew at each call. Closed menus aren't visible, so they are set aside and
// walked whether open or not. A submenu is a QMenu widget of its own and so comes up in the same
// list; walkMenu needn't descend.
QStringList TextWalk::problems()
{
    m_problems.clear();
    m_texts.clear();
    const QWidgetList widgets = QApplication::allWidgets();
    QList<QMenu *> menus;
    for (QWidget *w : widgets) {
        if (auto *menu = qobject_cast<QMenu *>(w))
            menus << menu;
        else if (w->isVisible())
            walkWidget(w);
    }
    // Menus fill themselves as they open; a filled one is walked.
    for (QMenu *menu : menus)
        emit menu->aboutToShow();
    for (QMenu *menu : menus)
        walkMenu(menu);
    // allWidgets() promises no order; sorted, the texts of two walks can be compared.
    m_texts.sort();
    return m_problems;
}

// The first matching type takes the widget, so a kind that derives from another must come before
// it. Tool tips are checked for all types, and windows also get their title and size checked.
void TextWalk::walkWidget(QWidget *w)
{
    const QString at = where(w);
    checkLanguage(at + QStringLiteral(" tool tip"), w->toolTip());
    if (w->isWindow())
        checkWindow(w);
    if (auto *label = qobject_cast<QLabel *>(w)) {
        checkLabel(label);
    } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
        checkButton(button);
    } else if (auto *box = qobject_cast<QGroupBox *>(w)) {
        checkLanguage(at + QStringLiteral(" title"), box->title());
        const QString title = withoutMnemonics(box->title());
        checkFits(at + QStringLiteral(" title"), title, w, box->rect().adjusted(8, 0, -8, 0));
    } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        // The language of all entries is checked, but only the current one is measured, since it
        // alone is drawn in the closed box.
        for (int i = 0; i < combo->count(); ++i)
            checkLanguage(at + QStringLiteral(" entry %1").arg(i), combo->itemText(i));
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        opt.editable = combo->isEditable();
        opt.currentText = combo->currentText();
        const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
        // A file dialog's folder is the file system's path.
        if (!(qobject_cast<QFileDialog *>(combo->window()) && combo->objectName() == QLatin1String("lookInCombo")))
            checkFits(at, combo->currentText(), w, field);
    } else if (auto *spin = qobject_cast<QSpinBox *>(w)) {
        // The text a spin box shows sits in a QLineEdit inside it, which the walk meets as a
        // widget of its own and measures there.
        checkLanguage(at + QStringLiteral(" prefix"), spin->prefix());
        checkLanguage(at + QStringLiteral(" suffix"), spin->suffix());
        checkLanguage(at + QStringLiteral(" special value"), spin->specialValueText());
    } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        // This holds for editable boxes too, so what a test types into one has to be among the
        // user data.
        checkLanguage(at, edit->text());
        const int frame = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit) : 0;
        const QMargins m = edit->textMargins();
        const QRect room = edit->rect().adjusted(frame + 2 + m.left(), 0, -(frame + 2 + m.right()), 0);
        checkLanguage(at + QStringLiteral(" placeholder"), edit->placeholderText());
        // The placeholder is drawn only while the box is empty.
        if (edit->text().isEmpty())
            checkFits(at + QStringLiteral(" placeholder"), edit->placeholderText(), w, room);
        // A spin box's or a read-only box's text is the program's to fit.
        if (qobject_cast<QAbstractSpinBox *>(edit->parentWidget()) || edit->isReadOnly())
            checkFits(at, edit->text(), w, room);
    } else if (auto *tabs = qobject_cast<QTabBar *>(w)) {
        for (int i = 0; i < tabs->count(); ++i) {
            checkLanguage(at + QStringLiteral(" tab %1").arg(i), tabs->tabText(i));
            checkFits(at + QStringLiteral(" tab %1").arg(i), withoutMnemonics(tabs->tabText(i)), w,
                      tabs->tabRect(i).adjusted(4, 0, -4, 0));
        }
    } else if (auto *text = qobject_cast<QTextEdit *>(w)) {
        if (text->isReadOnly())
            checkLanguage(at, text->toPlainText());
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(w)) {
        if (plain->isReadOnly())
            checkLanguage(at, plain->toPlainText());
    } else if (auto *view = qobject_cast<QAbstractItemView *>(w); view && !qobject_cast<QHeaderView *>(w)) {
        walkItemView(view); // a header is walked with its view
    }
}

// Only the language is checked, as a QMenu sizes itself to its entries. The owner's path goes in
// front of the name, so menus with equal names can be told apart.
void TextWalk::walkMenu(QMenu *menu)
{
    QString name = !menu->objectName().isEmpty() ? menu->objectName()
                 : !menu->title().isEmpty()      ? withoutMnemonics(menu->title())
                                                 : QStringLiteral("context menu");
    if (QWidget *owner = menu->parentWidget())
        name = where(owner) + QStringLiteral(" > ") + name;
    const QList<QAction *> actions = menu->actions();
    for (QAction *a : actions) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        const QString at = QStringLiteral("menu %1 > %2").arg(name, a->objectName().isEmpty() ? withoutMnemonics(a->text())
                                                                                              : a->objectName());
        // The shortcut after a tab is the keyboard's, not a text.
        checkLanguage(at, withoutMnemonics(a->text()).section(QLatin1Char('\t'), 0, 0));
        // Without a tool tip of its own an action returns one made from its text; when the two are
        // equal, it has just been checked.
        if (a->toolTip() != withoutMnemonics(a->text()))
            checkLanguage(at + QStringLiteral(" tool tip"), a->toolTip());
    }
}

void TextWalk::walkItemView(QAbstractItemView *view)
{
    QAbstractItemModel *model = view->model();
    if (!model)
        return;
    const QString at = where(view);
    QHeaderView *header = nullptr;
    if (auto *table = qobject_cast<QTableView *>(view))
        header = table->horizontalHeader();
    else if (auto *tree = qobject_cast<QTreeView *>(view))
        header = tree->header();
    if (header && header->isVisible()) {
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int i = 0; i < header->count(); ++i) {
            if (header->isSectionHidden(i))
                continue;
            const QString text = model->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
            const QString column = at + QStringLiteral(" header %1").arg(i);
            checkLanguage(column, text);
            checkLanguage(column + QStringLiteral(" tool tip"), model->headerData(i, Qt::Horizontal, Qt::ToolTipRole).toString());
            // With a section of 80 px, a margin of 4 and a sort mark of 12, 72 px are left for the
            // text, or 56 in the column that carries the mark.
            int room = header->sectionSize(i) - 2 * margin;
            if (header->isSortIndicatorShown() && header->sortIndicatorSection() == i)
                room -= header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + margin;
            checkFits(column, text, header, QRect(0, 0, room, header->height()));
        }
    }
    // A file dialog's lists show the file system: names, sizes, types and
    // dates as the desktop gives them.
    if (qobject_cast<QFileDialog *>(view->window()))
        return;
    QList<QPair<QString, QString>> cells;
    cellTexts(model, view->rootIndex(), cells);
    for (const auto &[cell, text] : cells)
        checkLanguage(at + QLatin1Char(' ') + cell, text);
}

// Records every text that isn't blank, faulty or not, then looks for Japanese in an English
// program and for English words otherwise. Line breaks are spelled out in the message, so that a
// problem stays on one line.
void TextWalk::checkLanguage(const QString &where, const QString &text)
{
    if (text.trimmed().isEmpty())
        return;
    m_texts << where + QLatin1Char('\t') + text;
    const QString oneLine = QString(text).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    if (m_language == Language::English) {
        const QString japanese = foreignJapanese(text);
        if (!japanese.isEmpty())
            m_problems << QStringLiteral("%1: Japanese \"%2\" in \"%3\"").arg(where, japanese, oneLine);
    } else {
        const QStringList words = englishWords(text);
        if (!words.isEmpty())
            m_problems << QStringLiteral("%1: English \"%2\" in \"%3\"").arg(where, words.join(QLatin1Char(' ')), oneLine);
    }
}

// Expects text without mnemonic markers and uses only the size of room, not its position. The
// first line that is too wide ends the check, so one call adds at most one problem. For height,
// three lines in a font of height 15 and spacing 16 need 15 + 2 × 16 = 47 px.
void TextWalk::checkFits(const QString &where, const QString &text, const QWidget *w, const QRect &room)
{
    if (text.isEmpty())
        return;
    const QFontMetrics fm(w->font());
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const int need = fm.horizontalAdvance(line);
        if (need > room.width()) {
            m_problems << QStringLiteral("%1: cut off, \"%2\" needs %3 px of width, has %4")
                              .arg(where, line).arg(need).arg(room.width());
            return;
        }
    }
    // One line by its ink (the design's boxes are often lower than the
    // font's line), more lines by the font's spacing.
    const int height = lines.size() == 1 ? fm.tightBoundingRect(text).height()
                                         : fm.height() + fm.lineSpacing() * int(lines.size() - 1);
    if (height > room.height())
        m_problems << QStringLiteral("%1: cut off, \"%2\" needs %3 px of height, has %4")
                          .arg(where, QString(text).replace(QLatin1Char('\n'), QStringLiteral("\\n")))
                          .arg(height).arg(room.height());
}

void TextWalk::checkLabel(QLabel *label)
{
    if (label->text().isEmpty() || !label->pixmap().isNull())
        return;
    const QString at = where(label);
    const bool rich = isRich(label);
    const QString text = rich ? plainOf(label->text()) : label->text();
    checkLanguage(at, text);
    const int m = label->margin();
    QRect room = label->contentsRect().adjusted(m, m, -m, -m);
    // An indent narrows the room. A negative one means Qt's own choice, half the width of an x,
    // and applies only to a label with a frame.
    if (label->indent() > 0)
        room.setWidth(room.width() - label->indent());
    else if (label->indent() < 0 && label->frameWidth() > 0)
        room.setWidth(room.width() - label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2);
    if (!label->wordWrap()) {
        if (rich) {
            QTextDocument doc;
            doc.setDefaultFont(label->font());
            // The document's default margin would be added on every side and make a fitting text
            // look too large.
            doc.setDocumentMargin(0);
            doc.setHtml(label->text());
            const QSizeF need = doc.size();
            // Layout sizes are fractional, so half a pixel is let pass: 100.4 fits in 100, while
            // 100.6 is reported as 101.
            if (need.width() > room.width() + 0.5 || need.height() > room.height() + 0.5)
                m_problems << QStringLiteral("%1: cut off, \"%2\" needs %3x%4 px, has %5x%6")
                                  .arg(at, QString(text).replace(QLatin1Char('\n'), QStringLiteral("\\n")))
                                  .arg(qCeil(need.width())).arg(qCeil(need.height())).arg(room.width()).arg(room.height());
        } else {
            checkFits(at, text, label, room);
        }
        return;
    }
    // Wrapped: no unbreakable word wider than the label, and height enough
    // for every line at its width.
    const QFontMetrics fm(label->font());
    const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (const QString &word : words) {
        // One Japanese character is enough to count as breakable, since lines may break between
        // such characters without a space.
        const bool breakable = std::any_of(word.begin(), word.end(), [](QChar c) { return isJapanese(c.unicode()); });
        if (!breakable && fm.horizontalAdvance(word) > room.width()) {
            m_problems << QStringLiteral("%1: cut off, the word \"%2\" needs %3 px of width, has %4")
                              .arg(at, word).arg(fm.horizontalAdvance(word)).arg(room.width());
            return;
        }
    }
    // heightForWidth allows for the label's margin and frame itself, so it gets the full width and
    // is compared with the full height, not with room.
    const int need = label->heightForWidth(label->width());
    if (need > label->height())
        m_problems << QStringLiteral("%1: cut off, \"%2\" needs %3 px of height at its width %4, has %5")
                          .arg(at, QString(text).replace(QLatin1Char('\n'), QStringLiteral("\\n")))
                          .arg(need).arg(label->width()).arg(label->height());
}

void TextWalk::checkButton(QAbstractButton *button)
{
    const QString at = where(button);
    const QString text = withoutMnemonics(button->text());
    checkLanguage(at, text);
    if (text.isEmpty())
        return;
    QRect room;
    QStyleOptionButton opt;
    opt.initFrom(button);
    opt.text = button->text();
    // Button and CheckBox are asked for before the Qt classes, so that their own insets are used
    // even if they derive from one of those. dynamic_cast works whether or not a class carries
    // Q_OBJECT.
    if (dynamic_cast<Button *>(button)) {
        room = button->rect().adjusted(2, 2, -2, -2); // inside its border, pressed or focused
    } else if (dynamic_cast<CheckBox *>(button)) {
        room = button->rect().adjusted(20, 0, 0, 0);  // beside its box
    } else if (qobject_cast<QCheckBox *>(button)) {
        room = button->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, button);
    } else if (qobject_cast<QRadioButton *>(button)) {
        room = button->style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, button);
    } else if (qobject_cast<QPushButton *>(button)) {
        room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, button);
    } else if (auto *tool = qobject_cast<QToolButton *>(button)) {
        // Such a button draws its icon alone; its text is still checked for language above.
        if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull())
            return;
        room = button->rect().adjusted(3, 3, -3, -3);
    } else {
        room = button->rect();
    }
    // The icon stands before the text: one 16 px wide takes 20 px from the room.
    if (!button->icon().isNull() && !dynamic_cast<Button *>(button))
        room.setLeft(room.left() + button->iconSize().width() + 4);
    checkFits(at, text, button, room);
}

void TextWalk::checkWindow(QWidget *window)
{
    checkLanguage(where(window) + QStringLiteral(" title"), window->windowTitle());
    const QScreen *screen = window->screen();
    // Qt::ToolTip is made of several bits, one of which ordinary windows carry too, so all of them
    // have to be compared. A plain test for a non-zero result would leave out every window.
    if (!screen || (window->windowFlags() & Qt::ToolTip) == Qt::ToolTip)
        return;
    // Its size: where a window stands is its own rule's, what grows with
    // the language is its size.
    const QSize size = window->size();
    // The whole screen counts, without taking off task bars, and the window's size is taken
    // without its frame.
    const QSize room = screen->geometry().size();
    if (size.width() > room.width() || size.height() > room.height())
        m_problems << QStringLiteral("%1: larger than its screen %2, %3x%4 on %5x%6")
                          .arg(where(window), screen->name())
                          .arg(size.width()).arg(size.height()).arg(room.width()).arg(room.height());
}
