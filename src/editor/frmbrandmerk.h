#pragma once

#include "desktop/editorwindow.h"
#include "desktop/stampelwatch.h"
#include "editor/dragobject.h"
#include "model/brandmerk.h"
#include "model/tsbitmap.h"

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QToolButton;
class Settings;
class TExampleView;

// The editor window: one stampel, owned by the window, shown over an example
// picture of the user's choice exactly as a burn writes it at that place
// (the see-through blend against the picture's own pixels, the keyed-out
// background, the gray of a grayscale photo). The user picks the example in
// the strip at the top, drags the stampel to another place (which re-anchors
// it and sets its edge distances), opens the properties or a burn from the
// stampel's context menu, and is asked about unsaved changes on closing.
//
// The creator loads or assigns the stampel (Brandmerk()), adds the window to
// the main window's frame and calls ShowEditor.
class TfrmBrandmerk : public TEditorWindow
{
    Q_OBJECT
public:
    // `settings` holds the program's example list, which fills the combo box
    // and which Browse updates; null for a window without one.
    explicit TfrmBrandmerk(Settings *settings = nullptr, QWidget *parent = nullptr);
    ~TfrmBrandmerk() override;

    TBrandmerk *Brandmerk() const override { return m_brandmerk.get(); }
    StampelWatch *Watch() const override { return m_watch.get(); }
    // Around the example picture at its own size, once one is shown.
    QSize sizeHint() const override;

    // The main window's commands that the stampel's context menu offers:
    // "Edit" (the properties) and "Burn...".
    void setCommands(QAction *edit, QAction *burn);

    // Shows the window in its frame, sized around the example picture, with
    // its title.
    void ShowEditor();
    // Places the stampel again as its settings and the example now say,
    // repaints, and sets the title ("Stampel - " and the mark file's name
    // without folder and extension, "Stampel - Unknown" before it has one).
    void RefreshView() override;
    // Shows a picture file under the stampel; a path that is no file (the
    // entry "No example", an empty path) shows the empty picture "empty.gif"
    // of the program folder with the window fitted around it. A file that
    // cannot be read keeps the example shown and says why in the strip.
    void ShowExample(const QString &fileName);

    // The example shown: its path (empty for the empty picture) and pixels.
    QString examplePath() const { return m_examplePath; }
    const TSBitmap &example() const { return m_example; }
    // Why the last example chosen could not be shown; empty when it could.
    QString exampleError() const;

    // The stampel's last computed top-left position in pixels of the example.
    int MarkX() const { return m_markX; }
    int MarkY() const { return m_markY; }
    TDragObject *MarkControl() const { return m_markControl; }
    // The control left at the stampel's old place while it is dragged; null
    // otherwise.
    TDragObject *Placeholder() const { return m_placeholder; }

    // The editor's placement: the top left of a raster of size `raster` on a
    // picture of size `area`. Left or Right (Right winning), Top or Bottom
    // (Bottom winning), Center for what neither sets; what stays unset is 0.
    // Unlike a burn, a result of exactly 0 becomes the stored Left or Top,
    // so a stampel with neither Left, Right nor Center shows at its Left
    // distance where a burn puts it at the edge.
    static QPoint MarkPosition(TAnchors anchor, int left, int right, int top, int bottom, QSize area,
                               QSize raster);
    static QPoint MarkPosition(const TBrandmerk &stampel, QSize area, QSize raster);

    // The anchor set after a drop: `dropped` is where the stampel was let go,
    // `old` where it was picked up, `image` where the example picture lies,
    // all in one coordinate system. A centred stampel follows the direction
    // it was moved in (unmoved stays centred); any other is anchored to the
    // halves of the picture it lies in.
    static TAnchors AnchorsAfterDrop(TAnchors anchor, const QRect &dropped, const QRect &old, const QRect &image);

Q_SIGNALS:
    // A drop gave the stampel new anchors or distances; a properties window
    // showing it should show them again.
    void brandmerkPlaced(TBrandmerk *brandmerk);

protected:
    bool queryClose() override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    void createMarkControl();
    void fillExampleBox();

    void placeMark();
    void backgroundProvider(TSBitmap &target);
    TSBitmap burntAt(QPoint position, QSize size);
    // A stampel whose size follows the photo, on the example: drawn at the
    // size it has there (the burn's rule), with its placement there.
    bool placedOnExample() const;
    StampelSettings exampleSettings() const;
    QWidget *frameWindow();
    void fitWindowAroundExample();
    void showEmptyPicture();
    void bringMarkIntoView();
    void setExampleError(const QString &message);
    void selectExampleEntry(const QString &fileName);
    int exampleEntry(const QString &fileName) const;
    void updateTitle();

    void ComboBox1Activated(int index);
    void ComboBox1TextEntered();
    void SpeedButton1Click();
    void markPressed(TDragObject *control, Qt::MouseButton button, QPoint position);
    void markReleased(TDragObject *control, Qt::MouseButton button, QPoint position);
    void openContextMenu(QPoint globalPosition);
    void showError(const QString &message);

    Settings *m_settings;
    std::unique_ptr<TBrandmerk> m_brandmerk;
    std::unique_ptr<StampelWatch> m_watch; // after the stampel: goes first

    QWidget *Panel1 = nullptr;
    QLabel *Label1 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QLabel *m_errorLabel = nullptr;
    TExampleView *ScrollBox1 = nullptr;
    TDragObject *m_markControl = nullptr;
    QPointer<TDragObject> m_placeholder;
    QMenu *PopupMenu1 = nullptr;

    TSBitmap m_example;          // the picture shown, decoded as a burn decodes it
    QString m_examplePath;       // empty for the empty picture
    bool m_exampleGray = false;  // a grayscale JPEG: the burn grays the stampel
    TSBitmap m_scratch;          // the burn's blend raster, reused
    StampelRenderer m_exampleRenderer; // the stampel at its size on the example, when that differs
    QSize m_sizeAround;          // the window's size around the example
    int m_markX = 0;
    int m_markY = 0;
};
