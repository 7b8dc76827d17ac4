/*
 * Edits the settings for joining a conference, typed or read from a file, and hands them on
 * through joinRequested(); connecting and saving are left to the receiver. The constructor builds
 * the fields, retranslate() words them, and setSettings() and settings() carry values in and out.
 * Messages share one line under the fields, and both kinds of file choice share m_dialog, so
 * opening one closes the other. followRun() keeps the window and that dialog off the clock.
 */
#include "conferencejoinwindow.h"

#include "besideclock.h"

#include <QCheckBox>
#include <QEvent>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

ConferenceJoinWindow::ConferenceJoinWindow(QWidget *form)
    : QWidget(form, Qt::Window)
    , m_form(form)
{
    setObjectName(QStringLiteral("ConferenceJoinWindow"));
    setWindowModality(Qt::NonModal);
    // Closing destroys the window and whatever was typed in it, so an outside pointer to it has to
    // notice the deletion, as a QPointer does.
    setAttribute(Qt::WA_DeleteOnClose);

    auto *form_ = new QFormLayout;
    m_host = new QLineEdit(this);
    m_host->setObjectName(QStringLiteral("ConferenceHost"));
    m_port = new QSpinBox(this);
    m_port->setObjectName(QStringLiteral("ConferencePort"));
    // Port 0 cannot be entered, and the upper end is the largest value the quint16 in settings()
    // holds.
    m_port->setRange(1, 65535);
    m_tls = new QCheckBox(this);
    m_tls->setObjectName(QStringLiteral("ConferenceTls"));
    QWidget *caRow = nullptr;
    m_caFile = addPath("ConferenceCaFile", QT_TR_NOOP("CA 証明書のファイル"), &caRow);
    m_user = new QLineEdit(this);
    m_user->setObjectName(QStringLiteral("ConferenceUser"));
    QWidget *passwordRow = nullptr;
    m_passwordFile = addPath("ConferencePasswordFile", QT_TR_NOOP("パスワードのファイル"), &passwordRow);
    m_conference = new QLineEdit(this);
    m_conference->setObjectName(QStringLiteral("ConferenceId"));
    m_room = new QLineEdit(this);
    m_room->setObjectName(QStringLiteral("ConferenceRoomName"));
    m_plain = new QCheckBox(this);
    m_plain->setObjectName(QStringLiteral("ConferencePlain"));
    // Labels are made without a caption and returned, so that retranslate() can word them now and
    // after each change of language.
    const auto row = [this, form_](const char *name, QWidget *field) {
        auto *label = new QLabel(this);
        label->setObjectName(QLatin1String(name));
        label->setBuddy(field);
        form_->addRow(label, field);
        return label;
    };
    m_hostLabel = row("ConferenceHostLabel", m_host);
    m_portLabel = row("ConferencePortLabel", m_port);
    form_->addRow(QString(), m_tls);
    m_caLabel = row("ConferenceCaFileLabel", caRow);
    m_userLabel = row("ConferenceUserLabel", m_user);
    m_passwordLabel = row("ConferencePasswordFileLabel", passwordRow);
    m_conferenceLabel = row("ConferenceIdLabel", m_conference);
    m_roomLabel = row("ConferenceRoomNameLabel", m_room);
    // Its caption is the window's longest: across both columns, so that the
    // window fits a small screen with the caption whole.
    form_->addRow(m_plain);

    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("ConferenceJoinProblem"));
    // File names and reasons from elsewhere appear here; as plain text, angle brackets in them are
    // shown rather than taken as formatting.
    m_problem->setTextFormat(Qt::PlainText);
    m_problem->setWordWrap(true);
    m_problem->hide();

    m_read = new QPushButton(this);
    m_read->setObjectName(QStringLiteral("ConferenceReadFile"));
    m_join = new QPushButton(this);
    m_join->setObjectName(QStringLiteral("ConferenceJoin"));
    m_join->setDefault(true);
    m_close = new QPushButton(this);
    m_close->setObjectName(QStringLiteral("ConferenceJoinClose"));
    connect(m_read, &QPushButton::clicked, this, &ConferenceJoinWindow::readOrganisersFile);
    // The window stays open after the click: ConferenceLink closes it once the join is accepted,
    // or answers through showProblem() with the fields intact.
    connect(m_join, &QPushButton::clicked, this, [this] { emit joinRequested(settings()); });
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_read);
    buttons->addStretch();
    buttons->addWidget(m_join);
    buttons->addWidget(m_close);

    auto *layout = new QVBoxLayout(this);
    // form_ and buttons were made without a parent; adding them here gives them their owner.
    layout->addLayout(form_);
    layout->addWidget(m_problem);
    layout->addLayout(buttons);
    // These two touch nearly all the widgets, so they come after the last one is made.
    retranslate();
    setSettings(ConferenceSettings());
}

