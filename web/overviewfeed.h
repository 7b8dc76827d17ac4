#pragma once

#include <QByteArray>
#include <QObject>

// The grid of the organisers' screen as the browser page gets it: one text
// that says everything the page shows, and a signal when it may have
// changed. The service sends it only when it differs from the last one.
class OverviewFeed : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QByteArray message() const = 0;

signals:
    void changed();
};
