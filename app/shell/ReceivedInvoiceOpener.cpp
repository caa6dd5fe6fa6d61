/*
 * Reads a file as a received e-invoice and either shows it in a view over the main window or
 * reports the problem in its message bar.
 */
#include "ReceivedInvoiceOpener.h"

#include "MainWindow.h"
#include "ReceivedInvoiceView.h"
#include "kit/TransientMessageBar.h"
#include "kit/Translator.h"
#include "workspace/ReceivedInvoiceFiles.h"

namespace fennick {

ReceivedInvoiceOpener::ReceivedInvoiceOpener(Workspace &workspace, Translator &translator, MainWindow *window,
                                             QObject *parent)
    : QObject(parent), m_workspace(workspace), m_translator(translator), m_window(window)
{}

QCoro::Task<> ReceivedInvoiceOpener::open(QString path)
{
    QPointer<ReceivedInvoiceOpener> self(this);
    auto reading = ReceivedInvoiceFiles::read(path);
    ReceivedFile file = co_await reading;
    // The opener or the window may have been destroyed during the read, so both are checked before
    // any member is used.
    if (!self || !m_window)
        co_return;
    // Returning here leaves a view that is already open as it was: only a readable invoice
    // replaces it.
    if (!file.invoice) {
        const ReceivedTexts texts([this](std::string_view english) {
            return m_translator.tr(QString::fromUtf8(english.data(), qsizetype(english.size()))).toStdString();
        });
        m_window->messages()->showMessage(QString::fromStdString(texts.problem(file)));
        co_return;
    }
    // One received invoice at a time: a newer one replaces what is shown.
    if (m_view)
        m_view->close();
    m_view = new ReceivedInvoiceView(std::move(file), m_workspace, m_translator, m_window);
    Q_EMIT viewOpened(m_view);
}

} // namespace fennick
