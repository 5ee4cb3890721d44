// The burn window's speed, measured on the real window (offscreen):
//
//  1. the example: from the click on a 24-megapixel photo until the panel
//     shows it burnt, and the longest the window went without handling
//     events meanwhile;
//  2. the file list: from choosing a folder of 5,000 photos until the list
//     holds them all, and the longest the window went without handling
//     events meanwhile;
//  3. a burn of the same photos from the window (BurnFiles, with its
//     progress window) and by `stampel burn` with the same number of jobs,
//     alternated, best of N rounds.
//
//     bench_burnwindow WORK STAMPEL MARK BIG1 BIG2 ROUNDS PHOTO...
//
// WORK is a scratch folder; BIG1 and BIG2 are two 24-megapixel JPEG photos
// (two, so that no round finds the other's file in a cache of its own);
// the PHOTOs are burnt in part 3. Prints Markdown tables.

#include "burn/burnengine.h"
#include "burnwindows/folderfilemodel.h"
#include "burnwindows/frmbranddialog.h"
#include "burnwindows/frmbranden.h"
#include "burnwindows/frmformaatdialog.h"
#include "platform/files.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QListView>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <unistd.h>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The longest time between two turns of the event loop while it runs: how
// long a user would have waited for the window to answer.
class StallMeter : public QObject
{
public:
    StallMeter()
    {
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
    }
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_longest = 0;
        m_timer.start();
    }
    double stop()
    {
        m_timer.stop();
        return double(std::max(m_longest, m_clock.nsecsElapsed() - m_last)) / 1e6;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// Closes the completion box of a burn as soon as it shows.
void closeBoxesWhileRunning(QTimer &timer)
{
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Ok)->click();
    });
    timer.start();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs the event loop, blocking between events as the program does, until
// `done` holds (checked every millisecond) or a minute has passed.
void runUntil(const std::function<bool()> &done)
{
    QEventLoop loop;
    QTimer check;
    check.setInterval(1);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    check.start();
    if (!done())
        loop.exec();
}

void exampleLatency(TfrmBranden &window, const QStringList &bigs, int rounds)
{
    std::vector<double> shown;
    std::vector<double> stalls;
    StallMeter meter;
    QString last;
    QObject::connect(&window, &TfrmBranden::exampleShown, [&last](const QString &file) { last = file; });
    for (int round = 0; round < rounds * 2; ++round) {
        const QString photo = bigs.at(round % 2);
        window.SelectExample(QString());
        window.waitForExample();
        last.clear();
        QElapsedTimer clock;
        meter.start();
        clock.start();
        window.SelectExample(photo);
        runUntil([&] { return last == photo; });
        shown.push_back(double(clock.nsecsElapsed()) / 1e6);
        stalls.push_back(meter.stop());
    }
    std::printf("\n### The example: a 24-megapixel photo burnt and shown\n\n");
    std::printf("| | best | median | worst |\n|---|---|---|---|\n");
    std::printf("| click to example shown (ms) | %.0f | %.0f | %.0f |\n", *std::min_element(shown.begin(), shown.end()),
                median(shown), *std::max_element(shown.begin(), shown.end()));
    std::printf("| longest wait for the window meanwhile (ms) | %.1f | %.1f | %.1f |\n",
                *std::min_element(stalls.begin(), stalls.end()), median(stalls),
                *std::max_element(stalls.begin(), stalls.end()));
    std::printf("\n%d rounds, two photos alternated. Target: shown within 500 ms.\n", int(shown.size()));
}

