#pragma once

#include <QScrollArea>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace fennick {

class MessageBanner;
class PdfExporter;
class Translator;
class Workspace;
struct Theme;

// The editor: one scrolling column with the heading, the status line, the
// document's sections, the validation banner and the footer. It holds no
// document data; it refreshes from the workspace on every change.
class InvoiceForm : public QScrollArea
{
    Q_OBJECT

public:
    InvoiceForm(Workspace &workspace, Translator &translator, const Theme &theme, PdfExporter &exporter,
                QWidget *parent = nullptr);

    // Shown only in a narrow window, where the preview is a page of its own.
    void setWide(bool wide);

    static QString idleStatus() { return QStringLiteral("Everything is saved on this device as you type."); }

private:
    void refresh();

    Workspace &m_workspace;
    QLabel *m_status;
    MessageBanner *m_banner;
    QWidget *m_busy;
    QPushButton *m_export;
};

} // namespace fennick
