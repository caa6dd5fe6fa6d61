#pragma once

#include "kit/ModalLayer.h"
#include "pdf/ReceivedFile.h"

#include <QCoro/QCoroTask>

class QPushButton;

namespace fennick {

class PagePreview;
class Translator;
class Workspace;

// A received e-invoice over the window, read-only: its page as the composer
// lays it out in the interface's language, with "Export PDF" for that page,
// "Save attached documents…" and "Copy payment details". It never touches
// the workspace's document; closing it (Back, Escape) leaves the window as
// it was.
class ReceivedInvoiceView : public ModalLayer
{
    Q_OBJECT

public:
    ReceivedInvoiceView(ReceivedFile file, Workspace &workspace, Translator &translator, QWidget *window);

    PagePreview *pagePreview() const { return m_pages; }
    const ReceivedFile &file() const { return m_file; }

    QCoro::Task<> exportPage();
    QCoro::Task<> saveAttachments();
    void copyPaymentDetails();

Q_SIGNALS:
    // The page was composed and handed to the preview (or could not be).
    void pageComposed(bool ok);

private:
    QCoro::Task<> showPage();
    void say(const QString &text);
    std::string suggestedName() const;

    ReceivedFile m_file;
    Workspace &m_workspace;
    Translator &m_translator;
    PagePreview *m_pages;
    QPushButton *m_export;
    QPushButton *m_save;
    QPushButton *m_copy;
    bool m_busy = false;
};

} // namespace fennick
