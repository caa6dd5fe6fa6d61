#include "AccentSwatches.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>

namespace fennick {

namespace {
class Swatch : public QAbstractButton
{
public:
    Swatch(const QString &hex, bool selected, const QColor &ring, QWidget *parent)
        : QAbstractButton(parent), m_color(hex), m_ring(ring)
    {
        setObjectName(QStringLiteral("swatch-") + hex.mid(1));
        setFixedSize(34, 34);
        setCheckable(true);
        setChecked(selected);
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
        QPen ring(isChecked() ? m_ring : Qt::transparent, 3);
        painter.setPen(ring);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(1.5, 1.5, 31, 31));
        if (hasFocus()) {
            painter.setPen(QPen(m_ring, 1, Qt::DotLine));
            painter.drawEllipse(QRectF(0.5, 0.5, 33, 33));
        }
    }

private:
    QColor m_color;
    QColor m_ring;
};
} // namespace

const QStringList AccentSwatches::presets = {QStringLiteral("#036efc"), QStringLiteral("#0f766e"),
                                             QStringLiteral("#7c3aed"), QStringLiteral("#be123c"),
                                             QStringLiteral("#b45309"), QStringLiteral("#111827")};

AccentSwatches::AccentSwatches(const QString &selected, const QColor &ring, std::function<void(const QString &)> onPick,
                               QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("accentSwatches"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (const QString &hex : presets) {
        auto *swatch = new Swatch(hex, hex == selected, ring, this);
        connect(swatch, &QAbstractButton::clicked, this, [onPick, hex] { onPick(hex); });
        row->addWidget(swatch);
    }
    row->addStretch(1);
}

} // namespace fennick
