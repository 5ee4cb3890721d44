#pragma once

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>

// Answers the modal windows that come up while the code under test runs, one
// step per window, in order: a step gets the window and acts on it (clicks a
// button, closes it). Every message box seen is noted with its text, so a
// test can say which questions were asked. Windows beyond the steps are
// left alone (the test then hangs in exec(), and QTest's timeout names it).
class ModalScript : public QObject
{
public:
    using Step = std::function<void(QWidget *)>;

    explicit ModalScript(QList<Step> steps = {})
        : m_steps(std::move(steps))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
    }

    void add(Step step) { m_steps << std::move(step); }
    // Texts of the message boxes answered, in order.
    const QStringList &messages() const { return m_messages; }
    // Informative texts of those boxes.
    const QStringList &details() const { return m_details; }
    int remaining() const { return int(m_steps.size()); }

    // A step that presses a message box's button.
    static Step press(QMessageBox::StandardButton button)
    {
        return [button](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal))
                box->button(button)->click();
        };
    }
    // A step that runs `act` on the window, which must be a `T`.
    template<typename T>
    static Step on(std::function<void(T *)> act)
    {
        return [act](QWidget *modal) {
            if (T *window = qobject_cast<T *>(modal))
                act(window);
        };
    }

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == m_last || m_steps.isEmpty())
            return;
        m_last = modal;
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            m_messages << box->text();
            m_details << box->informativeText();
        }
        // Run from a timer of its own: a step that opens a further modal
        // window waits inside it, and this one must go on polling.
        QTimer::singleShot(0, modal, [step = m_steps.takeFirst(), modal] { step(modal); });
    }

    QList<Step> m_steps;
    QStringList m_messages;
    QStringList m_details;
    QPointer<QWidget> m_last;
    QTimer m_timer;
};
