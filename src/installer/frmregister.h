#pragma once

#include <QDialog>

#include <exception>

class QLabel;
class QTimer;
class TInstallRunner;

// A small notice shown while the links or the registry entries are made. The
// work starts 100 ms after the window appears, so that the notice is painted
// before it.
class TfrmRegister : public QDialog
{
    Q_OBJECT
public:
    enum Job { ShortCuts, RegistryEntries };
    static constexpr int NoticeDelay = 100; // milliseconds

    explicit TfrmRegister(QWidget *parent = nullptr);

    // Shows the notice for `job`, does it and closes. A StampelError of the
    // runner passes through once the window is closed.
    void Execute(TInstallRunner &runner, Job job);

    QString notice() const;

protected:
    void showEvent(QShowEvent *event) override;

public Q_SLOTS:
    // The notice cannot be dismissed; it closes when the work is done.
    void reject() override {}

private:
    void tmrNoticeTimer();

    QLabel *imgPicture = nullptr;
    QLabel *lblNotice = nullptr;
    QTimer *m_timer = nullptr;
    TInstallRunner *m_runner = nullptr;
    Job m_job = ShortCuts;
    std::exception_ptr m_error;
};
