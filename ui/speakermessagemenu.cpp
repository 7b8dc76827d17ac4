#include "speakermessagemenu.h"

#include "notice.h"
#include "speakermessage.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

SpeakerMessageMenu::SpeakerMessageMenu(QWidget *window, SpeakerMessage *message, QMenu *menu, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_message(message)
    , m_submenu(menu->addMenu(QStringLiteral("話者へのメッセージ")))
{
    m_submenu->setObjectName(QStringLiteral("SpeakerMessageMenu"));
    const QStringList presets = SpeakerMessage::presets();
    for (const QString &text : presets) {
        QAction *a = m_submenu->addAction(text, this, [this, text] { m_message->show(text); });
        a->setCheckable(true); // ticked while it is the message shown
        m_presets << a;
    }
    QAction *free = m_submenu->addAction(QStringLiteral("自由入力…"), this, &SpeakerMessageMenu::openFreeInput);
    free->setObjectName(QStringLiteral("SpeakerMessageFreeAction"));
    m_submenu->addSeparator();
    m_clear = m_submenu->addAction(QStringLiteral("メッセージを消す"), m_message, &SpeakerMessage::clear);
    m_clear->setObjectName(QStringLiteral("SpeakerMessageClearAction"));
    connect(m_message, &SpeakerMessage::changed, this, &SpeakerMessageMenu::follow);
    follow();
}

SpeakerMessageMenu::~SpeakerMessageMenu()
{
    delete m_input;
    delete m_submenu; // its actions with it
}

void SpeakerMessageMenu::follow()
{
    for (QAction *a : std::as_const(m_presets))
        a->setChecked(m_message->isShown() && a->text() == m_message->text());
    m_clear->setEnabled(m_message->isShown());
}

// Not modal: the clock, the buttons and the chair's keys go on working while
// the text is typed. Beside the clock, where the notices stand.
void SpeakerMessageMenu::openFreeInput()
{
    if (m_input) {
        m_input->raise();
        m_input->activateWindow();
        return;
    }
    auto *dialog = new QDialog(m_window);
    dialog->setObjectName(QStringLiteral("SpeakerMessageDialog"));
    dialog->setWindowTitle(QStringLiteral("話者へのメッセージ"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::NonModal);
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(new QLabel(
        QStringLiteral("話者用画面に表示する文（%1 字まで）").arg(SpeakerMessage::MaxLength), dialog));
    auto *text = new QLineEdit(dialog);
    text->setObjectName(QStringLiteral("SpeakerMessageText"));
    text->setMaxLength(SpeakerMessage::MaxLength);
    if (m_message->isShown())
        text->setText(m_message->text());
    layout->addWidget(text);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("表示"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    connect(dialog, &QDialog::accepted, this, [this, text] { m_message->show(text->text()); });
    m_input = dialog;
    dialog->show();
    keepBesideClock(dialog, m_window);
    text->setFocus();
}
