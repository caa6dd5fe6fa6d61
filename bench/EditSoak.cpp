// The resident memory of the whole window over many edit rounds: one
// keystroke in the client name, then a pause, ROUNDS times. With pauses
// shorter than the autosave's (0.3 s) and longer (0.6 s), what the program
// holds must stay flat once it is warm. Prints the resident size every 100
// rounds and the growth from round 700 to the end.
//   edit_soak [ROUNDS] [PAUSE_MS]     (3000 and 300 by default)
#include "core/HeapReuse.h"
#include "kit/Translator.h"
#include "shell/ApplicationRoot.h"
#include "shell/MainWindow.h"
#include "workspace/FontAssets.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace fennick;

namespace {
long residentKiB()
{
    long pages = 0;
    long resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}
} // namespace

int main(int argc, char **argv)
{
    fennick::reuseFreedHeap(); // as the program does
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::string home = "/tmp/fennick-soak-XXXXXX";
    if (mkdtemp(home.data()))
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(home));
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 3000;
    const int pauseMs = argc > 2 ? std::atoi(argv[2]) : 300;
    QApplication::setOrganizationName(QStringLiteral("belrino"));
    QApplication::setApplicationName(QStringLiteral("Fennick"));
    QApplication app(argc, argv);
    Translator translator(nullptr);
    Workspace workspace(DocumentProfile::invoice(), Clock::system(), loadFontAssets);
    ApplicationRoot root(workspace, translator);
    root.window()->resize(1280, 720);
    root.window()->show();
    QApplication::processEvents();
    QLineEdit *input = nullptr;
    for (QLineEdit *edit : root.window()->findChildren<QLineEdit *>()) {
        if (edit->accessibleName() == QStringLiteral("Client name"))
            input = edit;
    }
    if (!input) {
        std::fprintf(stderr, "edit_soak: no client name input\n");
        return 1;
    }
    input->setFocus();
    long warm = 0;
    for (int round = 1; round <= rounds; ++round) {
        // A letter, and a fresh name once it is long: the field's limit is 120.
        if (input->text().size() >= 100)
            QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(input, Qt::Key_A);
        QTest::qWait(pauseMs);
        if (round == 700)
            warm = residentKiB();
        if (round % 100 == 0)
            std::printf("round %d: %ld KiB\n", round, residentKiB());
        std::fflush(stdout);
    }
    const long end = residentKiB();
    std::printf("pause %d ms, %d rounds: %ld KiB at the end, %+ld KiB since round 700\n", pauseMs, rounds, end,
                warm ? end - warm : 0);
    return 0;
}