void ConferenceJoinWindow::retranslate()
{
    setWindowTitle(tr("会議全体に参加"));
    m_hostLabel->setText(tr("ブローカー:"));
    m_portLabel->setText(tr("ポート:"));
    m_tls->setText(tr("TLS で暗号化する"));
    m_caLabel->setText(tr("CA 証明書:"));
    m_userLabel->setText(tr("ユーザー名:"));
    m_passwordLabel->setText(tr("パスワードのファイル:"));
    m_conferenceLabel->setText(tr("会議 ID:"));
    m_roomLabel->setText(tr("会場名:"));
    m_room->setPlaceholderText(tr("例: B会場"));
    m_plain->setText(tr("暗号化なし・パスワードなしの接続を認める（本部の指示があるときだけ）"));
    m_read->setText(tr("読み込む…"));
    m_read->setToolTip(tr("本部から配られた設定ファイルを読み込みます"));
    m_join->setText(tr("参加"));
    m_close->setText(tr("閉じる"));
    for (QPushButton *choose : std::as_const(m_chooseButtons))
        choose->setText(tr("選ぶ…"));
    // Only the window's own lines have a wording to run again; a text given to showProblem() stays
    // in the language it came in.
    if (m_lineWording)
        m_problem->setText(m_lineWording());
}

void ConferenceJoinWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

// `title` (marked for translation) names the file dialog.
QLineEdit *ConferenceJoinWindow::addPath(const char *name, const char *title, QWidget **row)
{
    *row = new QWidget(this);
    // The row owns the field and its button and is what the form layout takes; the caller keeps
    // the returned field to read and set the path.
    auto *field = new QLineEdit(*row);
    field->setObjectName(QString::fromLatin1(name));
    auto *choose = new QPushButton(*row);
    choose->setObjectName(QString::fromLatin1(name) + QStringLiteral("Choose"));
    m_chooseButtons.append(choose);
    // The lambda keeps the title's pointer, not a copy, so it must outlive the window, as a string
    // literal does. Translating at the click gives the language of that moment.
    connect(choose, &QPushButton::clicked, this, [this, field, title] { this->choose(field, tr(title)); });
    auto *layout = new QHBoxLayout(*row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field);
    layout->addWidget(choose);
    return field;
}

// Replaces every field, unsaved edits included. The enabled flag has no field: whatever comes in,
// settings() gives back true.
void ConferenceJoinWindow::setSettings(const ConferenceSettings &s)
{
    m_host->setText(s.host);
    m_port->setValue(s.port);
    m_tls->setChecked(s.tls);
    m_caFile->setText(s.caFile);
    m_user->setText(s.user);
    m_passwordFile->setText(s.passwordFile);
    m_conference->setText(s.conference);
    m_room->setText(s.room);
    m_plain->setChecked(s.plainAllowed);
}

ConferenceSettings ConferenceJoinWindow::settings() const
{
    // Paths typed by hand are taken from the folder the timer started in.
    const auto absolute = [](const QString &path) {
        const QString p = path.trimmed();
        // Empty or blank stays empty, meaning no file; resolved, it would become the folder
        // itself. Started in /home/chair, "ca.pem" gives /home/chair/ca.pem, while an absolute
        // path keeps its own folder.
        return p.isEmpty() ? p : QFileInfo(QDir::current(), p).absoluteFilePath();
    };
    ConferenceSettings s;
    s.host = m_host->text().trimmed();
    s.port = quint16(m_port->value());
    s.tls = m_tls->isChecked();
    s.caFile = absolute(m_caFile->text());
    s.user = m_user->text().trimmed();
    s.passwordFile = absolute(m_passwordFile->text());
    s.conference = m_conference->text().trimmed();
    s.room = m_room->text().trimmed();
    s.plainAllowed = m_plain->isChecked();
    s.enabled = true;
    return s;
}

