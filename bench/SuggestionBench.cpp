// Suggestions as the user types, with 2,000 clients and 5,000 items in the
// register: a keystroke in the client name and in a row's description, from
// the key event to the list painted, through the real form; and the match
// alone. Prints figures; not a test.
//
//   suggestion_bench [CLIENTS ITEMS]
#include "core/FixedClock.h"
#include "editor/FormTextField.h"
#include "editor/InvoiceForm.h"
#include "kit/Theme.h"
#include "kit/TransientMessageBar.h"
#include "kit/Translator.h"
#include "preview/PdfExporter.h"
#include "register/RegisterDatabase.h"
#include "workspace/FontAssets.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <random>

using namespace fennick;

namespace {
// Keeps the fraction that QElapsedTimer::elapsed() would cut off; a single match may take far less
// than a millisecond.
double millis(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Both stay 0 when nothing was measured.
struct Figures
{
    double median = 0;
    double worst = 0;
};

// Sorts its own copy, then reads the middle and the last value: 5, 1, 9, 3 becomes 1, 3, 5, 9,
// with median 5 (the upper of the two middle values) and worst 9.
Figures figuresOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? Figures{} : Figures{values[values.size() / 2], values.back()};
}

// Some words carry umlauts, so names longer in UTF-8 bytes than in characters are matched too. The
// texts typed in main are made of these words in lower case; a word added or removed here changes
// what they find.
const char *const words[] = {"Nord",   "Süd",   "Berg",   "Tal",    "Licht", "Stein", "Wald",    "Feld",
                             "Acme",   "Blue",  "Harbor", "Oak",    "Cedar", "Pixel", "Studio",  "Werk",
                             "Bäcker", "Markt", "Haus",   "Design", "Media", "Logic", "Consult", "Partner"};
const char *const suffixes[] = {"GmbH", "Ltd", "KG", "AG", "LLC", "& Co.", "e.K.", "SARL"};
const char *const things[] = {"Logo design",  "Hosting",   "Consulting hour", "Maintenance", "Website update",
                              "Brand review", "Print run", "Photography day", "Translation", "Support plan"};

void generate(const std::filesystem::path &path, int clients, int items)
{
    RegisterDatabase db;
    if (!db.open(path).ok)
        std::abort();
    // The fixed seed repeats the same draws from run to run, so the lists offered stay comparable.
    std::mt19937 random(35);
    // Takes the array by reference, since std::size needs its length and a pointer would have lost
    // it.
    const auto pick = [&](const auto &list) { return std::string(list[random() % std::size(list)]); };
    for (int i = 0; i < clients; ++i) {
        // Two words run together, a third, a suffix and the index, such as "NordLicht Berg GmbH
        // 17". The index keeps the names distinct when the same words are drawn twice.
        db.saveClient(
            {.name = pick(words) + pick(words) + " " + pick(words) + " " + pick(suffixes) + " " + std::to_string(i),
             .city = pick(words) + "stadt",
             .currency = "EUR",
             .paymentDays = 14});
    }
    for (int i = 0; i < items; ++i)
        db.saveItem({.description = pick(things) + " " + pick(words) + " " + std::to_string(i),
                     .unitPrice = double(random() % 1000),
                     .unit = "h"});
}

// Two passes, so that events posted by handlers in the first pass get their turn before a
// measurement starts.
void settle()
{
    for (int i = 0; i < 2; ++i)
        QApplication::processEvents();
}

// Each text typed a key at a time into `input`, cleared in between: the
// time of every keystroke until the list is painted.
std::vector<double> typeInto(QLineEdit *input, QWidget &window, const std::vector<QString> &texts)
{
    std::vector<double> times;
    QElapsedTimer timer;
    for (const QString &text : texts) {
        // Emptied with a key, because QLineEdit reports that as an edit by the user (textEdited),
        // which it does not do for clear(). Settling afterwards keeps this work out of the first
        // keystroke's time.
        input->selectAll();
        QTest::keyClick(input, Qt::Key_Delete);
        settle();
        for (const QChar c : text) {
            timer.start();
            // A key event with its text, as the platform sends it (QTest
            // maps only ASCII to keys).
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            // sendEvent() returns after the handlers have run, so what the form does directly on a
            // key is inside the measured time.
            QApplication::sendEvent(input, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(input, &release);
            window.repaint(); // the list as drawn, not only asked for
            // Work that the keystroke posted for later is run here and counts towards its time.
            QApplication::processEvents();
            times.push_back(millis(timer));
        }
    }
    return times;
}
} // namespace

int main(int argc, char **argv)
{
    // Both numbers have to be given; with one argument alone the defaults stand. Each is held at 1
    // or more.
    const int clients = argc > 2 ? std::max(1, std::atoi(argv[1])) : 2000;
    const int items = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5000;
    QTemporaryDir temporary;
    const QString home = temporary.path();
    // Set before QApplication and the workspace exist, so the register goes into the temporary
    // folder and not into the user's own data.
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/data")).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setOrganizationName(QStringLiteral("belrino"));
    QCoreApplication::setApplicationName(QStringLiteral("Fennick"));
    QApplication app(argc, argv);

    const FixedClock clock{std::chrono::system_clock::now()};
    Workspace workspace(DocumentProfile::invoice(), clock, loadFontAssets);
    // The folder is asked of the workspace's store, so the file is generated where the workspace
    // will open it.
    const std::filesystem::path folder = workspace.store().folderPath().toStdString();
    std::filesystem::create_directories(folder);
    QElapsedTimer timer;
    timer.start();
    // Has to come before openRegister(), and its own database object is gone again by the time it
    // returns.
    generate(folder / "register.sqlite", clients, items);
    std::printf("clients, items                %d, %d (generated in %.0f ms)\n", clients, items, millis(timer));
    timer.start();
    QCoro::waitFor(workspace.openRegister());
    std::printf("register opened, copies made  %.1f ms\n", millis(timer));

    // The match alone: every prefix of a few names and words.
    const std::vector<QString> typed = {QStringLiteral("nordlicht"), QStringLiteral("acme blue"),
                                        QStringLiteral("design"),    QStringLiteral("bäcker"),
                                        QStringLiteral("studio 1"),  QStringLiteral("zzz")};
    {
        std::vector<double> times;
        for (const QString &text : typed) {
            // "nordlicht" gives nine prefixes, "n" to the whole word; the six texts give 41.
            // Cutting the QString and converting afterwards keeps the two UTF-8 bytes of "ä"
            // together, and the conversion stays outside the timer.
            for (int n = 1; n <= text.size(); ++n) {
                const std::string prefix = text.left(n).toStdString();
                timer.start();
                const auto found = workspace.documentRegister().suggestClients(prefix, 8);
                times.push_back(millis(timer));
                // Checks the limit passed to the call, after the time was taken.
                if (found.size() > 8)
                    std::abort();
            }
        }
        const Figures f = figuresOf(times);
        std::printf("client match alone            %.3f ms median, %.3f ms worst of %zu\n", f.median, f.worst,
                    times.size());
    }

    Translator translator(nullptr);
    const Theme theme = Theme::forScheme(false);
    QWidget window;
    window.resize(1280, 800);
    auto *messages = new TransientMessageBar(&window);
    PdfExporter exporter(workspace, translator, messages);
    auto *form = new InvoiceForm(workspace, translator, theme, exporter, &window);
    form->resize(600, 800);
    // Shown after the form was made, so the form appears with its window. Settling then keeps the
    // first layout and painting out of the figures.
    window.show();
    settle();
    QLineEdit *name = nullptr;
    QLineEdit *email = nullptr;
    QLineEdit *description = nullptr;
    // The inputs are found by their English accessible names, so a changed label has to be changed
    // here as well. An input that is no QLineEdit casts to null and ends in the abort below,
    // before any figure is printed.
    for (FormTextField *field : form->findChildren<FormTextField *>()) {
        if (field->input()->accessibleName() == QStringLiteral("Client name"))
            name = qobject_cast<QLineEdit *>(field->input());
        if (field->input()->accessibleName() == QStringLiteral("Client email"))
            email = qobject_cast<QLineEdit *>(field->input());
        // Rows share this object name; the first one found is kept.
        if (field->objectName() == QStringLiteral("itemDescription") && !description)
            description = qobject_cast<QLineEdit *>(field->input());
    }
    if (!name || !email || !description)
        std::abort();
    // The same typing where nothing is offered: what a keystroke costs the
    // form anyway (the document written, the inputs and totals followed).
    email->setFocus();
    // Types the same texts as the client name gets, so the difference between the two figures is
    // what the suggestions cost.
    const Figures e = figuresOf(typeInto(email, window, typed));
    std::printf("client e-mail keystroke       %.2f ms median, %.2f ms worst (no suggestions)\n", e.median, e.worst);
    name->setFocus();
    // The first round also pays for making the list, so it is printed apart from the two that
    // follow. Text left from the round before is removed by typeInto().
    for (int round = 0; round < 3; ++round) {
        const Figures c = figuresOf(typeInto(name, window, typed));
        std::printf("client name keystroke         %.2f ms median, %.2f ms worst (key to list painted)%s\n", c.median,
                    c.worst, round == 0 ? ", the first list made" : "");
    }
    description->setFocus();
    // These follow the item descriptions, which start with an entry of `things` and go on with one
    // of `words`: "hosting oak" narrows down to items such as "Hosting Oak 12", and "zzz" finds
    // none.
    const Figures d = figuresOf(typeInto(description, window,
                                         {QStringLiteral("logo design"), QStringLiteral("hosting oak"),
                                          QStringLiteral("print"), QStringLiteral("zzz")}));
    std::printf("row description keystroke     %.2f ms median, %.2f ms worst (key to list painted)\n", d.median,
                d.worst);
    return 0;
}
