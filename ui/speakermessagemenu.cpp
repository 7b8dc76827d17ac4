/*
 * Builds the submenu from which the chair sends, types or clears the message, and keeps its ticks
 * and words in step with SpeakerMessage and the language. Commands run one way, from the actions
 * and the free text's dialog to m_message; its changed signal comes back to follow(), which sets
 * the ticks and enables the clear entry. The actions are created without text and worded by
 * retranslate(), at construction and at each change of language. The submenu and the dialog belong
 * to other widgets that may go first, hence the guarded pointers.
 */
#include "speakermessagemenu.h"

#include "language.h"
#include "notice.h"
#include "programmenumbers.h"
#include "speakermessage.h"
#include "wordedbuttonbox.h"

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
    , m_submenu(menu->addMenu(QString()))
{
    m_submenu->setObjectName(QStringLiteral("SpeakerMessageMenu"));
    const qsizetype presets = SpeakerMessage::presets().size();
    for (qsizetype i = 0; i < presets; ++i) {
        QAction *a = m_submenu->addAction(QString());
        a->setObjectName(QStringLiteral("SpeakerMessagePresetAction%1").arg(i + 1));
        a->setCheckable(true); // ticked while it is the message shown
        // The text as the menu shows it now, in the interface's language.
        connect(a, &QAction::triggered, this, [this, a] { m_message->show(a->data().toString()); });
        m_presets << a;
    }
    m_free = m_submenu->addAction(QString(), this, &SpeakerMessageMenu::openFreeInput);
    m_free->setObjectName(QStringLiteral("SpeakerMessageFreeAction"));
    m_submenu->addSeparator();
    m_clear = m_submenu->addAction(QString(), m_message, &SpeakerMessage::clear);
    m_clear->setObjectName(QStringLiteral("SpeakerMessageClearAction"));
    connect(m_message, &SpeakerMessage::changed, this, &SpeakerMessageMenu::follow);
    connect(languageNotifier(), &LanguageNotifier::changed, this, &SpeakerMessageMenu::retranslate);
    // Must come last: it writes through m_free and m_clear, which are unset until the lines above.
    retranslate();
}

SpeakerMessageMenu::~SpeakerMessageMenu()
{
    // The dialog is the window's child, not this object's, and would otherwise stay open after it.
    delete m_input;
    delete m_submenu; // its actions with it
}

// The presets are the program's texts: in the interface's language. A
// message already shown stays as it was sent.
void SpeakerMessageMenu::retranslate()
{
    if (!m_submenu)
        return; // the room's menu went first, and its entries with it
    m_submenu->setTitle(tr("話者へのメッセージ"));
    const QStringList presets = SpeakerMessage::presets();
    for (qsizetype i = 0; i < m_presets.size(); ++i) {
        // value() gives an empty text, not a failure, should the list ever be shorter than when
        // the actions were made.
        const QString text = presets.value(i);
        m_presets.at(i)->setText(text);
        // Kept equal to the text, since this is what a click sends and what follow() compares.
        m_presets.at(i)->setData(text);
    }
    m_free->setText(tr("自由入力…"));
    m_clear->setText(tr("メッセージを消す"));
    if (m_input)
        retranslateFreeInput();
    // A shown preset whose wording differs in the new language no longer matches its entry and
    // loses its tick; switching back restores it.
    follow();
}

void SpeakerMessageMenu::follow()
{
    // Matched by text, not by which entry was clicked, so a typed message equal to a preset ticks
    // that preset too.
    for (QAction *a : std::as_const(m_presets))
        a->setChecked(m_message->isShown() && a->data().toString() == m_message->text());
    m_clear->setEnabled(m_message->isShown());
}

void SpeakerMessageMenu::retranslateFreeInput()
{
    m_input->setWindowTitle(tr("話者へのメッセージ"));
    // Found by the object name given in openFreeInput(); the two must stay the same.
    if (auto *hint = m_input->findChild<QLabel *>(QStringLiteral("SpeakerMessageHint")))
        hint->setText(tr("話者用画面に表示する文（%1 字まで）")
                          .arg(shownNumber(SpeakerMessage::MaxLength)));
}

// Not modal: the clock, the buttons and the chair's keys go on working while
// the text is typed. Beside the clock, where the notices stand.
void SpeakerMessageMenu::openFreeInput()
{
    // One dialog at a time: asking again brings it forward with what has been typed so far.
    if (m_input) {
        m_input->raise();
        m_input->activateWindow();
        return;
    }
    auto *dialog = new QDialog(m_window);
    dialog->setObjectName(QStringLiteral("SpeakerMessageDialog"));
    // Accepting or cancelling deletes the dialog as well, which sets m_input back to null, so the
    // next request builds a new one.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::NonModal);
    auto *layout = new QVBoxLayout(dialog);
    auto *hint = new QLabel(dialog);
    hint->setObjectName(QStringLiteral("SpeakerMessageHint"));
    layout->addWidget(hint);
    auto *text = new QLineEdit(dialog);
    text->setObjectName(QStringLiteral("SpeakerMessageText"));
    text->setMaxLength(SpeakerMessage::MaxLength);
    if (m_message->isShown())
        text->setText(m_message->text());
    layout->addWidget(text);
    auto *buttons = new WordedButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->setObjectName(QStringLiteral("SpeakerMessageButtons"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("SpeakerMessageShow"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("SpeakerMessageCancel"));
    buttons->setWording([buttons] {
        buttons->button(QDialogButtonBox::Ok)->setText(tr("表示"));
        buttons->button(QDialogButtonBox::Cancel)->setText(tr("キャンセル"));
    });
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // The line edit can still be read here, because Qt defers the deletion until after this
    // signal.
    connect(dialog, &QDialog::accepted, this, [this, text] { m_message->show(text->text()); });
    // Set before the wording, as retranslateFreeInput() uses m_input unchecked.
    m_input = dialog;
    retranslateFreeInput();
    dialog->show();
    keepBesideClock(dialog, m_window);
    text->setFocus();
}
