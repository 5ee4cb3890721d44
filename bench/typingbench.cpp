// What typing into a text stampel costs the user-interface thread: keys are
// typed into the properties window's text box at a steady pace while an
// editor stand-in draws the stampel at every frame (16 ms), and the time the
// thread is awake (not waiting for events) is summed. Compared with a text box
// that writes every key straight into the stampel.
//
//     bench_typing [keys [folder]]    default 300 keys per run, mark files
//                                     in a temporary folder
//
// The stampel is 600 × 150 pixels with a mark file, so every change that
// reaches it also marks the file as being edited, as in the program.

#include "editor/frmeigenschappen.h"
#include "model/brandmerk.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

struct Result
{
    double busyPerKey = 0;  // ms the thread was awake, per key
    double longest = 0;     // ms of the longest awake stretch
    quint64 layouts = 0;    // times the stampel was laid out and drawn
};

// Times one run: `keys` keys at `paceMs`, typed into `box`.
Result run(TBrandmerk &b, QPlainTextEdit *box, int keys, int paceMs)
{
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    QElapsedTimer awake;
    double busy = 0;
    double longest = 0;
    bool counting = false;
    const auto woke = QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [&] { awake.start(); });
    const auto sleeps = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [&] {
        if (!counting || !awake.isValid())
            return;
        const double ms = awake.nsecsElapsed() / 1e6;
        busy += ms;
        longest = qMax(longest, ms);
    });

    // The editor draws what changed, once a frame.
    QTimer frame;
    frame.setTimerType(Qt::PreciseTimer);
    frame.setInterval(16);
    QObject::connect(&frame, &QTimer::timeout, [&b] { b.Bitmap(); });
    frame.start();

    const quint64 drawnBefore = b.DrawCount();
    box->setFocus();
    int typed = 0;
    QEventLoop loop;
    QTimer pace;
    pace.setTimerType(Qt::PreciseTimer);
    pace.setInterval(paceMs);
    QObject::connect(&pace, &QTimer::timeout, [&] {
        if (typed == keys) {
            pace.stop();
            // Let the last frame and the last write happen.
            QTimer::singleShot(100, &loop, &QEventLoop::quit);
            return;
        }
        QTest::keyClick(box, char('a' + typed % 26));
        ++typed;
    });
    counting = true;
    pace.start();
    loop.exec();
    counting = false;
    frame.stop();
    QObject::disconnect(woke);
    QObject::disconnect(sleeps);
    return {busy / keys, longest, b.DrawCount() - drawnBefore};
}

// A fresh stampel with its mark file in `folder`.
void prepare(TBrandmerk &b, const QTemporaryDir &folder, const QString &name)
{
    TBrandmerk made;
    made.SetWidth(600);
    made.SetHeight(150);
    made.SetTekst(QStringLiteral("© 2024 Korvel Studio "));
    const QString path = folder.filePath(name + QStringLiteral(".bmk"));
    made.SaveToFile(path);
    b.LoadFromFile(path);
    b.Bitmap();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The plain dispatcher says exactly when the thread goes to sleep and
    // wakes up; the GLib one does not around every wait.
    qputenv("QT_NO_GLIB", "1");
    QApplication app(argc, argv);
    const int keys = argc > 1 ? std::atoi(argv[1]) : 300;
    // On the disk the stampels live on: a write that syncs costs what it
    // costs there, not in memory.
    QTemporaryDir folder(argc > 2 ? QString::fromLocal8Bit(argv[2]) + QStringLiteral("/typing-XXXXXX")
                                  : QDir::tempPath() + QStringLiteral("/typing-XXXXXX"));
    if (!folder.isValid()) {
        std::fprintf(stderr, "bench_typing: cannot make a folder for the mark files\n");
        return 1;
    }

    std::printf("| pace | text box | busy ms per key | longest busy stretch, ms | layouts per 100 keys |\n");
    std::printf("|---|---|---|---|---|\n");
    for (int paceMs : {10, 60}) {
        const char *pace = paceMs == 10 ? "key repeat, a key every 10 ms" : "fast typing, a key every 60 ms";
        {
            TBrandmerk b;
            prepare(b, folder, QStringLiteral("window%1").arg(paceMs));
            TfrmEigenschappen properties;
            properties.ShowFor(&b);
            // The window's first paint is no part of typing.
            QTest::qWait(200);
            auto *memo = properties.findChild<QPlainTextEdit *>(QStringLiteral("Memo1"));
            memo->moveCursor(QTextCursor::End);
            const Result r = run(b, memo, keys, paceMs);
            std::printf("| %s | properties window (a write per frame) | %.3f | %.1f | %.0f |\n", pace, r.busyPerKey,
                        r.longest, 100.0 * r.layouts / keys);
        }
        {
            TBrandmerk b;
            prepare(b, folder, QStringLiteral("straight%1").arg(paceMs));
            QPlainTextEdit box;
            box.setPlainText(b.Tekst());
            box.moveCursor(QTextCursor::End);
            QObject::connect(&box, &QPlainTextEdit::textChanged, [&] { b.SetTekst(box.toPlainText()); });
            box.show();
            QTest::qWait(200);
            const Result r = run(b, &box, keys, paceMs);
            std::printf("| %s | written through at every key | %.3f | %.1f | %.0f |\n", pace, r.busyPerKey,
                        r.longest, 100.0 * r.layouts / keys);
        }
    }
    return 0;
}
