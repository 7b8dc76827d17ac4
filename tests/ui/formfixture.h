#pragma once

#include "form1.h"

#include <QCheckBox>
#include <QDir>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

// A Form1 started in a fresh, empty directory of its own (so it finds no
// settings file unless the test writes one first), shown at a fixed size.
class FormFixture
{
public:
    FormFixture() : m_previous(QDir::currentPath())
    {
        QDir::setCurrent(m_dir.path());
    }
    ~FormFixture()
    {
        m_form.reset();
        QDir::setCurrent(m_previous);
    }

    QString dir() const { return m_dir.path(); }

    Form1 &start(int width = 1024, int height = 738)
    {
        return show(std::make_unique<Form1>(), width, height);
    }

    // The window reading its running time from `clock`.
    Form1 &start(const SteadyClock &clock)
    {
        return show(std::make_unique<Form1>(clock), 1024, 738);
    }

    // A window made and shown by the test itself, in this fixture's folder.
    Form1 &adopt(std::unique_ptr<Form1> form)
    {
        m_form = std::move(form);
        return *m_form;
    }

    Form1 &form() { return *m_form; }
    const TimerState &state() { return m_form->state(); }

    template<typename T = QWidget>
    T *find(const char *name)
    {
        T *w = m_form->findChild<T *>(QString::fromLatin1(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }

    QString text(const char *name)
    {
        if (auto *box = m_form->findChild<QLineEdit *>(QString::fromLatin1(name)))
            return box->text();
        if (auto *button = m_form->findChild<QAbstractButton *>(QString::fromLatin1(name)))
            return button->text();
        return find<QLabel>(name)->text();
    }

    bool shown(const char *name) { return !find(name)->isHidden(); }

    // "T--": talk banner shown, the other two hidden.
    QString banners()
    {
        return QString(shown("Label17") ? 'T' : '-') + (shown("Label9") ? 'D' : '-')
            + (shown("Label15") ? 'O' : '-');
    }

    void click(const char *name) { QTest::mouseClick(find(name), Qt::LeftButton); }

    void typeInto(const char *name, const QString &text, bool enter)
    {
        QLineEdit *box = find<QLineEdit>(name);
        QTest::mouseClick(box, Qt::LeftButton); // empties it and recalculates
        typeText(box, text);
        if (enter)
            QTest::keyClick(box, Qt::Key_Return);
    }

    // Typed on the keyboard, or committed by an input method for full-width
    // text, as a Japanese input method delivers it.
    static void typeText(QWidget *box, const QString &text)
    {
        if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 128; })) {
            QTest::keyClicks(box, text);
            return;
        }
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QCoreApplication::sendEvent(box, &commit);
    }

    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            m_form->Timer1_Timer();
    }

private:
    Form1 &show(std::unique_ptr<Form1> form, int width, int height)
    {
        m_form = std::move(form);
        m_form->resize(width, height);
        m_form->show();
        return *m_form;
    }

    QString m_previous;
    QTemporaryDir m_dir;
    std::unique_ptr<Form1> m_form;
};
