#pragma once

#include "conferencesettings.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The settings a room joins the conference with, to edit by hand or to read
// from a file the organisers handed out. Never modal. It asks for no
// password: only the file that holds it is named here.
class ConferenceJoinWindow : public QWidget
{
    Q_OBJECT

public:
    explicit ConferenceJoinWindow(QWidget *form);

    void setSettings(const ConferenceSettings &settings);
    // What the fields say now; `enabled` is true.
    ConferenceSettings settings() const;
    // What went wrong, in the window, as worded by the caller; empty: nothing.
    void showProblem(const QString &text);
    // Puts the window away while a talk is timed, if it is over the clock.
    void followRun(bool running);

signals:
    void joinRequested(const ConferenceSettings &settings);

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    QLineEdit *addPath(const char *name, const char *title, QWidget **row);
    void choose(QLineEdit *field, const QString &title);
    void readOrganisersFile();
    void takeFile(const QString &file);
    void showLine(const QString &text, bool problem);
    // A line of the window's own, worded again when the language changes.
    void showLine(const std::function<QString()> &wording, bool problem);

    QWidget *m_form;
    QLineEdit *m_host;
    QSpinBox *m_port;
    QCheckBox *m_tls;
    QLineEdit *m_caFile;
    QLineEdit *m_user;
    QLineEdit *m_passwordFile;
    QLineEdit *m_conference;
    QLineEdit *m_room;
    QCheckBox *m_plain;
    QLabel *m_problem;
    QLabel *m_hostLabel;
    QLabel *m_portLabel;
    QLabel *m_caLabel;
    QLabel *m_userLabel;
    QLabel *m_passwordLabel;
    QLabel *m_conferenceLabel;
    QLabel *m_roomLabel;
    QPushButton *m_read;
    QPushButton *m_join;
    QPushButton *m_close;
    QList<QPushButton *> m_chooseButtons;
    std::function<QString()> m_lineWording;
    QPointer<QFileDialog> m_dialog;
    bool m_putAway = false;
    bool m_dialogPutAway = false;
};
