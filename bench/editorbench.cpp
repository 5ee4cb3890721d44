// What the editor window costs while the user works in it: opening a
// 24-megapixel example picture, and each mouse move while a 600 × 150 text
// stampel is dragged over it or placed anew. Run by bench/editor.sh, which
// builds it; it runs on the offscreen platform, painting into the same raster
// backing store a desktop session paints into, without showing anything.
//
//     bench_editor WORK_DIR [SOURCE_PHOTO] [MOVES]
//
// WORK_DIR serves as the program folder (the script lays "empty.gif" there)
// and receives the example (6000 × 4000, JPEG quality 90, baseline) and the
// stampel; SOURCE_PHOTO, when given, is scaled up into the example with a
// fine grain added, so that it decodes like a camera's photo; without one a
// synthetic picture with the same grain is used. Prints one Markdown table.

#include "app/frmmain.h"
#include "editor/dragobject.h"
#include "editor/exampleview.h"
#include "editor/frmbrandmerk.h"
#include "model/brandmerk.h"
#include "model/codecs/codecs.h"
#include "model/tsbitmap.h"
#include "platform/error.h"
#include "platform/files.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kExampleWidth = 6000;
constexpr int kExampleHeight = 4000;

// A photo-like picture: the source scaled up (or smooth gradients), plus a
// fine random grain of a few levels, which makes JPEG work as on a real
// 24-megapixel photo rather than on a blurred enlargement.
TSBitmap makeExample(const QString &source)
{
    QImage picture;
    if (!source.isEmpty())
        picture.load(source);
    if (!picture.isNull()) {
        picture = picture.convertToFormat(QImage::Format_RGB888)
                      .scaled(kExampleWidth, kExampleHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } else {
        picture = QImage(kExampleWidth, kExampleHeight, QImage::Format_RGB888);
        for (int y = 0; y < kExampleHeight; ++y) {
            uchar *row = picture.scanLine(y);
            for (int x = 0; x < kExampleWidth; ++x) {
                row[3 * x] = uchar(60 + 120 * x / kExampleWidth);
                row[3 * x + 1] = uchar(90 + 100 * y / kExampleHeight);
                row[3 * x + 2] = uchar(140 + 60 * (x + y) / (kExampleWidth + kExampleHeight));
            }
        }
    }
    QRandomGenerator grain(24);
    TSBitmap example(kExampleWidth, kExampleHeight);
    for (int y = 0; y < kExampleHeight; ++y) {
        const uchar *in = picture.constScanLine(y);
        uchar *out = example.scanLine(y);
        for (int x = 0; x < kExampleWidth; ++x) {
            const int noise = int(grain.bounded(9u)) - 4;
            for (int c = 0; c < 3; ++c) // RGB in, BGR out
                out[3 * x + c] = uchar(std::clamp(in[3 * x + 2 - c] + noise, 0, 255));
        }
    }
    return example;
}

// A credit line as users make them: 600 × 150, white text with a shadow on a
// keyed-out background, 30 % see-through.
void makeStampel(TBrandmerk &stampel)
{
    stampel.SetTekst(QStringLiteral("\u00A9 2024 Korvel Photography\r\nAll rights reserved"));
    stampel.Font.name = QStringLiteral("Liberation Sans");
    stampel.Font.color = 0x00FAFAFA;
    stampel.Font.style = 1; // bold
    stampel.Shadow = true;
    stampel.ShadowColor = 0x00404040;
    stampel.SetAlignment(2);
    stampel.SetWidth(600);
    stampel.SetHeight(150);
    stampel.SetColor(0x0000FF00);
    stampel.SetTransparent(true);
    stampel.SetSeeThrough(30);
    stampel.SetAnchor(akRight | akBottom);
    stampel.SetRight(40);
    stampel.SetBottom(40);
    stampel.Changed(1);
}

struct Stats
{
    double median = 0;
    double p95 = 0;
    double worst = 0;
};

Stats stats(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    Stats s;
    s.median = ms[ms.size() / 2];
    s.p95 = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
    s.worst = ms.back();
    return s;
}

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

void sendMouse(QWidget *target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Lets the window paint what the last step changed, as the event loop does
// between two mouse events.
void paintPending()
{
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_editor WORK_DIR [SOURCE_PHOTO] [MOVES]\n");
        return 2;
    }
    const QDir work(QString::fromLocal8Bit(argv[1]));
    const QString source = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const int moves = argc > 3 ? std::max(20, atoi(argv[3])) : 300;
    const QString examplePath = work.filePath(QStringLiteral("example-24mp.jpg"));
    const QString markPath = work.filePath(QStringLiteral("credit.bmk"));

    try {
        {
            const TSBitmap example = makeExample(source);
            Jpeg::writeFile(example, examplePath, 90);
            TBrandmerk stampel;
            makeStampel(stampel);
            stampel.SaveToFile(markPath);
        }

        // The editor in the main window's frame, as the program opens it.
        Files::setProgramFolder(work.path());
        QFile settings(work.filePath(QStringLiteral("stampel.ini")));
        if (!settings.open(QIODevice::WriteOnly) || settings.write("[setting]\ntip=0\n") < 0)
            throw StampelError(QStringLiteral("Unable to write to %1").arg(settings.fileName()));
        settings.close();
        TfrmMain main;
        main.resize(1280, 1024);
        main.show();
        auto *editorWindow = new TfrmBrandmerk(&main.settings());
        main.addEditorWindow(editorWindow);
        TfrmBrandmerk &editor = *editorWindow;
        editor.Brandmerk()->LoadFromFile(markPath);
        editor.ShowEditor();
        paintPending();

        // Opening: decoding, the window's maximizing, the placement and the
        // first paint.
        std::vector<double> opening;
        for (int round = 0; round < 3; ++round) {
            editor.ShowExample(QString());
            paintPending();
            QElapsedTimer timer;
            timer.start();
            editor.ShowExample(examplePath);
            main.repaint();
            opening.push_back(msSince(timer));
            if (!editor.exampleError().isEmpty())
                throw StampelError(editor.exampleError());
        }
        paintPending();

        TDragObject *control = editor.MarkControl();
        const QPoint grab = control->rect().center();

        // Dragging: each move shifts the control and repaints what it uncovered
        // and where it now stands (frame and distances).
        std::vector<double> dragging;
        sendMouse(control, QEvent::MouseMove, grab, Qt::NoButton);
        sendMouse(control, QEvent::MouseButtonPress, grab, Qt::LeftButton);
        paintPending();
        for (int i = 0; i < moves; ++i) {
            const QPoint step(i % 40 < 20 ? -7 : 7, i % 20 < 10 ? -3 : 3);
            QElapsedTimer timer;
            timer.start();
            sendMouse(control, QEvent::MouseMove, grab + step, Qt::LeftButton);
            paintPending();
            dragging.push_back(msSince(timer));
        }
        sendMouse(control, QEvent::MouseButtonRelease, grab, Qt::NoButton);
        paintPending();

        // Placing anew at every move: the stampel blended with the photo at its
        // new place by the burn's code, and the view repainted.
        std::vector<double> placing;
        TBrandmerk *stampel = editor.Brandmerk();
        const int right = stampel->Right();
        for (int i = 0; i < moves; ++i) {
            QElapsedTimer timer;
            timer.start();
            stampel->SetRight(right + (i % 40 < 20 ? i % 20 : 20 - i % 20) * 5);
            editor.RefreshView();
            paintPending();
            placing.push_back(msSince(timer));
        }

        // Re-rendering from scratch at every move: the text laid out and
        // drawn again (as when it is edited), blended and repainted.
        std::vector<double> rerendering;
        for (int i = 0; i < moves; ++i) {
            QElapsedTimer timer;
            timer.start();
            stampel->SetTekst(i % 2 ? QStringLiteral("\u00A9 2024 Korvel Photography\r\nAll rights reserved")
                                    : QStringLiteral("\u00A9 2024 Korvel Photography\r\nAll rights reserved."));
            editor.RefreshView();
            paintPending();
            rerendering.push_back(msSince(timer));
        }
        stampel->Changed(0);

        const auto row = [](const char *what, int count, const Stats &s) {
            std::printf("| %s | %d | %.2f | %.2f | %.2f |\n", what, count, s.median, s.p95, s.worst);
        };
        std::printf("| step | runs | median ms | 95th percentile ms | worst ms |\n|---|---|---|---|---|\n");
        row("open the 24-megapixel example (decode, place, paint)", int(opening.size()), stats(opening));
        row("drag: one mouse move, repainted", moves, stats(dragging));
        row("place anew: blend at the new place, repaint", moves, stats(placing));
        row("re-render: lay out and draw the text, blend, repaint", moves, stats(rerendering));
    } catch (const StampelError &error) {
        std::fprintf(stderr, "bench_editor: %s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}
