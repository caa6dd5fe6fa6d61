#pragma once

#include "pdf/PdfComposer.h"
#include "pdf/ReceivedFile.h"
#include "pdf/ReceivedTexts.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <vector>

namespace fennick {

// Received e-invoices as files: what "Open file…", a drop and `fennick FILE`
// do with an .xml or a PDF, kept apart from the user's own documents (a
// received invoice is read, checked and shown, never stored or edited).
// Every file access and the composition run on workers; nothing here
// touches the workspace's document.
class ReceivedInvoiceFiles
{
public:
    // An .xml or .pdf name (any case): a received e-invoice rather than a
    // document file.
    static bool isReceivedInvoicePath(const QString &path);

    // Reads and checks the file, read as every file from outside is
    // (RegularFile): only a regular file of at most maxReceivedFileBytes.
    static QCoro::Task<ReceivedFile> read(QString path);

    // The page, composed on a worker. Throws ComposeError.
    static QCoro::Task<Composition> compose(ReceivedFile file, FontSet fonts, ReceivedTexts texts,
                                            ComposePurpose purpose);

    // Writes each attached document into `folder` under its own name made
    // safe (no folders, no leading dots, no control characters; "attachment
    // 2" where none is left), never over a file already there ("name (2)").
    // Gives the names written; a document that could not be written is left
    // out.
    static QCoro::Task<QStringList> saveAttachments(std::vector<ReceivedAttachment> attachments, QString folder);

    // The file name an attachment is saved under, before the folder's
    // existing names are considered; `index` counts from 1.
    static QString safeFileName(const std::string &name, int index);
};

} // namespace fennick
