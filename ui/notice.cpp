#include "notice.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <utility>

namespace {

constexpr int Margin = 8;

void moveToCorner(QWidget *notice, const QWidget *window)
{
    const QRect area = window->geometry(); // the client area, in screen coordinates
    const int width = notice->frameGeometry().width();
    notice->move(area.right() + 1 - width - Margin, area.top() + Margin);
}

void showBesideClock(QWidget *notice, const QWidget *window)
{
    notice->adjustSize();
    moveToCorner(notice, window);
    notice->setAttribute(Qt::WA_ShowWithoutActivating);
    notice->show();
    moveToCorner(notice, window); // a message box takes its final size as it is shown
}

// Watches the timer's window for its notice: shows the notice once the
// window is on screen and follows the window's moves and resizes.
class NoticePlacement : public QObject
{
public:
    NoticePlacement(QWidget *notice, QWidget *window) : QObject(notice), m_notice(notice), m_window(window)
    {
        window->installEventFilter(this);
        if (window->isVisible())
            showBesideClock(notice, window);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window)
            return false;
        if (event->type() == QEvent::Show) {
            QTimer::singleShot(0, this, [this] {
                if (!m_notice->isVisible())
                    showBesideClock(m_notice, m_window);
            });
        } else if (event->type() == QEvent::Resize || event->type() == QEvent::Move) {
            keepBesideClock(m_notice, m_window);
        }
        return false;
    }

private:
    QWidget *m_notice;
    QWidget *m_window;
};

QString noticeTitle()
{
    return QCoreApplication::translate("Notice", "学会タイマー Tavrin");
}

// A change of language while a notice is open: its title follows, its text
// stays as shown, and so do a question's captions, which Qt would put back
// to its own words for the standard buttons. A button hears of the change
// after the button box has put its words up.
class NoticeTexts : public QObject
{
public:
    NoticeTexts(QMessageBox *notice, const QList<QAbstractButton *> &captioned) : QObject(notice), m_notice(notice)
    {
        notice->installEventFilter(this);
        for (QAbstractButton *button : captioned) {
            m_captions.append({button, button->text()});
            button->installEventFilter(this);
        }
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::LanguageChange)
            return false;
        if (watched == m_notice)
            m_notice->setWindowTitle(noticeTitle());
        for (const auto &[button, caption] : std::as_const(m_captions)) {
            if (watched == button)
                button->setText(caption);
        }
        return false;
    }

private:
    QMessageBox *m_notice;
    QList<std::pair<QAbstractButton *, QString>> m_captions;
};

QMessageBox *makeNotice(QMessageBox::Icon icon, QWidget *window, const QString &objectName, const QString &text,
                        QMessageBox::StandardButtons buttons)
{
    auto *notice = new QMessageBox(icon, noticeTitle(), text, buttons, window);
    notice->setObjectName(objectName);
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->setWindowModality(Qt::NonModal);
    return notice;
}

} // namespace

QMessageBox *openNotice(QWidget *window, const QString &objectName, const QString &text)
{
    QMessageBox *notice = makeNotice(QMessageBox::Warning, window, objectName, text, QMessageBox::Ok);
    new NoticeTexts(notice, {});
    new NoticePlacement(notice, window);
    return notice;
}

QMessageBox *openQuestion(QWidget *window, const QString &objectName, const QString &text, const QString &yes,
                          const QString &no)
{
    QMessageBox *question =
        makeNotice(QMessageBox::Question, window, objectName, text, QMessageBox::Yes | QMessageBox::No);
    question->button(QMessageBox::Yes)->setText(yes);
    question->button(QMessageBox::No)->setText(no);
    new NoticeTexts(question, {question->button(QMessageBox::Yes), question->button(QMessageBox::No)});
    question->setDefaultButton(QMessageBox::No);
    question->setEscapeButton(QMessageBox::No);
    new NoticePlacement(question, window);
    return question;
}

void keepBesideClock(QWidget *notice, const QWidget *window)
{
    if (notice && notice->isVisible())
        moveToCorner(notice, window);
}
