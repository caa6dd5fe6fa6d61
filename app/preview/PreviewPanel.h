#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace fennick {

class MessageBanner;
class PagePreview;
class PdfExporter;
class Translator;
class Workspace;
struct Theme;

// The live preview: the "Export PDF" button, the validation banner and the
// pages of the workspace's latest composition ("Preparing preview…" until
// there are some). While it is hidden it holds no pages and renders nothing.
class PreviewPanel : public QWidget
{
    Q_OBJECT

public:
    PreviewPanel(Workspace &workspace, Translator &translator, const Theme &theme, PdfExporter &exporter,
                 QWidget *parent = nullptr);

    PagePreview *pagePreview() const { return m_pages; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();
    void showPagesOrWaiting();

    Workspace &m_workspace;
    Translator &m_translator;
    QPushButton *m_export;
    MessageBanner *m_banner;
    QLabel *m_waiting;
    QVBoxLayout *m_area;
    PagePreview *m_pages = nullptr;
};

} // namespace fennick
