/*
 * Draws the label's text itself, scaling the font down to the width at hand.
 */
#include "FittedLabel.h"

#include <QPainter>
#include <QStyle>

namespace fennick {

QSize FittedLabel::minimumSizeHint() const
{
    // Lets a layout squeeze the label below its text's width.
    return {24, QLabel::minimumSizeHint().height()};
}

void FittedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect area = contentsRect();
    const int natural = fontMetrics().horizontalAdvance(text());
    // Text 200 wide in 150 gives 0.75: a 12 point font is drawn at 9.
    if (natural > area.width() && natural > 0) {
        const double scale = double(area.width()) / natural;
        QFont smaller = font();
        smaller.setPointSizeF(std::max(1.0, font().pointSizeF() * scale));
        painter.setFont(smaller);
    }
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(area, int(QStyle::visualAlignment(layoutDirection(), alignment())), text());
}

} // namespace fennick
