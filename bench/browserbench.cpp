// Times the stampel browser on a large stampel folder, through the window
// itself (offscreen):
//   list   listing 2,000 mark files: reading the folder and each file's type
//          (listExplorerFolder) alone, and SetFolder, which also builds the
//          list's entries and sorts them;
//   sort   re-sorting the filled list by each column, as a header click does;
//   preview the example of a 600 × 150 text stampel: from selecting its entry
//          to the example painted (the mark file read, the stampel rendered,
//          fitted and drawn), against one frame at 60 Hz (16.7 ms).
//
//   bench_browser [--rounds N] [--files N]
//
// Prints a Markdown table: best and median milliseconds of N rounds (default
// 7) per step. The folder is made in a temporary folder and removed at the
// end; the files are fresh, so the system's file cache holds them.

#include "desktop/explorerentries.h"
#include "desktop/frmexplorer.h"
#include "model/brandmerk.h"
#include "platform/files.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct Timing
{
    std::vector<double> ms;
    double best() const { return *std::min_element(ms.begin(), ms.end()); }
    double median() const
    {
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
};

double timeMs(const std::function<void()> &step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return double(timer.nsecsElapsed()) / 1e6;
}

// `count` mark files as the program writes them, a quarter of them logo
// stampels (without their pictures, which listing never reads), named so
// that every column sorts differently from the file system's order; and the
// 600 × 150 text stampel with its picture.
void makeFolder(const QString &folder, int count)
{
    TBrandmerk sample;
    sample.SetTekst(QStringLiteral("\u00A9 2024 Korvel Photography"));
    sample.SetWidth(600);
    sample.SetHeight(150);
    sample.SaveToFile(folder + QStringLiteral("/Preview 600x150.bmk"));

    QFile templateFile(folder + QStringLiteral("/Preview 600x150.bmk"));
    templateFile.open(QIODevice::ReadOnly);
    const QByteArray text = templateFile.readAll();
    QByteArray logo = text;
    logo.replace("type=0", "type=1");
    for (int i = 1; i < count; ++i) {
        const QString name = QStringLiteral("%1 client %2.bmk").arg((i * 7919) % count, 4, 10, QLatin1Char('0')).arg(i);
        QFile file(folder + QLatin1Char('/') + name);
        file.open(QIODevice::WriteOnly);
        file.write(i % 4 == 0 ? logo : text);
        file.close();
        // Dates spread over years, so that the Modified texts differ.
        file.open(QIODevice::ReadWrite);
        file.setFileTime(QDateTime::currentDateTime().addSecs(-qint64(i) * 86413), QFileDevice::FileModificationTime);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int rounds = 7;
    int files = 2000;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--rounds"))
            rounds = qMax(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--files"))
            files = qMax(2, args[++i].toInt());
    }

    QTemporaryDir temp;
    const QString folder = temp.filePath(QStringLiteral("markfile"));
    QDir().mkpath(folder);
    makeFolder(folder, files);

    Timing listOnly, fill, sorts[3], preview, loadRender;
    for (int round = 0; round < rounds; ++round) {
        listOnly.ms.push_back(timeMs([&] { (void)listExplorerFolder(folder); }));

        TfrmExplorer explorer;
        explorer.SetMode(TfrmExplorer::OpenMode);
        explorer.resize(760, 440);
        explorer.show();
        QCoreApplication::processEvents();
        TfrmExplorer::SetSortColumn(0);
        fill.ms.push_back(timeMs([&] { explorer.SetFolder(folder); }));

        auto *list = explorer.findChild<QTreeWidget *>(QStringLiteral("ListView1"));
        if (list->topLevelItemCount() != files) {
            std::fprintf(stderr, "bench_browser: %d entries listed, %d expected\n", list->topLevelItemCount(), files);
            return 1;
        }
        // Name after Modified, so that every sort starts from another order.
        for (int column : {2, 1, 0}) {
            QAction *sortBy = explorer.findChild<QAction *>(QStringLiteral("actSortBy%1").arg(column));
            sorts[column].ms.push_back(timeMs([&] { sortBy->trigger(); }));
            for (int i = 1; i < list->topLevelItemCount(); ++i) {
                if (compareListTexts(list->topLevelItem(i - 1)->text(column), list->topLevelItem(i)->text(column)) > 0) {
                    std::fprintf(stderr, "bench_browser: not sorted by column %d\n", column);
                    return 1;
                }
            }
        }

        loadRender.ms.push_back(timeMs([&] {
            TBrandmerk stampel;
            stampel.LoadFromFile(folder + QStringLiteral("/Preview 600x150.bmk"));
            (void)stampel.Bitmap();
        }));

        QTreeWidgetItem *sample = list->findItems(QStringLiteral("Preview 600x150"), Qt::MatchExactly, 0).value(0);
        QWidget *picture = explorer.findChild<QWidget *>(QStringLiteral("Image1"));
        list->setCurrentItem(nullptr);
        QCoreApplication::processEvents();
        preview.ms.push_back(timeMs([&] {
            list->setCurrentItem(sample);
            picture->repaint();
        }));
        if (!picture->isVisible()) {
            std::fprintf(stderr, "bench_browser: no example shown\n");
            return 1;
        }
    }

    std::printf("| step | best ms | median ms |\n|---|---|---|\n");
    const auto row = [](const char *step, const Timing &timing) {
        std::printf("| %s | %.1f | %.1f |\n", step, timing.best(), timing.median());
    };
    const QByteArray listing = QStringLiteral("reading %1 mark files and their types").arg(files).toUtf8();
    row(listing.constData(), listOnly);
    const QByteArray filling = QStringLiteral("SetFolder: %1 entries listed and sorted by name").arg(files).toUtf8();
    row(filling.constData(), fill);
    row("sort by Modified (header click)", sorts[2]);
    row("sort by Type (header click)", sorts[1]);
    row("sort by Name (header click)", sorts[0]);
    row("example of a 600 x 150 text stampel, click to painted", preview);
    row("of which reading and rendering the stampel", loadRender);
    return 0;
}