void ConferenceJoinWindow::showProblem(const QString &text)
{
    // A wording left from an earlier line would overwrite this text at the next change of
    // language.
    m_lineWording = nullptr;
    showLine(text, true);
}

void ConferenceJoinWindow::showLine(const std::function<QString()> &wording, bool problem)
{
    // Kept to be called again later, so a wording must hold its values by copy, never by reference
    // to a caller's locals.
    m_lineWording = wording;
    showLine(wording(), problem);
}

void ConferenceJoinWindow::showLine(const QString &text, bool problem)
{
    QPalette p = m_problem->palette();
    // The label serves both errors and good news, so the colour is set each time. The ordinary one
    // comes from the window's palette, since the label's own may still be red.
    p.setColor(QPalette::WindowText, problem ? QColor(0xC0, 0x00, 0x00) : palette().color(QPalette::WindowText));
    m_problem->setPalette(p);
    m_problem->setText(text);
    m_problem->setVisible(!text.isEmpty());
    // The line may have appeared, gone or wrapped differently, which changes the height needed.
    adjustSize();
}

void ConferenceJoinWindow::followRun(bool running)
{
    keepOffTheClock(this, m_form, running, m_putAway);
    // The dialog has a flag of its own because either window may cover the clock without the
    // other; with no dialog open the call does nothing.
    keepOffTheClock(m_dialog, m_form, running, m_dialogPutAway);
}

void ConferenceJoinWindow::choose(QLineEdit *field, const QString &title)
{
    // The old dialog deletes itself on closing, as newFileDialog() arranges, so m_dialog can
    // simply be pointed at the new one.
    if (m_dialog)
        m_dialog->close();
    auto *dialog = newFileDialog(this, title, QFileDialog::AcceptOpen);
    dialog->setObjectName(QStringLiteral("ConferenceFileDialog"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    const QFileInfo now(field->text());
    // A field holding /media/usb/ca.pem opens the dialog in /media/usb; a relative path is
    // resolved from the current folder, as in settings().
    dialog->setDirectory(field->text().isEmpty() ? QDir::currentPath() : now.absolutePath());
    // Cancelling emits no fileSelected, so the field then keeps its text.
    connect(dialog, &QFileDialog::fileSelected, field, &QLineEdit::setText);
    m_dialog = dialog;
    showBesideClock(dialog, m_form);
}

void ConferenceJoinWindow::readOrganisersFile()
{
    if (m_dialog)
        m_dialog->close();
    auto *dialog = newFileDialog(this, tr("本部の設定ファイルを読み込む"), QFileDialog::AcceptOpen);
    dialog->setObjectName(QStringLiteral("ConferenceFileDialog"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setDirectory(QDir::currentPath());
    dialog->setNameFilter(tr("設定ファイル (*.ini *.cfg *.conf);;すべてのファイル (*)"));
    connect(dialog, &QFileDialog::fileSelected, this, &ConferenceJoinWindow::takeFile);
    m_dialog = dialog;
    showBesideClock(dialog, m_form);
}

void ConferenceJoinWindow::takeFile(const QString &file)
{
    const ConferenceSettingsLoad load = readConferenceSettings(file);
    // Both failures return before setSettings(), so a bad file never disturbs what is already in
    // the fields.
    if (!load.problem.isEmpty()) {
        showProblem(load.problem);
        return;
    }
    // A file can be read without a problem and still have no conference section, so this needs its
    // own message.
    if (!load.present) {
        showLine([file] { return tr("「%1」に [conference] の設定がありません。").arg(file); }, true);
        return;
    }
    setSettings(load.settings);
    // Reading a file only fills the fields; nothing is joined until the chair has looked at them
    // and pressed the button.
    showLine([file] { return tr("「%1」を読み込みました。内容を確かめて「参加」を押してください。").arg(file); }, false);
}
