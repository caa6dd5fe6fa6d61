#pragma once

#include "kit/ModalLayer.h"

namespace fennick {

class PdfExporter;
class Translator;
class Workspace;
struct Theme;

// The narrow window's full page for the preview: a title bar "Preview" with a
// back button over the same panel the wide window shows beside the form. A
// modal layer: the keyboard stays in it and Escape goes back, like the button.
class PreviewPage : public ModalLayer
{
    Q_OBJECT

public:
    PreviewPage(Workspace &workspace, Translator &translator, const Theme &theme, PdfExporter &exporter,
                QWidget *window);
};

} // namespace fennick
