#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>

class QWidget;

namespace fennick {

class MailProgram;
class PdfExporter;
class TransientMessageBar;
class Translator;
class Workspace;

// Send: the export as usual (checks, the saved list, the file), then the
// mail program with the PDF (and an e-invoice's XML) attached, addressed to
// the client, its subject and body in the document's language. An issued
// invoice is marked as sent once the mail program has the message. Without
// a mail program the message bar says so and offers the file.
class DocumentSender : public QObject
{
    Q_OBJECT

public:
    DocumentSender(Workspace &workspace, Translator &translator, PdfExporter &exporter, QObject *parent = nullptr);
    ~DocumentSender() override;

    // False where the desktop has no standard way to a mail program.
    bool available() const { return m_program != nullptr; }
    QCoro::Task<> send(QWidget *screen);
    void setMailProgram(std::unique_ptr<MailProgram> program);

private:
    Workspace &m_workspace;
    Translator &m_translator;
    PdfExporter &m_exporter;
    std::unique_ptr<MailProgram> m_program;
};

} // namespace fennick
