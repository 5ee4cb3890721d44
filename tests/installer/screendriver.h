#pragma once

// Plays the user of the installer's windows from inside a test: a list of
// steps, each waiting for its window (a modal dialog, a message box, the
// progress window) and then acting on it. The steps are polled from a
// zero-interval timer, so they are also seen inside nested event loops and
// inside the progress window's per-file message handling. Buttons that open
// further windows are clicked through the event queue, so no step blocks the
// next.
//
// With STAMPELIER_SCREENSHOT_DIR set, every window a step finds is saved
// there as <step>.png (and the whole screen as <step>-screen.png).

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>

#include <functional>

class ScreenDriver : public QObject
{
public:
    using Find = std::function<QWidget *()>;
    using Act = std::function<void(QWidget *)>;

    ScreenDriver()
    {
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, &ScreenDriver::poll);
        m_timer.start();
        m_sinceProgress.start();
    }

    void then(const QString &name, Find find, Act act = {})
    {
        m_steps.append({name, std::move(find), std::move(act)});
    }
    // Notes every time `find` sees a window, without acting on it.
    void watch(const QString &name, Find find) { m_watches.append({name, std::move(find), {}}); }

    bool done() const { return m_steps.isEmpty(); }
    const QStringList &seen() const { return m_seen; }

    static void click(QAbstractButton *button)
    {
        QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
    }

    template<typename T>
    static T *modal()
    {
        auto *widget = qobject_cast<T *>(QApplication::activeModalWidget());
        return widget && widget->isVisible() ? widget : nullptr;
    }

    template<typename T>
    static T *visible()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *found = qobject_cast<T *>(widget); found && found->isVisible())
                return found;
        }
        return nullptr;
    }

    // A step for the message box with `text`, answered with `button`.
    void answer(const QString &text, QMessageBox::StandardButton button, QMessageBox::Icon icon)
    {
        then(text, [text, icon]() -> QWidget * {
            auto *box = modal<QMessageBox>();
            return box && box->text() == text && box->icon() == icon ? box : nullptr;
        }, [button](QWidget *widget) {
            auto *box = static_cast<QMessageBox *>(widget);
            QAbstractButton *chosen = box->button(button);
            Q_ASSERT(chosen);
            click(chosen);
        });
    }

    // A step for the message box with `text`, answered with its button
    // labelled `buttonText`.
    void choose(const QString &text, const QString &buttonText)
    {
        then(text, [text]() -> QWidget * {
            auto *box = modal<QMessageBox>();
            return box && box->text() == text ? box : nullptr;
        }, [buttonText](QWidget *widget) {
            for (QAbstractButton *button : static_cast<QMessageBox *>(widget)->buttons()) {
                if (button->text() == buttonText) {
                    click(button);
                    return;
                }
            }
            qFatal("ScreenDriver: no button \"%s\"", qPrintable(buttonText));
        });
    }

    static void shoot(const QString &name, QWidget *widget)
    {
        const QString folder = qEnvironmentVariable("STAMPELIER_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        QString file = name;
        file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]+")), QStringLiteral("_"));
        widget->grab().save(folder + u'/' + file + QStringLiteral(".png"));
        if (QScreen *screen = QGuiApplication::primaryScreen())
            screen->grabWindow(0).save(folder + u'/' + file + QStringLiteral("-screen.png"));
    }

private:
    struct Step {
        QString name;
        Find find;
        Act act;
    };

    void poll()
    {
        if (m_shooting)
            return;
        for (const Step &watch : std::as_const(m_watches)) {
            if (watch.find() && (m_seen.isEmpty() || m_seen.last() != watch.name))
                m_seen.append(watch.name);
        }
        if (m_steps.isEmpty()) {
            m_sinceProgress.restart();
            return;
        }
        QWidget *widget = m_steps.first().find();
        if (!widget) {
            // A window that never comes would leave the test inside a modal
            // loop until the test runner's timeout; end it with the reason.
            if (m_sinceProgress.elapsed() > 20000)
                qFatal("ScreenDriver: still waiting for \"%s\"", qPrintable(m_steps.first().name));
            return;
        }
        const Step step = m_steps.takeFirst();
        m_seen.append(step.name);
        m_sinceProgress.restart();
        if (!qEnvironmentVariableIsEmpty("STAMPELIER_SCREENSHOT_DIR")) {
            // Give the window system time to show the window before the shot.
            m_shooting = true;
            QEventLoop settle;
            QTimer::singleShot(300, &settle, &QEventLoop::quit);
            settle.exec();
            m_shooting = false;
            shoot(step.name, widget);
        }
        if (step.act)
            step.act(widget);
    }

    QList<Step> m_steps;
    QList<Step> m_watches;
    QStringList m_seen;
    QTimer m_timer;
    QElapsedTimer m_sinceProgress;
    bool m_shooting = false;
};
