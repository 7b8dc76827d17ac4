#include "conferencejoinwindow.h"

#include "besideclock.h"

#include <QCheckBox>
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
    setWindowTitle(QStringLiteral("会議全体に参加"));
    setWindowModality(Qt::NonModal);
    setAttribute(Qt::WA_DeleteOnClose);

    auto *form_ = new QFormLayout;
    m_host = new QLineEdit(this);
    m_host->setObjectName(QStringLiteral("ConferenceHost"));
    m_port = new QSpinBox(this);
    m_port->setObjectName(QStringLiteral("ConferencePort"));
    m_port->setRange(1, 65535);
    m_tls = new QCheckBox(QStringLiteral("TLS で暗号化する"), this);
    m_tls->setObjectName(QStringLiteral("ConferenceTls"));
    QWidget *caRow = nullptr;
    m_caFile = addPath("ConferenceCaFile", QStringLiteral("CA 証明書のファイル"), &caRow);
    m_user = new QLineEdit(this);
    m_user->setObjectName(QStringLiteral("ConferenceUser"));
    QWidget *passwordRow = nullptr;
    m_passwordFile = addPath("ConferencePasswordFile", QStringLiteral("パスワードのファイル"), &passwordRow);
    m_conference = new QLineEdit(this);
    m_conference->setObjectName(QStringLiteral("ConferenceId"));
    m_room = new QLineEdit(this);
    m_room->setObjectName(QStringLiteral("ConferenceRoomName"));
    m_room->setPlaceholderText(QStringLiteral("例: B会場"));
    m_plain = new QCheckBox(QStringLiteral("暗号化なし・パスワードなしの接続を認める（本部の指示があるときだけ）"), this);
    m_plain->setObjectName(QStringLiteral("ConferencePlain"));
    form_->addRow(QStringLiteral("ブローカー:"), m_host);
    form_->addRow(QStringLiteral("ポート:"), m_port);
    form_->addRow(QString(), m_tls);
    form_->addRow(QStringLiteral("CA 証明書:"), caRow);
    form_->addRow(QStringLiteral("ユーザー名:"), m_user);
    form_->addRow(QStringLiteral("パスワードのファイル:"), passwordRow);
    form_->addRow(QStringLiteral("会議 ID:"), m_conference);
    form_->addRow(QStringLiteral("会場名:"), m_room);
    form_->addRow(QString(), m_plain);

    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("ConferenceJoinProblem"));
    m_problem->setTextFormat(Qt::PlainText);
    m_problem->setWordWrap(true);
    m_problem->hide();

    auto *read = new QPushButton(QStringLiteral("読み込む…"), this);
    read->setObjectName(QStringLiteral("ConferenceReadFile"));
    read->setToolTip(QStringLiteral("本部から配られた設定ファイルを読み込みます"));
    auto *join = new QPushButton(QStringLiteral("参加"), this);
    join->setObjectName(QStringLiteral("ConferenceJoin"));
    join->setDefault(true);
    auto *close = new QPushButton(QStringLiteral("閉じる"), this);
    close->setObjectName(QStringLiteral("ConferenceJoinClose"));
    connect(read, &QPushButton::clicked, this, &ConferenceJoinWindow::readOrganisersFile);
    connect(join, &QPushButton::clicked, this, [this] { emit joinRequested(settings()); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(read);
    buttons->addStretch();
    buttons->addWidget(join);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form_);
    layout->addWidget(m_problem);
    layout->addLayout(buttons);
    setSettings(ConferenceSettings());
}

QLineEdit *ConferenceJoinWindow::addPath(const char *name, const QString &title, QWidget **row)
{
    *row = new QWidget(this);
    auto *field = new QLineEdit(*row);
    field->setObjectName(QString::fromLatin1(name));
    auto *choose = new QPushButton(QStringLiteral("選ぶ…"), *row);
    choose->setObjectName(QString::fromLatin1(name) + QStringLiteral("Choose"));
    connect(choose, &QPushButton::clicked, this, [this, field, title] { this->choose(field, title); });
    auto *layout = new QHBoxLayout(*row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field);
    layout->addWidget(choose);
    return field;
}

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
    showLine(text, true);
}

void ConferenceJoinWindow::showLine(const QString &text, bool problem)
{
    QPalette p = m_problem->palette();
    p.setColor(QPalette::WindowText, problem ? QColor(0xC0, 0x00, 0x00) : palette().color(QPalette::WindowText));
    m_problem->setPalette(p);
    m_problem->setText(text);
    m_problem->setVisible(!text.isEmpty());
    adjustSize();
}

void ConferenceJoinWindow::followRun(bool running)
{
    keepOffTheClock(this, m_form, running, m_putAway);
    keepOffTheClock(m_dialog, m_form, running, m_dialogPutAway);
}

void ConferenceJoinWindow::choose(QLineEdit *field, const QString &title)
{
    if (m_dialog)
        m_dialog->close();
    auto *dialog = newFileDialog(this, title, QFileDialog::AcceptOpen);
    dialog->setObjectName(QStringLiteral("ConferenceFileDialog"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    const QFileInfo now(field->text());
    dialog->setDirectory(field->text().isEmpty() ? QDir::currentPath() : now.absolutePath());
    connect(dialog, &QFileDialog::fileSelected, field, &QLineEdit::setText);
    m_dialog = dialog;
    showBesideClock(dialog, m_form);
}

void ConferenceJoinWindow::readOrganisersFile()
{
    if (m_dialog)
        m_dialog->close();
    auto *dialog = newFileDialog(this, QStringLiteral("本部の設定ファイルを読み込む"), QFileDialog::AcceptOpen);
    dialog->setObjectName(QStringLiteral("ConferenceFileDialog"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setDirectory(QDir::currentPath());
    dialog->setNameFilter(QStringLiteral("設定ファイル (*.ini *.cfg *.conf);;すべてのファイル (*)"));
    connect(dialog, &QFileDialog::fileSelected, this, &ConferenceJoinWindow::takeFile);
    m_dialog = dialog;
    showBesideClock(dialog, m_form);
}

void ConferenceJoinWindow::takeFile(const QString &file)
{
    const ConferenceSettingsLoad load = readConferenceSettings(file);
    if (!load.problem.isEmpty()) {
        showProblem(load.problem);
        return;
    }
    if (!load.present) {
        showProblem(QStringLiteral("「%1」に [conference] の設定がありません。").arg(file));
        return;
    }
    setSettings(load.settings);
    showLine(QStringLiteral("「%1」を読み込みました。内容を確かめて「参加」を押してください。").arg(file), false);
}
