#pragma once

#include <QLabel>

namespace fennick {

// A one-line label whose text is drawn smaller, never cut, when its width is
// short: money amounts must always be read whole.
class FittedLabel : public QLabel
{
    Q_OBJECT

public:
    using QLabel::QLabel;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace fennick
