#pragma once

#include "burn/burnengine.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QStringList>

class QLabel;
class QProgressBar;
class QPushButton;

// "Burning in progress": the progress of a batch, shown while the engine
// burns. It stays on top of the other windows, has no close box, and is the
// engine's observer: the bar counts the files begun, the label names the
// file, and the time taken and the time left (once a few files are done)
// follow. Between files, and every 40 ms while the engine waits for a file,
// it lets the program handle input, which is when "Cancel" is seen.
//
//     TfrmBrandDialog progress(this);
//     progress.setEngine(&engine);
//     progress.show();
//     BurnResult result = engine.run(files, &progress);
//     if (result.status == BurnResult::Completed) progress.Finish();
class TfrmBrandDialog : public QDialog, public BurnObserver
{
    Q_OBJECT
public:
    explicit TfrmBrandDialog(QWidget *parent = nullptr);

    // The batch a confirmed Cancel stops.
    void setEngine(BurnEngine *engine) { m_engine = engine; }

    void ShowFileName(const QString &text);
    void SetFileCount(int count);
    void StepProgress();
    // Leaves the top, says "Burning completed succesfully" (with what the
    // batch noticed about single files) and closes the window.
    void Finish();

    // The user confirmed that the burn should stop.
    bool Cancelled() const { return m_cancelled; }
    // What the window shows, for those who read it out.
    QString fileName() const { return m_fileName; }
    int position() const;
    int maximum() const;
    QString timeText() const;
    // Notes the engine made about single files, "path: text" each.
    const QStringList &notices() const { return m_notices; }

    // --- BurnObserver --------------------------------------------------------
    void fileCount(int count) override;
    void fileStarting(int index, const QString &path) override;
    void fileDone(int index, const QString &source, const QString &written) override;
    void notice(int index, const QString &path, const QString &text) override;
    void waiting() override;

public Q_SLOTS:
    // Escape asks as "Cancel" does.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Button1Click();
    void setStaysOnTop(bool onTop);
    void showElidedFileName();
    void updateTimes(bool force);
    void letInputIn();

    QLabel *Label1 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QLabel *lblElapsed = nullptr;
    QLabel *lblTimeLeft = nullptr;
    QPushButton *Button1 = nullptr;

    BurnEngine *m_engine = nullptr;
    QString m_fileName;
    QStringList m_notices;
    QElapsedTimer m_clock;
    qint64 m_timesShownAt = -1;
    int m_count = 0;
    int m_done = 0;
    bool m_cancelled = false;
    bool m_asking = false;
    bool m_closing = false;
    bool m_placed = false;
};
