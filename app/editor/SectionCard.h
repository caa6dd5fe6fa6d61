#pragma once

#include <QFrame>

class QLabel;
class QVBoxLayout;

namespace fennick {

class Translator;

// A titled card holding one section of the form. The title is English and
// follows the language.
class SectionCard : public QFrame
{
    Q_OBJECT

public:
    SectionCard(const Translator &translator, const char *title, QWidget *parent = nullptr);
    QVBoxLayout *body() const { return m_body; }
    void setTitle(const char *title);

private:
    const Translator &m_translator;
    QLabel *m_heading;
    QVBoxLayout *m_body;
};

} // namespace fennick
