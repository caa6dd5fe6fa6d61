#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace fennick {

class Translator;

// What an export writes: the PDF, or an e-invoice's XML alone in one of its
// syntaxes (CII, or UBL as Peppol BIS or XRechnung in UBL).
enum class ExportFileType
{
    pdf,
    cii,
    ubl
};

// A file type the save dialog offers: its filter ("Peppol BIS UBL (*.xml)")
// and what it writes.
struct ExportOffer
{
    QString filter;
    ExportFileType type = ExportFileType::pdf;
};

struct ExportChoice
{
    QString path;
    ExportFileType type = ExportFileType::pdf;
};

// Where the export asks for a file name: the platform's save dialog, or an
// answer a test gives.
class SaveDialog
{
public:
    virtual ~SaveDialog() = default;
    // The chosen path, or nothing when the user cancelled.
    virtual QCoro::Task<std::optional<QString>> chooseFile(QString suggestedName) = 0;
    // For an e-invoice the dialog offers its XML types beside the PDF, the
    // first offer chosen at first, with the name suggested in its extension;
    // the type chosen is what is written. By default, the plain dialog, and
    // a name ending in ".xml" asks for the first XML type offered.
    virtual QCoro::Task<std::optional<ExportChoice>> chooseExportFile(QString suggestedName, QList<ExportOffer> offers);
};

// The platform's save-file dialog in the interface language: "Save File",
// one filter "All Files (*.*)", the suggested name, "pdf" added to a name typed without an extension, a
// question before replacing a file, and no owner window, so the main window
// keeps painting and accepting input while it is open.
class FileSaveDialog : public SaveDialog
{
public:
    explicit FileSaveDialog(const Translator &translator) : m_translator(translator) {}

    QCoro::Task<std::optional<QString>> chooseFile(QString suggestedName) override;
    QCoro::Task<std::optional<ExportChoice>> chooseExportFile(QString suggestedName,
                                                              QList<ExportOffer> offers) override;

private:
    const Translator &m_translator;
};

} // namespace fennick
