#pragma once

#include <QCoro/QCoroTask>

#include <memory>

namespace fennick {

class ApplicationRoot;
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

    QCoro::Task<> run();
    ApplicationRoot *root() const { return m_root.get(); }
    Workspace *workspace() const { return m_workspace.get(); }

private:
    std::unique_ptr<SecureSettings> m_settings;
    std::unique_ptr<Translator> m_translator;
    std::unique_ptr<Workspace> m_workspace;
    std::unique_ptr<ApplicationRoot> m_root;
};

// Registers the Public Sans weights from the resources and makes them the
// interface font.
void useInterfaceFont();

} // namespace fennick
