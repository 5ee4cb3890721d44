/*
 * Shows the stampel it owns as a picture in a label inside a frameless scroll area and sizes its
 * window around it. The constructor builds the widgets with a placeholder title, and ShowEditor
 * reads the stampel's file name and bitmap each time it is called, so the window reflects the
 * stampel as it is at that call.
 */
#include "app/stampelviewer.h"

#include "model/brandmerk.h"
#include "model/keyedimage.h"

#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>

TStampelViewer::TStampelViewer(QWidget *parent)
    : TEditorWindow(parent)
    , m_brandmerk(std::make_unique<TBrandmerk>())
{
    m_picture = new QLabel;
    m_picture->setObjectName(QStringLiteral("Image1"));
    m_picture->setAlignment(Qt::AlignCenter);
    m_view = new QScrollArea(this);
    m_view->setWidget(m_picture);
    m_view->setWidgetResizable(true);
    m_view->setFrameShape(QFrame::NoFrame);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setWindowTitle(QStringLiteral("Stampel - Unknown"));
}

TStampelViewer::~TStampelViewer() = default;

void TStampelViewer::ShowEditor()
{
    const QString fileName = m_brandmerk->FileName();
    setWindowTitle(QStringLiteral("Stampel - ")
                   + (fileName.isEmpty() ? QStringLiteral("Unknown") : QFileInfo(fileName).completeBaseName()));
    m_picture->setPixmap(QPixmap::fromImage(keyedImage(m_brandmerk->Bitmap())));
    m_picture->setAccessibleName(windowTitle());
    // Room for the stampel and a margin, within what the frame offers.
    const QSize wanted = m_picture->sizeHint() + QSize(40, 40);
    // A picture hinted at 100 × 50 asks for 140 × 90 and is raised to the 240 × 120 minimum;
    // inside an MDI area the result is then cut to the area's viewport.
    QSize size = wanted.expandedTo(QSize(240, 120));
    QMdiSubWindow *window = subWindow();
    if (window && window->mdiArea())
        size = size.boundedTo(window->mdiArea()->viewport()->size());
    // Inside an MDI area the sub-window frame is resized and shown, otherwise the viewer itself.
    QWidget *frame = window ? static_cast<QWidget *>(window) : this;
    frame->resize(size);
    frame->show();
}