void folderListing(TfrmBranden &window, const QString &work, const QString &photo, int count, int rounds)
{
    const QString folder = QDir(work).filePath(QStringLiteral("list-%1").arg(count));
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        const QString name = QDir(folder).filePath(QStringLiteral("IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0')));
        // Hard links: 5,000 entries that are plain files, as photos are.
        if (!QFileInfo::exists(name) && ::link(QFile::encodeName(photo).constData(), QFile::encodeName(name).constData()) != 0)
            QFile::copy(photo, name);
    }
    auto *view = window.findChild<QListView *>(QStringLiteral("JvFileListBox1"));
    auto *model = qobject_cast<FolderFileModel *>(view->model());
    std::vector<double> filled;
    std::vector<double> stalls;
    std::vector<double> calls;
    StallMeter meter;
    for (int round = 0; round < rounds; ++round) {
        window.setCurrentFolder(work);
        QCoreApplication::processEvents();
        QElapsedTimer clock;
        meter.start();
        clock.start();
        window.setCurrentFolder(folder);
        calls.push_back(double(clock.nsecsElapsed()) / 1e6);
        runUntil([&] { return model->rowCount() >= count && !model->loading(); });
        // Until the list has laid the entries out.
        QCoreApplication::processEvents();
        view->viewport()->repaint();
        filled.push_back(double(clock.nsecsElapsed()) / 1e6);
        stalls.push_back(meter.stop());
    }
    std::printf("\n### The file list: a folder of %d photos\n\n", count);
    std::printf("| | best | median | worst |\n|---|---|---|---|\n");
    std::printf("| choosing the folder returns (ms) | %.1f | %.1f | %.1f |\n",
                *std::min_element(calls.begin(), calls.end()), median(calls),
                *std::max_element(calls.begin(), calls.end()));
    std::printf("| list complete (ms) | %.0f | %.0f | %.0f |\n", *std::min_element(filled.begin(), filled.end()),
                median(filled), *std::max_element(filled.begin(), filled.end()));
    std::printf("| longest wait for the window meanwhile (ms) | %.1f | %.1f | %.1f |\n",
                *std::min_element(stalls.begin(), stalls.end()), median(stalls),
                *std::max_element(stalls.begin(), stalls.end()));
    std::printf("\n%d rounds (the folder listed afresh each round after another folder).\n", rounds);
}

void burnSpeed(TfrmBranden &window, const QString &work, const QString &stampel, const QString &mark,
               const QStringList &photos, int rounds)
{
    const QString fromWindow = QDir(work).filePath(QStringLiteral("out-window"));
    const QString fromCli = QDir(work).filePath(QStringLiteral("out-cli"));
    window.removeAllEntries();
    for (const QString &photo : photos)
        window.AddToSelection(photo);
    window.SetDestination(fromWindow);
    const int jobs = BurnEngine::defaultJobs();
    std::vector<double> windowTimes;
    std::vector<double> cliTimes;
    QTimer boxes;
    closeBoxesWhileRunning(boxes);
    for (int round = 0; round < rounds; ++round) {
        QDir(fromWindow).removeRecursively();
        QDir().mkpath(fromWindow);
        QElapsedTimer clock;
        clock.start();
        window.BurnFiles(OutputFormat::KeepFileType);
        windowTimes.push_back(double(clock.nsecsElapsed()) / 1e6);

        QDir(fromCli).removeRecursively();
        clock.start();
        QProcess process;
        process.start(stampel, QStringList{"burn", "--quiet", "--jobs", QString::number(jobs), "--mark", mark,
                                           "--dest", fromCli} + photos);
        process.waitForFinished(-1);
        cliTimes.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (process.exitCode() != 0)
            std::fprintf(stderr, "stampel burn failed: %s\n", process.readAllStandardError().constData());
    }
    const double w = *std::min_element(windowTimes.begin(), windowTimes.end());
    const double c = *std::min_element(cliTimes.begin(), cliTimes.end());
    const int n = int(photos.size());
    std::printf("\n### A burn from the window and by `stampel burn`, %d jobs, %d photos\n\n", jobs, n);
    std::printf("| form | best (ms per photo) | worst (ms per photo) | × stampel burn |\n|---|---|---|---|\n");
    std::printf("| burn window (BurnFiles, progress window) | %.1f | %.1f | %.2f |\n", w / n,
                *std::max_element(windowTimes.begin(), windowTimes.end()) / n, w / c);
    std::printf("| stampel burn --jobs %d (process included) | %.1f | %.1f | 1.00 |\n", jobs, c / n,
                *std::max_element(cliTimes.begin(), cliTimes.end()) / n);
    std::printf("\n%d rounds, the two forms alternated. Target: the window within 1.05 × stampel burn.\n", rounds);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 8) {
        std::fprintf(stderr, "usage: bench_burnwindow WORK STAMPEL MARK BIG1 BIG2 ROUNDS PHOTO...\n");
        return 2;
    }
    const QString work = args.at(1);
    const QString stampel = args.at(2);
    const QString mark = args.at(3);
    const QStringList bigs{args.at(4), args.at(5)};
    const int rounds = std::max(1, args.at(6).toInt());
    const QStringList photos = args.mid(7);

    Files::setProgramFolder(QFileInfo(stampel).absolutePath());
    QDir::setCurrent(work);
    TfrmBranden window;
    window.LoadBrandmerk(mark);
    window.resize(1100, 760);
    window.show();
    QCoreApplication::processEvents();

    exampleLatency(window, bigs, rounds);
    folderListing(window, work, photos.first(), 5000, rounds);
    burnSpeed(window, work, stampel, mark, photos, rounds);
    return 0;
}
