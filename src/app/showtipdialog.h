#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The "Tip!" dialog the main window shows once at its first activation while
// tips are on. The caller creates it without owner, calls ShowTip, stores
// ShowAtStartup in its setting and destroys it:
//
//     TShowTipDialog tip;
//     tip.ShowTip();
//     ShowTips = tip.ShowAtStartup();
class TShowTipDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TShowTipDialog(QWidget *parent = nullptr);

    // Draws one tip with equal chance from a generator seeded from the clock,
    // puts it in the text field and shows the dialog modally.
    void ShowTip();
    // False when "Do not show tips again" is ticked, however the dialog closed.
    bool ShowAtStartup() const;

    // The tip table. Indexes run from 0 to tipCount() - 1 (the tips are
    // numbered from 1 for people). The tip that invites questions ends with
    // `supportAddress` and a full stop.
    static int tipCount();
    static QString tipText(int index, const QString &supportAddress);
    // The tip a start whose clock read `seed` shows.
    static int tipForSeed(quint64 seed);

    // Puts tip `index` in the text field without showing the dialog.
    void setTip(int index);
    int currentTip() const { return m_tip; }
    QString supportAddress() const { return m_supportAddress; }

private:
    void createControls();

    QLabel *m_picture = nullptr;
    QLabel *m_heading = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QPushButton *Button1 = nullptr;
    QString m_supportAddress;
    int m_tip = -1;
};
