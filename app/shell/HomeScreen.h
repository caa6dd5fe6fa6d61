#pragma once

#include "TopBarAction.h"
#include "editor/InvoiceForm.h"

#include <QWidget>
#include <vector>

class QHBoxLayout;
class QFrame;

namespace fennick {

class PdfExporter;
class PreviewPanel;
class TopBar;
class Translator;
class Workspace;
struct Theme;

// The top bar over the body. Wide windows (980 logical pixels and more) show
// the 500-pixel form column, a divider and the preview; narrow ones the form
// alone. The arrangement is decided again at every resize. In a narrow
// window the form's "Preview" opens the PreviewPage over the window.
class HomeScreen : public QWidget
{
    Q_OBJECT

public:
    static constexpr int wideWidth = 980;
    static constexpr int formWidth = 500;

    HomeScreen(Workspace &workspace, Translator &translator, const Theme &theme, PdfExporter &exporter,
               std::vector<TopBarAction> actions, QWidget *parent = nullptr,
               InvoiceForm::Build formBuild = InvoiceForm::Build::whole);

    bool isWide() const { return m_wide; }
    TopBar *topBar() const { return m_topBar; }
    // After a change of language or theme.
    void rebuildTopBar();
    // The same actions after a change of language; the top bar shows them.
    void setActions(std::vector<TopBarAction> actions);
    // What Ctrl+E does.
    void exportPdf();

Q_SIGNALS:
    void arrangementChanged(bool wide);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(bool wide);
    // Ctrl+N, Ctrl+S, Ctrl+H (the actions'), Ctrl+E export, Ctrl+Z undo and
    // Ctrl+Y or Ctrl+Shift+Z redo of the document.
    void addShortcuts(PdfExporter &exporter);

    Workspace &m_workspace;
    Translator &m_translator;
    const Theme &m_theme;
    std::vector<TopBarAction> m_actions;
    TopBar *m_topBar = nullptr;
    InvoiceForm *m_form;
    QFrame *m_divider;
    PreviewPanel *m_preview;
    PdfExporter &m_exporter;
    bool m_wide = true;
    bool m_arranged = false;
};

} // namespace fennick
