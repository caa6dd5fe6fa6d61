#pragma once

#include "Theme.h"

#include <QFrame>

class QLabel;

namespace fennick {

class Translator;

// The workspace's validation message in a box tinted with the danger colour:
// an error icon and the text, shown exactly as the workspace holds it.
class MessageBanner : public QFrame
{
    Q_OBJECT

public:
    MessageBanner(const Translator &translator, const Theme &theme, QWidget *parent = nullptr);
    void setMessage(const QString &message);
    QString message() const;

private:
    QLabel *m_text;
};

} // namespace fennick
