#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

namespace fennick {

// The colours of one theme variant. The roles the design fixes are set
// explicitly; the rest come from a tonal palette of the seed colour (see
// tone()).
struct Theme
{
    bool isDark = false;
    QColor seed;
    QColor primary;
    QColor onPrimary;
    QColor surface;
    QColor onSurface;
    QColor error;
    QColor background; // the page and the top bar
    QColor danger;     // the message banner, Delete buttons
    QColor outline;
    QColor outlineVariant;
    QColor mutedText;
    QColor badge; // the title badge: the same in both variants

    static Theme light();
    static Theme dark();
    static Theme forScheme(bool dark) { return dark ? Theme::dark() : light(); }

    // A tone of the seed's tonal palette: the seed's hue and chroma in CIE
    // L*a*b*, at lightness L* = tone (0 black .. 100 white), with the chroma
    // reduced until the colour fits in sRGB. Neutral roles use a tenth of
    // the chroma.
    static QColor tone(const QColor &seed, double tone, double chromaFactor = 1.0);

    QPalette palette() const;
    // Cards, buttons and text fields: radius 14 cards with a 1-pixel border in
    // the outline-variant colour at 60 %, 48-pixel buttons with radius 10,
    // outlined text fields with radius 10.
    QString styleSheet() const;
    // Focus rings, the combo box's end, the date field, item rows and the
    // layers' backgrounds (part of styleSheet()).
    QString extraStyleSheet() const;
};

} // namespace fennick
