// Shared main of every test program: fixes the time zone and locale, and gives
// the process a fresh HOME so that no test can read or spoil the real user's
// files; removes it afterwards.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#if defined(FENNICK_TEST_QT_GUI)
#include <QApplication>
#elif defined(FENNICK_TEST_QT_CORE)
#include <QCoreApplication>
#endif

namespace {
// Every test starts from an empty HOME, also when a whole test program runs
// in one process rather than one test per process as under ctest.
class FreshHome : public ::testing::EmptyTestEventListener
{
public:
    explicit FreshHome(std::filesystem::path root) : m_root(std::move(root)) {}
    void OnTestStart(const ::testing::TestInfo &) override
    {
        for (const auto &entry : std::filesystem::directory_iterator(m_root))
            std::filesystem::remove_all(entry.path());
        for (const char *sub : {".local/share", ".config", ".cache", "runtime"})
            std::filesystem::create_directories(m_root / sub);
        std::filesystem::permissions(m_root / "runtime", std::filesystem::perms::owner_all);
    }

private:
    std::filesystem::path m_root;
};
} // namespace

int main(int argc, char **argv)
{
    setenv("TZ", FENNICK_TEST_TZ, 1);
    setenv("LANG", FENNICK_TEST_LOCALE, 1);
    setenv("LC_ALL", FENNICK_TEST_LOCALE, 1);
    setenv("FENNICK_FONT_DIR", FENNICK_TEST_FONT_DIR, 0);
    setenv("FENNICK_TEST_DATA", FENNICK_TEST_DATA_DIR, 0);

    std::string base = (std::filesystem::temp_directory_path() / "fennick-test-XXXXXX").string();
    const char *home = mkdtemp(base.data());
    if (!home) {
        perror("mkdtemp");
        return 2;
    }
    const std::filesystem::path root(home);
    const auto sub = [&](const char *name) {
        const auto path = root / name;
        std::filesystem::create_directories(path);
        return path.string();
    };
    setenv("HOME", home, 1);
    setenv("XDG_DATA_HOME", sub(".local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", sub(".config").c_str(), 1);
    setenv("XDG_CACHE_HOME", sub(".cache").c_str(), 1);
    const std::string runtime = sub("runtime");
    chmod(runtime.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    tzset();

    ::testing::InitGoogleMock(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshHome(root));
#if defined(FENNICK_TEST_QT_GUI)
    // Widgets without a display; the same pixels in every run.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Qt's own widget dialogs, which a test can find and answer, whatever
    // platform theme the machine would otherwise pick.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication::setOrganizationName(QStringLiteral("belrino"));
    QApplication::setApplicationName(QStringLiteral("Fennick"));
    QApplication app(argc, argv);
#elif defined(FENNICK_TEST_QT_CORE)
    QCoreApplication::setOrganizationName(QStringLiteral("belrino"));
    QCoreApplication::setApplicationName(QStringLiteral("Fennick"));
    QCoreApplication app(argc, argv);
#endif
    const int result = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return result;
}
