/*
 * Chains the export and the hand-over to the mail program in one coroutine: PdfExporter writes the
 * files, a MailProgram composes a message with them attached, and its outcome picks the text for
 * the message bar. What the later steps need is taken right after the export, because the
 * workspace may have moved on by the time the mail program answers. m_program may be null, and
 * send() then does nothing.
 */
#include "DocumentSender.h"

#include "MailProgram.h"
#include "kit/FileReveal.h"
#include "kit/TransientMessageBar.h"
#include "kit/Translator.h"
#include "pdf/MailDraft.h"
#include "preview/PdfExporter.h"
#include "workspace/Workspace.h"

#include <QPointer>
#include <QWidget>

namespace fennick {

DocumentSender::DocumentSender(Workspace &workspace, Translator &translator, PdfExporter &exporter, QObject *parent)
    : QObject(parent), m_workspace(workspace), m_translator(translator), m_exporter(exporter),
      m_program(MailProgram::ofDesktop())
{}

// Defined here, where MailProgram is a complete type: the header only forward-declares it, and the
// unique_ptr needs the full type to delete it.
DocumentSender::~DocumentSender() = default;

void DocumentSender::setMailProgram(std::unique_ptr<MailProgram> program)
{
    m_program = std::move(program);
}

QCoro::Task<> DocumentSender::send(QWidget *screen)
{
    if (!m_program)
        co_return;
    QPointer<DocumentSender> self(this);
    auto exporting = m_exporter.exportFiles(screen, PdfExporter::Purpose::mail);
    const std::optional<PdfExporter::Written> written = co_await exporting;
    // Without a written file there is nothing to attach, so sending ends here without a message of
    // its own.
    if (!self || !written)
        co_return;
    // The register's row of the document as it was exported: the user may
    // have opened another one while the mail program was starting.
    std::optional<std::string> issuedId;
    if (m_workspace.issuedNote().kind == Workspace::IssuedNote::Kind::issued)
        issuedId = m_workspace.currentId();
    QStringList attachments{written->pdf};
    if (!written->xml.isEmpty())
        attachments << written->xml;
    // The draft is made from the document the exporter returned, not from the one now open in the
    // workspace.
    auto composing = m_program->compose(mailDraftOf(written->document), attachments);
    const MailProgram::Outcome outcome = co_await composing;
    if (!self)
        co_return;
    TransientMessageBar *messages = m_exporter.messages();
    const QString pdf = written->pdf;
    // The button can be pressed after this coroutine has ended, so the lambda keeps its own copy
    // of the path.
    const auto offerFile = [pdf] { FileReveal::show(pdf); };
    switch (outcome) {
    case MailProgram::Outcome::opened:
        if (issuedId) {
            const RegisterRow *row = m_workspace.documentRegister().row(*issuedId);
            // The row is looked up afresh after the wait. One that has gone, or that already has a
            // sent date, is left alone, so sending again does not mark it a second time.
            if (row && row->sentDate.empty()) {
                auto marking = m_workspace.markSent(*issuedId);
                co_await marking;
                if (!self)
                    co_return;
            }
        }
        messages->showMessage(m_translator.tr("PDF saved and handed to your mail program."),
                              m_translator.tr("Show in folder"), offerFile);
        break;
    case MailProgram::Outcome::none:
        messages->showMessage(m_translator.tr("No mail program is set up. The PDF is saved."),
                              m_translator.tr("Show in folder"), offerFile);
        break;
    case MailProgram::Outcome::failed:
        messages->showMessage(m_translator.tr("The mail program could not be opened. The PDF is saved."),
                              m_translator.tr("Show in folder"), offerFile);
        break;
    }
}

} // namespace fennick
