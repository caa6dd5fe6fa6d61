#pragma once

#include <QWidget>

class QLabel;

namespace fennick {

class Translator;
class Workspace;

// The live preview beside the form (wide windows) or on its own page.
class PreviewPanel : public QWidget
{
    Q_OBJECT

public:
    PreviewPanel(Workspace &workspace, Translator &translator, QWidget *parent = nullptr);

private:
    QLabel *m_waiting;
};

} // namespace fennick
