#pragma once

#include <QObject>

#include <functional>

class QWidget;

// The measured side of the start-up benchmark, shared by the timer's window
// and the minimal one-label program so both are timed the same way.
class FirstPaint : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void painted();

protected:
    // Lets the watched clock paint its first frame, then prints the time
    // ("painted <CLOCK_MONOTONIC ns>") once.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_seen = false;
};

// Shows `window` maximised and runs the event loop until `clock` has painted
// once; with memoryTicks > 0 then prints the resident memory, runs `tick`
// that many times from the event loop and prints it again.
int runToFirstPaint(QWidget *window, QWidget *clock, const std::function<void()> &tick, int memoryTicks);

// Shows `window` maximised and, from its first paint, runs the event loop for
// `seconds` with `everySecond` (when given) called once a second on a precise
// timer, as a clock does: the whole process's cost is read from outside.
int holdAfterFirstPaint(QWidget *window, QWidget *clock, const std::function<void()> &everySecond, int seconds);

// The value of `--NAME VALUE` on the command line, 0 without one.
int intArgument(int argc, char *argv[], const char *name);
bool hasArgument(int argc, char *argv[], const char *name);

// The --memory-ticks value of the command line, 0 without one.
int memoryTicksArgument(int argc, char *argv[]);

// Prints "mark_<name> <CLOCK_MONOTONIC ns>": a step of the start-up reached.
void printMark(const char *name);
