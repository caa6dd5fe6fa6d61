#pragma once

#include <QWidget>

namespace fennick {

class PdfExporter;
class Translator;
class Workspace;
struct Theme;

// The narrow window's full page for the preview: a title bar "Preview" with a
// back button over the same panel the wide window shows beside the form.
class PreviewPage : public QWidget
{
    Q_OBJECT

public:
    PreviewPage(Workspace &workspace, Translator &translator, const Theme &theme, PdfExporter &exporter,
                QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace fennick
