#pragma once

#include <QWidget>

#include <functional>
#include <vector>

class QAbstractButton;

namespace fennick {

class Translator;
struct Theme;

// The six preset accent colours as 34-pixel circles 8 apart; the selected one
// has a 3-pixel ring in the foreground colour, the others a transparent ring
// of the same width, so selecting moves nothing. The form keeps the
// selection on the document's colour.
class AccentSwatches : public QWidget
{
    Q_OBJECT

public:
    static const QStringList presets;

    // Each preset's colour name, in English (through tr()).
    static const char *colourName(const QString &hex);

    AccentSwatches(const Theme &theme, const Translator &translator, std::function<void(const QString &)> onPick,
                   QWidget *parent = nullptr);

    // The circle of `hex` (lower case) is selected, or none when no preset
    // is `hex`.
    void setSelected(const QString &hex);
    QString selected() const;

private:
    std::vector<QAbstractButton *> m_swatches;
};

} // namespace fennick
