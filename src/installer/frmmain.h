#pragma once

#include "installer/installrunner.h"

#include <QList>
#include <QWidget>

class QLabel;
class QTimer;

// The installer's background: a maximised window with a blue gradient and
// the product's logo in the middle of the screen. It owns the runner, reads
// the script beside the program when it is created, and a moment after it
// appears runs the installation: options, copying, links and registry,
// completion. At the end it closes, which ends the installer.
class TfrmMain : public QWidget
{
    Q_OBJECT
public:
    // How long the background stays alone before the options window opens
    // (milliseconds): long enough to see the logo when there is one.
    static constexpr int StartInterval = 10;
    static constexpr int StartIntervalWithLogo = 1000;

    // `scriptPath` empty: Install.ini in the program folder.
    explicit TfrmMain(const QString &scriptPath = QString(), QWidget *parent = nullptr);
    ~TfrmMain() override;

    TInstallRunner &runner() { return m_runner; }
    int startInterval() const;
    bool hasLogo() const;

    // The blue of every row of a screen `height` rows high, bottom row first:
    // the whole part of 255 + i * 255 / height, summed up row by row, of which
    // the low eight bits are the blue.
    static QList<int> gradientBlues(int height);

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void loadLogo();
    void tmrStartTimer();
    void runStartupSequence();

    TInstallRunner m_runner;
    QTimer *m_tmrStart = nullptr;
    QLabel *m_imgLogo = nullptr;
    bool m_busy = false;
};
