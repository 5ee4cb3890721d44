#pragma once

#include "app/makerinfo.h"

#include <QDialog>

class QLabel;
class QPushButton;

// The "About" box. The main window creates it once at start-up, shows it
// modally (exec) from Help > About, and keeps it, hidden, until the end.
// The maker's name, years and web address come from "maker.ini" beside the
// program (MakerInfo).
class TAboutBox : public QDialog
{
    Q_OBJECT
public:
    explicit TAboutBox(QWidget *parent = nullptr);

    const MakerInfo &maker() const { return m_maker; }

    // Asks the desktop to open the maker's web site in the user's browser;
    // what clicking the link does.
    void openWebSite();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void createControls();

    MakerInfo m_maker;
    QLabel *imgPhoto = nullptr;
    QLabel *imgIcon = nullptr;
    QLabel *lblProduct = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblCopyright = nullptr;
    QLabel *lblRights = nullptr;
    QLabel *lblWebAddress = nullptr;
    QPushButton *btnOK = nullptr;
};
