/*
 * Shows one tip from a fixed list of 39 in a modal, fixed-size dialog with a picture, a read-only
 * text box and a check box for turning tips off. The constructor reads the support address from
 * maker.ini beside the program once, for the dialog's lifetime. ShowTip seeds a generator from the
 * clock, picks an index through tipForSeed, fills the text with setTip and runs the dialog
 * modally. Afterwards the caller reads ShowAtStartup to learn whether tips stay on. tipText and
 * tipForSeed are static, so the choice and the wording can be checked without a dialog.
 */
#include "app/showtipdialog.h"

#include "app/makerinfo.h"
#include "desktop/appresources.h"
#include "desktop/screenplacement.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>

#include <chrono>
#include <iterator>

namespace {

// The tips as they stand, spelling included: people quote them to support.
// Tip 21 gets the maker's support address appended.
const char *const kTips[] = {
    /*  1 */ "When working on a text stampel using \"Shadow\" or \"Outline\", make sure the size of your stampel is large enough to show these textproperties.",
    /*  2 */ "It is possible to burn multiple stampels into one imagefile (e.g. combine text- and image-stampels).",
    /*  3 */ "By holding down key [Alt], and typing numpad [1] [8] [4], you get the © copyrights symbol.",
    /*  4 */ "A vertical text at the right side of an imagefile makes a perfect creditline.",
    /*  5 */ "By using option \"Transparancy\" in menu \"Stampel properties\" you can create a professional watermark.",
    /*  6 */ "If you intend to use imagefiles after stampeling on the internet, it is best to use fileformats .jpg, .png or .gif, because .bmp leads to large files.",
    /*  7 */ "When saving newly made stampels, you can create new directories and archive your stampels in an orderly manner.",
    /*  8 */ "By holding down key [Alt], and typing numpad [1] [6] [9], you get the ® registered symbol.",
    /*  9 */ "If you intend to make your imagefile unusable for third parties, create and burn a large, centered stampel in your imagefile.",
    /* 10 */ "You can choose from various fonts, colors and other font-options by selecting the \"Font\" button.",
    /* 11 */ "Placing a colored frame around your stampel makes it even more noticable.",
    /* 12 */ "It is advisable to check what your newly stampel will look like, by opening an example image before burning.",
    /* 13 */ "It is advisable to use logical names when creating new directories for saving your stampels.",
    /* 14 */ "By clicking the columnheaders \"Type\" and \"Modified\" the columns will be arranged alphabetically and by date.",
    /* 15 */ "If you want to make sure all text will be readable, choose your font color to be very distinctive from backgroundcolor.",
    /* 16 */ "When a stampel is shown in an example image, you can drag and drop your stampel to reposition.",
    /* 17 */ "When repositioning your stampel in an example image, the digits on the sides indicate distance to edges.",
    /* 18 */ "When selecting files, you can select multiple files at once by holding down the [Ctrl]key.",
    /* 19 */ "By selecting a new directory for saving your marked imagefiles, your original imagefiles remain untouched",
    /* 20 */ "By using the \"Window\" menu you can switch rapidly among opened stampels.",
    /* 21 */ "If at any time you would have any questions, please feel free to send them to",
    /* 22 */ "In a hurry? Option \"Close all\" in menu \"Stampel\" closes all windows immediately.",
    /* 23 */ "The \"Reopen\" option grants you access to latest created and edited stampels.",
    /* 24 */ "In order to proclaim your rights you can burn stampels with \"© All rights reserved\" your \"name\" and \"year\".",
    /* 25 */ "The icon of a stampelfile shows you if it is a text- or an imagestampel.",
    /* 26 */ "Best transparancy is achieved on little and distinct colors.",
    /* 27 */ "A newly created stampel can be opened and edited at any time later on.",
    /* 28 */ "When burning your stampel, best results are achieved when your imagefiles exceed stampel size.",
    /* 29 */ "It is advisable to choose logical names for your stampels, so you can relate to them.",
    /* 30 */ "The options \"Shaduw\" and \"Outline\" in menu \"Font\" give you the opportunity to stress your text.",
    /* 31 */ "Stampelfiles with extension .bmk can only be read by PC's with Stampelier 1.5 pro installed.",
    /* 32 */ "By holding down the [Shift] key when selecting files, and clicking the first and the last file, all files in between are selected ",
    /* 33 */ "Saving and arranging your original imagefiles in a standarddirectory will gain you speed and ease in working.",
    /* 34 */ "Fontsize is automatically adjusted to stampelsize.",
    /* 35 */ "You can burn your stampel in an unlimited amount of imagefiles at once.",
    /* 36 */ "Your companylogo with transparant backgroundcolor and 50% overall transparancy makes a distinctive and professional stampel.",
    /* 37 */ "When creating an image(picturefile) stampel, keep imagesize manageable.",
    /* 38 */ "It is advisable to position your stampel 1 or 2 pixels from the nearest edges.",
    /* 39 */ "By clicking the small example-image, you will get a full screen preview.",
};

// The zero-based index of tip 21 in kTips; tipText appends the support address to this entry only.
constexpr int kAskUsTip = 20;  // "If at any time you would have any questions ..."

} // namespace

