#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace fennick {

class ApplicationRoot;
class FixedClock;
class SecureSettings;
class Translator;
class Workspace;

// What the program brings up, in order: the language (awaited), the profile
// and workspace, the restore of the stored state (started, not awaited), and
// the root of the screens, whose window is then shown.
class Startup
{
public:
    Startup();
    ~Startup();

    // `file`: a document file to open once the stored state is restored.
    QCoro::Task<> run(std::optional<QString> file = std::nullopt);
    // A file from a later start of the program (empty: just come to the
    // front); opened once the restore is done, so the restore never
    // replaces it.
    void openFromOutside(const QString &file);
    // How the complete window is shown, and brought to the front for a
    // later start: by default as a top-level window of its own; the Windows
    // host's engine puts it inside the host's window instead.
    void setWindowPresenter(std::function<void(QWidget *)> show, std::function<void(QWidget *)> bringToFront);
    ApplicationRoot *root() const { return m_root.get(); }
    Workspace *workspace() const { return m_workspace.get(); }

private:
    std::unique_ptr<FixedClock> m_clock;
    std::unique_ptr<SecureSettings> m_settings;
    std::unique_ptr<Translator> m_translator;
    std::unique_ptr<Workspace> m_workspace;
    std::unique_ptr<ApplicationRoot> m_root;
    bool m_restored = false;
    std::optional<QString> m_pending;
    std::function<void(QWidget *)> m_show;
    std::function<void(QWidget *)> m_bringToFront;
};

// Registers the Public Sans weights from the resources and makes them the
// interface font.
void useInterfaceFont();

} // namespace fennick
