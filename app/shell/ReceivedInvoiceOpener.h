#pragma once

#include "ReceivedInvoiceView.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

namespace fennick {

class MainWindow;
class Translator;
class Workspace;

// Opens a received e-invoice (an .xml, or a PDF with one attached) from a
// path: reads and checks it off the GUI thread, then shows it in a
// ReceivedInvoiceView over the window, or says in the message bar why it is
// not an e-invoice. The user's own document is never touched.
class ReceivedInvoiceOpener : public QObject
{
    Q_OBJECT

public:
    ReceivedInvoiceOpener(Workspace &workspace, Translator &translator, MainWindow *window, QObject *parent = nullptr);

    QCoro::Task<> open(QString path);
    // The view now open, if any (for tests and a second open).
    ReceivedInvoiceView *view() const { return m_view.data(); }

Q_SIGNALS:
    void viewOpened(ReceivedInvoiceView *view);

private:
    Workspace &m_workspace;
    Translator &m_translator;
    QPointer<MainWindow> m_window;
    QPointer<ReceivedInvoiceView> m_view;
};

} // namespace fennick
