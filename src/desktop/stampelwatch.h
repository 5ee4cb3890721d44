#pragma once

#include <QObject>
#include <QString>

class QTimer;
class TBrandmerk;

// The editing side of a stampel that is open in an editor: while the
// stampel holds changes not saved its mark file carries the edit lock
// (status/modified = 1), so that another copy of the program asks before
// opening it; and the editor hears once that a burst of changes is over.
//
// Every change (TBrandmerk::Changed outside loading and saving) sets the
// lock to match at once, writing only when the file holds the other value:
// a drag or a typed word changes the stampel dozens of times a second. A
// write that fails leaves the change made; the error is kept for whoever
// made the change to report (lockError). changed() is emitted `delay`
// milliseconds after the last change of a burst.
//
// The changes made while the program handles one event (one click, one key,
// one dialog's answer) are one step of the user's: stepEnded() follows
// them once the event is handled, for the editor's undo history.
//
// The watch takes the stampel's OnModified for as long as it lives; it must
// go before the stampel does.
class StampelWatch : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDefaultDelay = 500;

    explicit StampelWatch(TBrandmerk *stampel, QObject *parent = nullptr);
    ~StampelWatch() override;

    TBrandmerk *stampel() const { return m_stampel; }

    int delay() const;
    void setDelay(int milliseconds);
    // Whether changed() is still to come.
    bool isPending() const;
    // Drops a changed() still to come (the stampel was loaded anew).
    void cancelPending();

    // Why the last write of the lock failed; empty when it did not.
    QString lockError() const { return m_lockError; }

Q_SIGNALS:
    void changed();
    void stepEnded();

private:
    void stampelModified(int kind);

    TBrandmerk *m_stampel;
    QTimer *m_timer;
    QString m_lockError;
    bool m_stepPending = false;
};
