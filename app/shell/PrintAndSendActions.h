#pragma once

#include "TopBarAction.h"

#include <QObject>

#include <vector>

namespace fennick {

class DocumentPrinter;
class DocumentSender;
class MainWindow;
class PdfExporter;
class Translator;
class Workspace;

// Print (Ctrl+P) and Send (Ctrl+Shift+E) in the top bar's menu, with their
// shortcuts on the window, so they work in either arrangement and outlive
// every rebuild of the screens. Each is left out where the platform has no
// way to do it (no print support, no standard way to a mail program).
class PrintAndSendActions : public QObject
{
    Q_OBJECT

public:
    PrintAndSendActions(Workspace &workspace, Translator &translator, PdfExporter &exporter, MainWindow *window,
                        QObject *parent = nullptr);
    ~PrintAndSendActions() override;

    std::vector<TopBarAction> menuActions() const;
    DocumentPrinter *printer() const { return m_printer; }
    DocumentSender *sender() const { return m_sender; }

private:
    void print() const;
    void send() const;

    Translator &m_translator;
    MainWindow *m_window;
    DocumentPrinter *m_printer = nullptr;
    DocumentSender *m_sender = nullptr;
};

} // namespace fennick
