#pragma once

#include "TopBarAction.h"
#include "editor/InvoiceForm.h"
#include "kit/Theme.h"

#include <QObject>
#include <QPointer>
#include <memory>

class QTranslator;

namespace fennick {

class DocumentFileActions;
class HomeScreen;
class MainWindow;
class PdfExporter;
class QtTextFallback;
class PrintAndSendActions;
class SystemColorScheme;
class Translator;
class Workspace;

// The outermost layer: the main window, the theme that follows the system's
// light or dark preference, and the language wiring. The home screen is built
// once; a change of language retranslates the live widgets in place (and the
// layout direction follows), a change of theme restyles them.
class ApplicationRoot : public QObject
{
    Q_OBJECT

public:
    // `firstForm`: how the screen's form is made (the program makes what
    // its first frame shows first, the rest right after that frame).
    ApplicationRoot(Workspace &workspace, Translator &translator, QObject *parent = nullptr,
                    InvoiceForm::Build firstForm = InvoiceForm::Build::whole);
    ~ApplicationRoot() override;

    MainWindow *window() const { return m_window.get(); }
    HomeScreen *homeScreen() const;
    const Theme &theme() const { return m_theme; }
    PdfExporter &exporter() const { return *m_exporter; }
    DocumentFileActions &fileActions() const { return *m_fileActions; }
    PrintAndSendActions &printAndSend() const { return *m_printAndSend; }
    // "Fennick – belrino" in the current language, for the toolkit's
    // application title; the window's own caption stays "Fennick".
    QString applicationTitle() const;
    void setDark(bool dark);

Q_SIGNALS:
    void savedPanelRequested();
    void documentsScreenRequested();

private:
    void build(InvoiceForm::Build form = InvoiceForm::Build::whole);
    std::vector<TopBarAction> topBarActions();
    void applyLocale();
    void followLanguage();
    void applyTheme();
    void applyQtTranslations(const QString &code);
    // Help: the list of keyboard shortcuts.
    void showShortcuts();

    Workspace &m_workspace;
    Translator &m_translator;
    Theme m_theme;
    SystemColorScheme *m_scheme;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<QTranslator> m_qtTranslator;
    std::unique_ptr<QtTextFallback> m_qtFallback; // installed before it, so asked after it
    PdfExporter *m_exporter;
    DocumentFileActions *m_fileActions;
    PrintAndSendActions *m_printAndSend;
};

} // namespace fennick
