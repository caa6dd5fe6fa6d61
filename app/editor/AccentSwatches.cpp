/*
 * Builds a row of round colour buttons, one for each preset, and reports a click as that preset's
 * hex string. A click only goes out through onPick; the ring moves when setSelected() is called in
 * answer. The buttons' checked flags are the sole record of the selection, and their object names
 * tie them to their colours. The theme is held by reference, so it must outlive the row.
 */
#include "AccentSwatches.h"

#include "kit/LiveText.h"
#include "kit/Theme.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>

namespace fennick {

namespace {
class Swatch : public QAbstractButton
{
public:
    Swatch(const QString &hex, const Theme &theme, const Translator &translator, QWidget *parent)
        : QAbstractButton(parent), m_color(hex), m_theme(theme)
    {
        // Drops the "#", so "#0f766e" gives "swatch-0f766e". setSelected() and selected() rely on
        // this exact form.
        setObjectName(QStringLiteral("swatch-") + hex.mid(1));
        setFixedSize(34, 34);
        setCheckable(true);
        setFocusPolicy(Qt::StrongFocus);
        // Named as people name colours, in the interface language; the hex
        // code is in the field below.
        LiveText::setAccessibleName(this, translator, AccentSwatches::colourName(hex));
        LiveText::setToolTip(this, translator, AccentSwatches::colourName(hex));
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
        // A 3-pixel pen centred 1.5 pixels in covers pixels 0 to 3, so the ring ends where the
        // filled circle begins.
        painter.setPen(ring);
        painter.setBrush(Qt::NoBrush);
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

// Kept in lower case because colourName() lowers its input before the search, and in the same
// order as the names there.
const QStringList AccentSwatches::presets = {QStringLiteral("#036efc"), QStringLiteral("#0f766e"),
                                             QStringLiteral("#7c3aed"), QStringLiteral("#be123c"),
                                             QStringLiteral("#b45309"), QStringLiteral("#111827")};

const char *AccentSwatches::colourName(const QString &hex)
{
    const char *names[] = {"Blue", "Teal", "Violet", "Crimson", "Amber", "Charcoal"};
    const auto at = presets.indexOf(hex.toLower());
    return at >= 0 && at < qsizetype(std::size(names)) ? names[at] : "Accent colour";
}

AccentSwatches::AccentSwatches(const Theme &theme, const Translator &translator,
                               std::function<void(const QString &)> onPick, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("accentSwatches"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (const QString &hex : presets) {
        auto *swatch = new Swatch(hex, theme, translator, this);
        // Checked only through setSelected: a tap asks, the document decides.
        connect(swatch, &QAbstractButton::clicked, this, [swatch, onPick, hex] {
            // The button has already toggled itself when clicked arrives, so this puts the old
            // state back. It must run before onPick, or it would undo a selection made during that
            // call.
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
        // The comparison is case-sensitive, and an empty `hex` matches no button, which clears the
        // whole row.
        const bool selected = swatch->objectName() == QStringLiteral("swatch-") + hex.mid(1);
        if (swatch->isChecked() != selected)
            swatch->setChecked(selected);
    }
}

QString AccentSwatches::selected() const
{
    // Rebuilds the hex from the name by cutting the 7 characters of "swatch-"; with nothing
    // checked the result is empty.
    for (QAbstractButton *swatch : m_swatches) {
        if (swatch->isChecked())
            return QLatin1Char('#') + swatch->objectName().mid(7);
    }
    return {};
}

} // namespace fennick