TShowTipDialog::TShowTipDialog(QWidget *parent)
    : QDialog(parent)
{
    // Read on each construction, so a changed maker.ini shows in the next dialog made; a missing
    // file or key gives the default address.
    m_supportAddress = MakerInfo::load(MakerInfo::fileBesideProgram()).supportAddress;
    createControls();
    centreOnScreen(this);
}

void TShowTipDialog::createControls()
{
    initAppResources();
    setWindowTitle(QStringLiteral("Tip!"));
    setWindowIcon(programIcon());

    m_picture = new QLabel(this);
    m_picture->setPixmap(QPixmap(QStringLiteral(":/app/tip.png")));
    m_picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_heading = new QLabel(QStringLiteral("Tip!"), this);
    QFont headingFont = m_heading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.6);
    m_heading->setFont(headingFont);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    // Without focus, the memo leaves the keyboard with the OK button, so Enter accepts at once.
    Memo1->setFocusPolicy(Qt::NoFocus);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QPalette memoPalette = Memo1->palette();
    // The memo paints its text area with the palette's Base and Text roles, so swapping them for
    // the tooltip roles gives it the look of a note.
    memoPalette.setColor(QPalette::Base, memoPalette.color(QPalette::ToolTipBase));
    memoPalette.setColor(QPalette::Text, memoPalette.color(QPalette::ToolTipText));
    Memo1->setPalette(memoPalette);
    QFont memoFont = Memo1->font();
    memoFont.setPointSizeF(memoFont.pointSizeF() * 1.15);
    Memo1->setFont(memoFont);

    CheckBox1 = new QCheckBox(QStringLiteral("Do not show tips again"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    // OK only accepts; the check box is read later through ShowAtStartup, whichever way the dialog
    // was closed.
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    auto *grid = new QGridLayout(this);
    grid->setHorizontalSpacing(14);
    // The picture spans rows 0 and 1 of column 0; the stretches set below give column 1 and row 1,
    // that is the memo, all spare room inside the fixed size.
    grid->addWidget(m_picture, 0, 0, 2, 1);
    grid->addWidget(m_heading, 0, 1);
    grid->addWidget(Memo1, 1, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(CheckBox1);
    bottom->addStretch();
    bottom->addWidget(Button1);
    // The bottom row spans both columns, with the check box on the left and OK pushed to the right
    // by the stretch.
    grid->addLayout(bottom, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);

    // A fixed dialog: large enough for the longest tip without scrolling.
    setFixedSize(460, 250);
    Button1->setFocus();
}


int TShowTipDialog::tipCount()
{
    return int(std::size(kTips));
}

QString TShowTipDialog::tipText(int index, const QString &supportAddress)
{
    // Negative indexes and those from 39 up give an empty string instead of reading past the
    // array.
    if (index < 0 || index >= tipCount())
        return QString();
    QString text = QString::fromUtf8(kTips[index]);
    // Index 20 gets a space, the support address and a full stop after its text, so the sentence
    // ends with where to write.
    if (index == kAskUsTip)
        text += QLatin1Char(' ') + supportAddress + QLatin1Char('.');
    return text;
}

int TShowTipDialog::tipForSeed(quint64 seed)
{
    // The 64-bit seed is split into two 32-bit words, low word first; equal seeds therefore always
    // give the same tip.
    const quint32 words[2] = {quint32(seed), quint32(seed >> 32)};
    QRandomGenerator generator(words, 2);
    // bounded(39) yields 0 to 38, so every result is a valid index into kTips.
    return int(generator.bounded(quint32(tipCount())));
}

void TShowTipDialog::setTip(int index)
{
    // The index is kept as given; one out of range leaves the memo empty.
    m_tip = index;
    Memo1->setPlainText(tipText(index, m_supportAddress));
}

void TShowTipDialog::ShowTip()
{
    // The clock's count of nanoseconds since the epoch, cast to quint64, is the seed, so the tip
    // chosen differs from one showing to the next.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    setTip(tipForSeed(quint64(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count())));
    // exec blocks until OK or the close box ends the dialog; only then does ShowAtStartup tell the
    // user's final choice.
    exec();
}

bool TShowTipDialog::ShowAtStartup() const
{
    // True while the box is unchecked, meaning tips should be shown on later starts.
    return !CheckBox1->isChecked();
}
