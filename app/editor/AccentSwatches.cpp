/*
 * Draws a row of round, checkable colour buttons and reports which one was clicked, without
 * changing the selection itself. The constructor makes one button for each preset and hands its
 * colour to the callback on a click; the check mark moves only when setSelected is called with the
 * colour to show. The object name of each button carries its colour, and both setSelected and
 * selected read it from there.
 */
#include "AccentSwatches.h"

#include "kit/Theme.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>

namespace fennick {

namespace {
class Swatch : public QAbstractButton
{
public:
    Swatch(const QString &hex, const Theme &theme, QWidget *parent)
        : QAbstractButton(parent), m_color(hex), m_theme(theme)
    {
        // "#0f766e" gives "swatch-0f766e". setSelected and selected depend on this form, so the
        // prefix has to change in all three places together.
        setObjectName(QStringLiteral("swatch-") + hex.mid(1));
        setFixedSize(34, 34);
        setCheckable(true);
        setFocusPolicy(Qt::StrongFocus);
        // Not translated: the hex text names the colour in every language.
        setAccessibleName(QStringLiteral("Accent colour ") + hex);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(QRectF(3, 3, 28, 28));
        // The theme's colour at paint time, so a switch of theme shows at once.
        QPen ring(isChecked() ? m_theme.onSurface : Qt::transparent, 3);
        painter.setPen(ring);
        painter.setBrush(Qt::NoBrush);
        // A 3-pixel pen centred on this 31-pixel circle covers 0 to 34, the full width of the
        // widget.
        painter.drawEllipse(QRectF(1.5, 1.5, 31, 31));
        if (hasFocus()) {
            painter.setPen(QPen(m_theme.primary, 2));
            painter.drawEllipse(QRectF(0.5, 0.5, 33, 33));
        }
    }

private:
    QColor m_color;
    const Theme &m_theme;
};
} // namespace

const QStringList AccentSwatches::presets = {QStringLiteral("#036efc"), QStringLiteral("#0f766e"),
                                             QStringLiteral("#7c3aed"), QStringLiteral("#be123c"),
                                             QStringLiteral("#b45309"), QStringLiteral("#111827")};

AccentSwatches::AccentSwatches(const Theme &theme, std::function<void(const QString &)> onPick, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("accentSwatches"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (const QString &hex : presets) {
        auto *swatch = new Swatch(hex, theme, this);
        // Checked only through setSelected: a tap asks, the document decides.
        connect(swatch, &QAbstractButton::clicked, this, [swatch, onPick, hex] {
            // The button is checkable, so Qt has flipped it before clicked arrives; flipping it
            // back leaves the state as setSelected last put it.
            swatch->setChecked(!swatch->isChecked());
            onPick(hex);
        });
        m_swatches.push_back(swatch);
        row->addWidget(swatch);
    }
    row->addStretch(1);
}

void AccentSwatches::setSelected(const QString &hex)
{
    for (QAbstractButton *swatch : m_swatches) {
        const bool selected = swatch->objectName() == QStringLiteral("swatch-") + hex.mid(1);
        if (swatch->isChecked() != selected)
            swatch->setChecked(selected);
    }
}

QString AccentSwatches::selected() const
{
    for (QAbstractButton *swatch : m_swatches) {
        // The first 7 characters of the name are the prefix "swatch-"; what follows is the colour
        // without its '#'.
        if (swatch->isChecked())
            return QLatin1Char('#') + swatch->objectName().mid(7);
    }
    return {};
}

} // namespace fennick
