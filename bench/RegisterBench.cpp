// The register at 10,000 documents: how large its file is per document, how
// long it takes to open at start-up, how fast the documents screen opens and
// follows a search keystroke, what a save adds on the event thread, and how
// long the CSV of all of them takes. Prints figures; not a test.
//
//   register_bench [DOCUMENTS] [--keep FOLDER]
// --keep leaves the data folder (HOME) there, to open the program on it:
//   HOME=FOLDER XDG_DATA_HOME=FOLDER/data build/host/fennick
#include "core/DocumentJson.h"
#include "core/FixedClock.h"
#include "core/SampleDocument.h"
#include "kit/Theme.h"
#include "kit/Translator.h"
#include "pdf/PdfComposer.h"
#include "register/RegisterCsv.h"
#include "register/RegisterDatabase.h"
#include "register/RegisterView.h"
#include "shell/DocumentsScreen.h"
#include "workspace/FontAssets.h"
#include "workspace/RestoreState.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>

using namespace fennick;

namespace {
// Goes through nanoseconds because QElapsedTimer::elapsed() gives whole milliseconds, too coarse
// for steps that take fractions of one. Reading does not stop the timer, so a step has to be read
// before the next start().
double millis(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Takes its values by copy, so the sort leaves the caller's order alone: main still prints
// opens[0] as the first round. With an even number of values it gives the upper of the two in the
// middle, and 0 for none.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Documents that look like a small business's years: 200 clients, one to
// five rows of a few words, dates from 2019 on, three currencies; seven in
// ten issued with a real PDF, half of those paid, some in part.
void generate(const std::filesystem::path &path, int count, const std::string &pdf)
{
    // The database lives as long as this function, so it is gone before the caller asks for the
    // size of the file or opens it again.
    RegisterDatabase db;
    if (!db.open(path).ok)
        std::abort();
    // A fixed seed gives the same sequence of draws from run to run, so figures from two runs
    // describe the same kind of register.
    std::mt19937 random(34);
    const char *words[] = {"Design",   "Hosting",  "Consulting", "Maintenance", "Website", "Brand",
                           "Workshop", "Training", "Support",    "Migration",   "Audit",   "Licence"};
    const char *currencies[] = {"EUR", "USD", "GBP"};
    std::vector<RegisterRecord> drafts;
    for (int i = 0; i < count; ++i) {
        InvoiceDocument doc;
        doc.invoiceNumber = "INV-" + std::to_string(10000 + i);
        doc.clientName = "Client " + std::to_string(random() % 200) + " Ltd";
        doc.currency = currencies[random() % 3];
        // Spreads the documents evenly and in order over 2920 days. With 10,000 documents, i =
        // 5000 gives day 1460 (2022-12-31) and the last, i = 9999, gives day 2919 (2026-12-29),
        // still before the 2027-01-01 that main passes for the CSV. The LL keeps the product from
        // overflowing an int at large counts.
        const int day = int(i * 2920LL / count);
        const auto date = std::chrono::sys_days{std::chrono::year{2019} / 1 / 1} + std::chrono::days{day};
        const std::chrono::year_month_day ymd{date};
        char text[16];
        std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()));
        doc.issueDate = text;
        // The fourteen days are added to the day count and not to the calendar fields, so month
        // and year ends carry over: 2019-01-25 becomes 2019-02-08.
        const std::chrono::year_month_day due{date + std::chrono::days{14}};
        std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(due.year()), unsigned(due.month()), unsigned(due.day()));
        doc.dueDate = text;
        doc.taxRate = (random() % 2) ? 19 : 7;
        doc.notes = "Thank you for your business.";
        doc.items.clear();
        // `rows` is drawn once, in the loop's initialiser. Drawn in the condition it would change
        // with every pass.
        for (int r = 0, rows = 1 + int(random() % 5); r < rows; ++r)
            doc.items.push_back({std::string(words[random() % 12]) + " " + words[random() % 12],
                                 double(1 + random() % 8), double(50 + random() % 900)});
        // The loop index in the id keeps the ids distinct; the same sum goes to issue() below as a
        // number.
        const RegisterRecord record =
            registerRecordOf("invoice-" + std::to_string(1546300800000000LL + i), doc.issueDate + "T10:00:00.000", doc);
        // Draws 0 to 6 of 0 to 9 are issued, the rest stay drafts. Of the issued ones, `paying` 0
        // leaves a document unpaid, 1 pays half of the gross, and 2 or 3 pay all of it: a quarter,
        // a quarter and a half. The payment names the document by its id, so it comes after
        // issue().
        if (random() % 10 < 7) {
            db.issue(record, doc.issueDate + "T10:00:00.000", 1546300800000000LL + i, pdf, std::nullopt);
            const int paying = int(random() % 4);
            if (paying >= 1)
                db.addPayment(record.summary.id, doc.dueDate,
                              paying == 1 ? record.summary.gross / 2 : record.summary.gross,
                              doc.dueDate + "T12:00:00.000");
        } else {
            drafts.push_back(record);
        }
    }
    // Drafts are collected in the loop and handed over in one call, while issued documents go in
    // one at a time with their PDF.
    db.importRecords(drafts);
}
} // namespace

