#include "editor/frmtransparentcolordialog.h"

#include "model/tsbitmap.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPen>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QVBoxLayout>

namespace {

const QSize kWindowSize(668, 453);
constexpr int kButtonPanelHeight = 41;
// Where the picture view stands on an axis where it is not centred.
const QPoint kDesignPlace(0, 16);

} // namespace

// The picture view: the picture at its top left, a marker for the keyboard.
// The view is taller than the picture (see placeImage); what lies below the
// picture is no part of it and picks nothing.
class TPickView : public QWidget
{
public:
    explicit TPickView(TfrmTransparentColorDialog *dialog, QWidget *parent)
        : QWidget(parent)
        , m_dialog(dialog)
    {
        setObjectName(QStringLiteral("Image1"));
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::CrossCursor);
        setAccessibleName(QStringLiteral("Picture"));
        setAccessibleDescription(QStringLiteral("Click the colour that is to become transparent, "
                                                "or move with the arrow keys and press Space."));
    }

    // The keyboard's marker starts where the swatch's colour comes from.
    void setMarker(QPoint point) { m_marker = point; update(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, m_dialog->m_picture);
        if (!hasFocus())
            return;
        // A cross-hair round the pixel the keyboard will pick, black on
        // white so that it shows on any picture; the pixel itself stays in
        // sight. (A style's focus frame may draw nothing at all.)
        const QPoint at = m_marker;
        const auto arms = [&painter, at](int width, const QColor &color) {
            painter.setPen(QPen(color, width, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(at + QPoint(-kArm, 0), at + QPoint(-kGap, 0));
            painter.drawLine(at + QPoint(kGap, 0), at + QPoint(kArm, 0));
            painter.drawLine(at + QPoint(0, -kArm), at + QPoint(0, -kGap));
            painter.drawLine(at + QPoint(0, kGap), at + QPoint(0, kArm));
        };
        painter.translate(0.5, 0.5); // lines through pixel centres
        arms(3, Qt::white);
        arms(1, Qt::black);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        m_marker = event->position().toPoint();
        m_dialog->pick(m_marker);
        update();
    }
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        m_marker = event->position().toPoint();
        m_dialog->pickAndAccept(m_marker);
        update();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        const int step = event->modifiers() & Qt::ShiftModifier ? 10 : 1;
        QPoint move;
        switch (event->key()) {
        case Qt::Key_Left: move = QPoint(-step, 0); break;
        case Qt::Key_Right: move = QPoint(step, 0); break;
        case Qt::Key_Up: move = QPoint(0, -step); break;
        case Qt::Key_Down: move = QPoint(0, step); break;
        case Qt::Key_Space:
            m_dialog->pick(m_marker);
            return;
        default:
            QWidget::keyPressEvent(event);
            return;
        }
        const QRect picture = m_dialog->m_picture.rect();
        if (picture.isEmpty())
            return;
        m_marker = QPoint(qBound(0, m_marker.x() + move.x(), picture.width() - 1),
                          qBound(0, m_marker.y() + move.y(), picture.height() - 1));
        update();
    }
    void focusInEvent(QFocusEvent *) override { update(); }
    void focusOutEvent(QFocusEvent *) override { update(); }

private:
    static constexpr int kGap = 2; // from the picked pixel to the cross-hair
    static constexpr int kArm = 8;

    TfrmTransparentColorDialog *m_dialog;
    QPoint m_marker;
};

TfrmTransparentColorDialog::TfrmTransparentColorDialog(QWidget *parent)
    : QDialog(parent)
{
    createControls();
}

void TfrmTransparentColorDialog::createControls()
{
    setWindowTitle(QStringLiteral("Select color to be made transparent"));
    setFixedSize(kWindowSize);

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Image1 = new TPickView(this, Panel2);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setFixedHeight(kButtonPanelHeight);
    Label1 = new QLabel(QStringLiteral("The transparent color:"), Panel1);
    Shape2 = new QFrame(Panel1);
    Shape2->setObjectName(QStringLiteral("Shape2"));
    Shape2->setFixedSize(25, 25);
    Shape2->setFrameStyle(QFrame::Box | QFrame::Plain);
    Shape2->setAutoFillBackground(true);
    Shape2->setAccessibleName(QStringLiteral("The transparent color"));
    btnOK = new QPushButton(QStringLiteral("OK"), Panel1);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), Panel1);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout(Panel1);
    buttons->setContentsMargins(8, 2, 8, 2);
    buttons->addWidget(Label1);
    buttons->addWidget(Shape2);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel2, 1);
    layout->addWidget(Panel1);

    connect(btnOK, &QPushButton::clicked, this, [this] {
        m_result = true;
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        m_result = false;
        reject();
    });
}

void TfrmTransparentColorDialog::keyPressEvent(QKeyEvent *event)
{
    // Escape is Cancel, wherever the focus is; the close box (which also
    // rejects) keeps the result as it was.
    if (event->key() == Qt::Key_Escape) {
        btnCancel->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TfrmTransparentColorDialog::Execute(const TSBitmap &picture)
{
    m_result = false;
    m_picture = picture.toImage();
    setSwatch(picture.transparentColor() | kPictureColorFlag);
    static_cast<TPickView *>(Image1)->setMarker(QPoint(0, qMax(0, picture.height() - 1)));
    layout()->activate();
    placeImage(QSize(picture.width(), picture.height()));
    exec();
    return m_result;
}

void TfrmTransparentColorDialog::placeImage(QSize picture)
{
    // The view reaches the button panel's height plus 30 pixels below the
    // picture, and is centred by that size.
    const QSize view(picture.width(), picture.height() + kButtonPanelHeight + 30);
    QPoint place = kDesignPlace;
    if (view.width() < width())
        place.setX(width() / 2 - view.width() / 2);
    if (view.height() < Panel2->height())
        place.setY(Panel2->height() / 2 - view.height() / 2);
    Image1->setGeometry(QRect(place, view));
}

QRect TfrmTransparentColorDialog::imageGeometry() const
{
    return Image1->geometry();
}

void TfrmTransparentColorDialog::setSwatch(TColor color)
{
    m_color = color;
    QPalette palette = Shape2->palette();
    palette.setColor(QPalette::Window, toQColor(color));
    Shape2->setPalette(palette);
    const QString rgb = QStringLiteral("Red %1, green %2, blue %3")
                            .arg(colorRed(color))
                            .arg(colorGreen(color))
                            .arg(colorBlue(color));
    Shape2->setToolTip(rgb);
    Shape2->setAccessibleDescription(rgb);
}

void TfrmTransparentColorDialog::pick(QPoint point)
{
    // Only the picture's own pixels count; the rest of the view holds no
    // colour of the logo.
    if (!m_picture.rect().contains(point))
        return;
    setSwatch(fromQColor(m_picture.pixelColor(point)));
}

void TfrmTransparentColorDialog::pickAndAccept(QPoint point)
{
    if (!m_picture.rect().contains(point))
        return;
    pick(point);
    m_result = true;
}
