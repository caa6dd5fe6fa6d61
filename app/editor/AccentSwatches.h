#pragma once

#include <QWidget>

#include <functional>

namespace fennick {

// The six preset accent colours as 34-pixel circles 8 apart; the selected one
// has a 3-pixel ring in the foreground colour, the others a transparent ring
// of the same width, so selecting moves nothing.
class AccentSwatches : public QWidget
{
    Q_OBJECT

public:
    static const QStringList presets;

    AccentSwatches(const QString &selected, const QColor &ring, std::function<void(const QString &)> onPick,
                   QWidget *parent = nullptr);
};

} // namespace fennick