int main(int argc, char **argv)
{
    int count = 10000;
    QString keep;
    // Anything that is not --keep with a folder is read as the number of documents. It is held at
    // 1 or more, because the count divides below and the first row of the register is used near
    // the end.
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--keep" && i + 1 < argc)
            keep = QString::fromLocal8Bit(argv[++i]);
        else
            count = std::max(1, std::atoi(argv[i]));
    }
    QTemporaryDir temporary;
    const QString home = keep.isEmpty() ? temporary.path() : keep;
    QDir().mkpath(home + QStringLiteral("/runtime"));
    // The XDG specification wants the runtime folder open to its owner alone. The folder has to
    // exist before its permissions can be set.
    QFile::setPermissions(home + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The environment is set before QApplication is made, which picks the platform plugin from it,
    // and before Qt works out the data folder.
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/data")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", (home + QStringLiteral("/runtime")).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt puts these two names into the data path below XDG_DATA_HOME. They have to agree with the
    // path spelled out for `folder` below, or the workspace would look for its register somewhere
    // else.
    QCoreApplication::setOrganizationName(QStringLiteral("belrino"));
    QCoreApplication::setApplicationName(QStringLiteral("Fennick"));
    QApplication app(argc, argv);

    const FixedClock clock{std::chrono::system_clock::now()};
    const std::string folder = (home + QStringLiteral("/data/belrino/Fennick/fennick")).toStdString();
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = std::filesystem::path(folder) / "register.sqlite";
    // Composed once and before the timer starts: every issued document stores these same bytes, so
    // generating measures the database and not the composer.
    const InvoiceDocument sample = normalisedCopy(sampleDocument(clock), clock);
    const std::string pdf = compose(sample, loadFontAssets(), clock, ComposePurpose::exportFile);

    QElapsedTimer timer;
    timer.start();
    // A kept folder that already has a register is used as it is. The count printed below is the
    // one from the command line, so give the same number again for the size per document to hold.
    if (!std::filesystem::exists(file))
        generate(file, count, pdf);
    std::printf("documents                     %d (7 in 10 issued with a PDF of %zu bytes)\n", count, pdf.size());
    std::printf("generating                    %.0f ms\n", millis(timer));
    const auto bytes = std::filesystem::file_size(file);
    // MB here is a million bytes and KB is 1024: a file of 100,000,000 bytes with 10,000 documents
    // prints 100.0 MB and 9.8 KB.
    std::printf("register file                 %.1f MB, %.1f KB per document\n", double(bytes) / 1e6,
                double(bytes) / 1024.0 / count);

    {
        RegisterDatabase db;
        timer.start();
        db.open(file);
        // Read before the timer is started again for the rows, as both figures share one line.
        const double opened = millis(timer);
        timer.start();
        const auto rows = db.rows();
        std::printf("opening (integrity_check)     %.1f ms; all rows read %.1f ms\n", opened, millis(timer));
        timer.start();
        // The view over all rows is made inside the timed expression, so its cost is part of the
        // CSV figure. The fixed date keeps the output independent of the day the bench runs.
        const std::string csv = registerCsv(rows, RegisterView::make(rows, {}, {}, "2027-01-01").shown, "2027-01-01");
        std::printf("CSV of all                    %.1f ms (%zu bytes)\n", millis(timer), csv.size());
    }
    timer.start();
    // Times a whole process, from starting the shell to the written file, where the figure above
    // is the conversion in memory. The single quotes keep paths with spaces in one piece.
    const std::string command =
        std::string(FENNICK_RENDER) + " --register-csv '" + file.string() + "' -o '" + folder + "/all.csv'";
    if (std::system(command.c_str()) != 0)
        std::puts("fennick-render --register-csv failed");
    std::printf("fennick-render --register-csv %.1f ms\n", millis(timer));

    Workspace workspace(DocumentProfile::invoice(), clock, loadFontAssets);
    timer.start();
    // Runs an event loop until the coroutine has finished; the screens and the save figures below
    // read the rows this brings in.
    QCoro::waitFor(restoreState(workspace));
    std::printf("start-up restore with it      %.1f ms (%zu rows)\n", millis(timer),
                workspace.documentRegister().rows().size());

    Translator translator(nullptr);
    const Theme theme = Theme::forScheme(false);
    QWidget window;
    window.resize(1280, 800);
    window.show();
    std::vector<double> opens;
    for (int round = 0; round < 5; ++round) {
        timer.start();
        auto *screen = new DocumentsScreen(workspace, translator, theme, nullptr, &window);
        // repaint() paints before it returns, so painting falls inside the measured time; update()
        // would merely queue it.
        screen->repaint();
        opens.push_back(millis(timer));
        screen->close();
        // No event loop runs here, so deletions asked for with deleteLater() would wait.
        // Delivering them now, after the time was taken, keeps old screens from piling up under
        // the window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::printf("screen open, painted          %.1f ms median of 5 (first %.1f ms)\n", median(opens), opens[0]);

    auto *screen = new DocumentsScreen(workspace, translator, theme, nullptr, &window);
    screen->repaint();
    auto *search = screen->findChild<QLineEdit *>(QStringLiteral("documentSearch"));
    auto *table = screen->findChild<QTableView *>(QStringLiteral("documentTable"));
    std::vector<double> keys;
    // Thirty keystrokes in all. "zzz" occurs in none of the generated texts, so it covers a search
    // that finds nothing. Clearing the field in between is not timed.
    for (const char *typed : {"client 1", "design hosting", "inv-1", "zzz"}) {
        search->clear();
        for (const char *c = typed; *c; ++c) {
            timer.start();
            QTest::keyClick(search, *c);
            table->viewport()->repaint();
            keys.push_back(millis(timer));
        }
    }
    std::printf("search keystroke, repainted   %.2f ms median, %.2f ms worst of %zu\n", median(keys),
                *std::max_element(keys.begin(), keys.end()), keys.size());

    // What a save adds on the event thread: the record is made there, and
    // the changed row goes into the copy the screen reads.
    const int saves = 1000;
    // One call is too short to time on its own, so a thousand are timed and divided: 5 ms for the
    // loop means 0.005 ms for a save.
    timer.start();
    for (int i = 0; i < saves; ++i)
        [[maybe_unused]] const RegisterRecord record = registerRecordOf("invoice-x", "2027-01-01T10:00:00.000", sample);
    const double record = millis(timer) / saves;
    DocumentRegister::Change change;
    // A row the register already holds, as when an existing document is saved again. The count of
    // at least 1 makes front() valid.
    change.rows.push_back(workspace.documentRegister().rows().front());
    timer.start();
    for (int i = 0; i < saves; ++i)
        workspace.documentRegister().apply(change);
    const double apply = millis(timer) / saves;
    std::printf("save on the event thread      +%.3f ms (record %.3f ms, row into the copy %.3f ms)\n", record + apply,
                record, apply);
    return 0;
}
