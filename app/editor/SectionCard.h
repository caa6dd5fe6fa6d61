#pragma once

#include <QFrame>

class QVBoxLayout;

namespace fennick {

// A titled card holding one section of the form.
class SectionCard : public QFrame
{
    Q_OBJECT

public:
    SectionCard(const QString &title, QWidget *parent = nullptr);
    QVBoxLayout *body() const { return m_body; }

private:
    QVBoxLayout *m_body;
};

} // namespace fennick
