#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace fennick {

// Where the export asks for a file name: the platform's save dialog, or an
// answer a test gives.
class SaveDialog
{
public:
    virtual ~SaveDialog() = default;
    // The chosen path, or nothing when the user cancelled.
    virtual QCoro::Task<std::optional<QString>> chooseFile(QString suggestedName) = 0;
    // For an e-invoice the dialog also offers "E-invoice XML (*.xml)"; a
    // chosen name ending in ".xml" asks for the XML alone. An XRechnung is
    // XML alone: `xmlFirst` offers the XML first, with the name suggested as
    // .xml. By default, the plain dialog.
    virtual QCoro::Task<std::optional<QString>> chooseExportFile(QString suggestedName, bool offerXml,
                                                                 bool xmlFirst = false);
};

// The platform's save-file dialog: "Save File", one filter "All Files (*.*)",
// the suggested name, "pdf" added to a name typed without an extension, a
// question before replacing a file, and no owner window, so the main window
// keeps painting and accepting input while it is open.
class FileSaveDialog : public SaveDialog
{
public:
    QCoro::Task<std::optional<QString>> chooseFile(QString suggestedName) override;
    QCoro::Task<std::optional<QString>> chooseExportFile(QString suggestedName, bool offerXml,
                                                         bool xmlFirst = false) override;
};

} // namespace fennick
