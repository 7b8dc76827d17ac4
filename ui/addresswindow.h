#pragma once

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;

// The small window that tells the room where the clock is: the view's and
// the remote's addresses, each with a QR code for a phone's camera. It
// never takes the focus from the main window and stands where it covers
// nothing of it, until the user moves it.
class AddressWindow : public QWidget
{
    Q_OBJECT

public:
    explicit AddressWindow(QWidget *form);

    void setAddresses(const QString &view, const QString &remote, const QString &others);
    void setPages(int count);
    // Shows the window at the largest QR size that has a free place beside
    // the form; minimised when none has.
    void showBeside();

    QString viewAddress() const { return m_view; }
    QString remoteAddress() const { return m_remote; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setModuleSize(int pixels);

    QPointer<QWidget> m_form;
    QString m_view;
    QString m_remote;
    QLabel *m_viewCode = nullptr;
    QLabel *m_remoteHeading = nullptr;
    QLabel *m_remoteCode = nullptr;
    QLabel *m_viewText = nullptr;
    QLabel *m_remoteText = nullptr;
    QLabel *m_othersText = nullptr;
    QLabel *m_pages = nullptr;
    QPoint m_placedAt;
    bool m_placed = false;
};
