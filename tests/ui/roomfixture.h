#pragma once

#include "conferenceroom.h"
#include "formfixture.h"
#include "programmeroom.h"
#include "roommenu.h"
#include "speakercontrol.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>

#include <memory>

// A Form1 in its own folder with the room's features attached, active, with
// the keyboard focus where the window puts it.
class RoomFixture : public FormFixture
{
public:
    Form1 &startRoom()
    {
        Form1 &form = start();
        m_room = std::make_unique<ConferenceRoom>(&form, dir());
        form.activateWindow();
        if (!QTest::qWaitForWindowActive(&form))
            qFatal("the window did not become active");
        return form;
    }
    ~RoomFixture()
    {
        m_programme.reset();
        m_room.reset();
    }

    ConferenceRoom &room() { return *m_room; }

    // The session's programme attached to the room, as the program does,
    // with nothing opened yet.
    ProgrammeRoom &attachProgramme()
    {
        m_programme = std::make_unique<ProgrammeRoom>(&form(), m_room.get(), dir());
        return *m_programme;
    }
    ProgrammeRoom &programme() { return *m_programme; }

    // A file of the test's own in the fixture's folder; its path.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = QDir(dir()).filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    QAction *action(const char *name)
    {
        auto *a = m_room->menu()->menu()->findChild<QAction *>(QString::fromLatin1(name));
        if (!a)
            qFatal("no menu entry %s", name);
        return a;
    }

    // Presses from Ready: "1" Command1, "3" Command3, "." one tick.
    void run(const QString &presses)
    {
        for (const QChar c : presses) {
            if (c == QLatin1Char('.'))
                ticks(1);
            else
                click(c == QLatin1Char('1') ? "Command1" : "Command3");
        }
    }

private:
    std::unique_ptr<ConferenceRoom> m_room;
    std::unique_ptr<ProgrammeRoom> m_programme;
};
