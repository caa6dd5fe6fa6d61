/*
 * Builds the light and dark colour sets and turns them into a QPalette and a Qt style sheet.
 * light() and dark() fill a Theme, some roles with fixed values and the rest through tone(), which
 * works in CIE L*a*b* with the helpers at the top. palette() and styleSheet() only read those
 * fields. styleSheet() appends extraStyleSheet(), whose rules rely on coming last. The one state
 * kept between calls is the icon folder and its path table in iconFile().
 */
#include "Theme.h"

#include "MaterialIcon.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

namespace fennick {

namespace {
// A style sheet names images by file: an icon in a theme colour is written
// once into a folder of the run as an SVG, drawn at whatever size and pixel
// ratio it is shown. (A PNG would be read through QImageReader, which loads
// every image-format plugin there is before it reads a PNG itself.)
QString iconFile(const QString &name, const QColor &color)
{
    // Both last until the program ends, when QTemporaryDir deletes the folder, so a path handed
    // out stays valid while a style sheet uses it. The table has no lock: calls belong on one
    // thread.
    static QTemporaryDir folder;
    static QHash<QString, QString> files;
    // name() leaves out the alpha, so colours that differ only in alpha share one file.
    const QString key = name + color.name();
    if (const auto found = files.constFind(key); found != files.constEnd())
        return *found;
#ifdef FENNICK_ICON_MASKS
    // Without an SVG renderer, a PNG at twice the 20 pixels it is shown at.
    const QString path = folder.filePath(name + QLatin1Char('-') + color.name().mid(1) + QStringLiteral(".png"));
    if (!folder.isValid() || !MaterialIcon::pixmap(name, color, 40).save(path, "PNG"))
        return {};
#else
    const QString path = folder.filePath(name + QLatin1Char('-') + color.name().mid(1) + QStringLiteral(".svg"));
    QFile file(path);
    // A write may only reach the buffer, so a full disk can first show at flush(). A failure
    // returns an empty path and is not remembered: the next call tries again.
    if (!folder.isValid() || !file.open(QIODevice::WriteOnly) || file.write(MaterialIcon::svg(name, color)) < 0 ||
        !file.flush())
        return {};
#endif
    files.insert(key, path);
    return path;
}

struct Lab
{
    double l, a, b;
};

// Undoes the sRGB transfer curve for one channel in 0..1: a straight line near black, a power
// curve above it. 0.5 becomes about 0.214.
double toLinear(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
// The inverse of toLinear(). The limits belong together: 0.04045 / 12.92 = 0.0031308, so both
// switch branches at the same colour.
double fromLinear(double c)
{
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

// D65 white.
constexpr double xn = 0.95047, yn = 1.0, zn = 1.08883;

// Goes from sRGB to linear light, to XYZ relative to the white point, to L*a*b*; alpha is ignored.
// White gives x, y and z of about 1, hence l = 116 - 16 = 100 with a and b near 0.
Lab toLab(const QColor &color)
{
    const double r = toLinear(color.redF()), g = toLinear(color.greenF()), b = toLinear(color.blueF());
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / xn;
    const double y = (0.2126 * r + 0.7152 * g + 0.0722 * b) / yn;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / zn;
    // The line takes over from the cube root near black, and both give about 0.2069 at 0.008856.
    // At t = 0 it gives 16 / 116, which brings l to 0.
    const auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// sRGB of a Lab colour; false when it falls outside the gamut.
bool fromLab(const Lab &lab, QColor &out)
{
    // Solves the last line of toLab() for the three f values: l = 50 gives fy = 66 / 116 = 0.569,
    // which inv() cubes to y = 0.184.
    const double fy = (lab.l + 16) / 116, fx = fy + lab.a / 500, fz = fy - lab.b / 200;
    const auto inv = [](double t) { return t * t * t > 0.008856 ? t * t * t : (t - 16.0 / 116) / 7.787; };
    const double x = inv(fx) * xn, y = inv(fy) * yn, z = inv(fz) * zn;
    const double r = 3.2406 * x - 1.5372 * y - 0.4986 * z;
    const double g = -0.9689 * x + 1.8758 * y + 0.0415 * z;
    const double b = 0.0557 * x - 0.2040 * y + 1.0570 * z;
    // The matrices are rounded to four decimals, so a colour on the gamut's edge can land just
    // outside 0..1. White comes back with g near 1.00008, which passes here and is clamped below.
    constexpr double slack = 1e-4;
    if (r < -slack || r > 1 + slack || g < -slack || g > 1 + slack || b < -slack || b > 1 + slack)
        return false;
    out = QColor::fromRgbF(float(fromLinear(std::clamp(r, 0.0, 1.0))), float(fromLinear(std::clamp(g, 0.0, 1.0))),
                           float(fromLinear(std::clamp(b, 0.0, 1.0))));
    return true;
}
} // namespace

QColor Theme::tone(const QColor &seed, double tone, double chromaFactor)
{
    const Lab lab = toLab(seed);
    // Hue and chroma are the angle and length of (a, b), so shortening the length alone keeps the
    // hue.
    const double hue = std::atan2(lab.b, lab.a);
    double chroma = std::hypot(lab.a, lab.b) * chromaFactor;
    QColor out;
    // Takes 5 % off the chroma per try until the colour fits: 40, 38, 36.1 and so on, at most 86
    // tries from 40. A nearly grey seed skips the loop.
    for (; chroma > 0.5; chroma *= 0.95) {
        if (fromLab({tone, chroma * std::cos(hue), chroma * std::sin(hue)}, out))
            return out;
    }
    // Grey fits for any tone from 0 to 100; outside that range the result can stay an invalid
    // QColor.
    fromLab({tone, 0, 0}, out);
    return out;
}

Theme Theme::light()
{
    // The seed must be set before the tone() calls read it. A field added to Theme needs a value
    // here and in dark(): a default QColor is invalid, and its name() is #000000.
    Theme t;
    t.isDark = false;
    t.seed = QColor(0x099FD5);
    t.primary = QColor(0x0681AE);
    t.onPrimary = QColor(0xFFFFFF);
    t.surface = QColor(0xFFFFFF);
    t.onSurface = QColor(0x0D1D23);
    t.error = QColor(0xB4382A);
    t.background = QColor(0xF4F9FB);
    t.danger = QColor(0xB4382A);
    t.outline = tone(t.seed, 50, 0.1);
    t.outlineVariant = tone(t.seed, 80, 0.1);
    t.mutedText = tone(t.seed, 40, 0.1);
    t.badge = QColor(0x0681AE);
    return t;
}

Theme Theme::dark()
{
    Theme t;
    t.isDark = true;
    t.seed = QColor(0x099FD5);
    t.primary = QColor(0x099FD5);
    t.onPrimary = tone(t.seed, 20);
    t.surface = tone(t.seed, 10, 0.1);
    t.onSurface = tone(t.seed, 90, 0.1);
    t.error = QColor(0xE5806F);
    t.background = QColor(0x0B1418);
    t.danger = QColor(0xFF8A7A);
    // The lightness runs the other way from light(): muted text is tone 75 here, on a dark page,
    // and 40 there.
    t.outline = tone(t.seed, 60, 0.1);
    t.outlineVariant = tone(t.seed, 30, 0.1);
    t.mutedText = tone(t.seed, 75, 0.1);
    t.badge = QColor(0x0681AE);
    return t;
}

QPalette Theme::palette() const
{
    QPalette p;
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::WindowText, onSurface);
    p.setColor(QPalette::Base, surface);
    p.setColor(QPalette::AlternateBase, background);
    p.setColor(QPalette::Text, onSurface);
    p.setColor(QPalette::Button, surface);
    p.setColor(QPalette::ButtonText, onSurface);
    p.setColor(QPalette::Highlight, primary);
    p.setColor(QPalette::HighlightedText, onPrimary);
    p.setColor(QPalette::ToolTipBase, onSurface);
    p.setColor(QPalette::ToolTipText, surface);
    p.setColor(QPalette::PlaceholderText, mutedText);
    p.setColor(QPalette::Link, primary);
    // setColor() without a group writes the disabled group too, so these calls must come after the
    // ones above or they would be overwritten.
    p.setColor(QPalette::Disabled, QPalette::Text, mutedText);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, mutedText);
    p.setColor(QPalette::Disabled, QPalette::WindowText, mutedText);
    return p;
}

QString Theme::styleSheet() const
{
    QColor border = outlineVariant;
    border.setAlphaF(0.6f);
    // QColor::name() would drop the alpha, so translucent colours are spelled out; an alpha of 60
    // becomes 60 / 255, about 0.24.
    const auto rgba = [](const QColor &c) {
        return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
    };
    QColor dangerTint = danger;
    dangerTint.setAlphaF(0.08f);
    QColor dangerBorder = danger;
    dangerBorder.setAlphaF(0.4f);
    // The first arg() call fills %1 to %9 in one pass, the second the four markers left, %10 to
    // %13, so the arguments must stay in marker order. The extra rules go last because the later
    // of two equally specific rules wins: they replace the filled button's missing border, for
    // one.
    return QStringLiteral(R"(
QWidget#homeScreen, QWidget#topBar { background: %1; }
QFrame[card="true"] { background: %2; border: 1px solid %3; border-radius: 14px; }
QPushButton[filled="true"] { background: %4; color: %5; border: none; border-radius: 10px; min-height: 48px; min-width: 48px; padding: 0 18px; font-weight: 600; }
QPushButton[filled="true"]:disabled { background: %6; color: %7; }
QPushButton[outlined="true"] { background: transparent; color: %4; border: 1px solid %8; border-radius: 10px; min-height: 48px; min-width: 48px; padding: 0 18px; }
QPushButton[outlined="true"]:checked { background: %4; color: %5; border: 1px solid %4; }
QToolButton[textButton="true"] { color: %4; border: none; padding: 6px 10px; border-radius: 10px; font-weight: 600; }
QToolButton[textButton="true"]:hover, QToolButton[iconButton="true"]:hover { background: %9; }
QToolButton[iconButton="true"] { border: none; padding: 8px; border-radius: 20px; }
QToolButton::menu-indicator { image: none; width: 0; }
QLineEdit, QPlainTextEdit, QComboBox { background: %2; color: %10; border: 1px solid %8; border-radius: 10px; padding: 8px 10px; }
QLineEdit:focus, QPlainTextEdit:focus, QComboBox:focus { border: 1px solid %4; }
QFrame#messageBanner { background: %11; border: 1px solid %12; border-radius: 10px; }
QLabel#messageBannerText { color: %10; }
QFrame#transientMessage { background: %10; border-radius: 8px; }
QLabel#transientMessageText { color: %2; }
QFrame#bodyDivider { background: %8; }
QLabel[muted="true"] { color: %13; }
)")
               .arg(background.name(), surface.name(), rgba(border), primary.name(), onPrimary.name(),
                    rgba(QColor(outline.red(), outline.green(), outline.blue(), 60)), mutedText.name(), outline.name(),
                    rgba(QColor(primary.red(), primary.green(), primary.blue(), 30)))
               .arg(onSurface.name(), rgba(dangerTint), rgba(dangerBorder), mutedText.name()) +
           extraStyleSheet();
}

// The parts added for the keyboard and the finer controls: focus rings, the
// combo box's end, the date field, item rows and the layers' backgrounds.
QString Theme::extraStyleSheet() const
{
    QColor border = outlineVariant;
    border.setAlphaF(0.6f);
    const auto rgba = [](const QColor &c) {
        return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
    };
    QColor hover = primary;
    hover.setAlpha(30);
    const QString arrow = iconFile(QStringLiteral("expand_more"), mutedText);
    // Transparent 2-pixel borders hold the room for the focus ring, so focus changes a colour and
    // moves nothing. The outlined button keeps its width the same way: 2 + 17 pixels here for 1 +
    // 18 in styleSheet(). All nine values go in with one arg() call, so a percent sign in the
    // icon's path is not taken for a marker. The second string has its own %1.
    return QStringLiteral(R"(
QComboBox { padding-right: 34px; }
QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right; width: 30px; border: none; background: transparent; }
QComboBox::down-arrow { image: url("%1"); width: 20px; height: 20px; }
QComboBox QAbstractItemView { background: %2; color: %3; border: 1px solid %4; selection-background-color: %5; selection-color: %3; outline: none; }
QPushButton[dateField="true"] { background: %2; color: %3; border: 1px solid %6; border-radius: 10px; min-height: 40px; padding: 0 10px; }
QPushButton[dateField="true"]:focus { border: 1px solid %7; }
QPushButton[filled="true"], QPushButton[outlined="true"]:checked { border: 2px solid transparent; }
QPushButton[outlined="true"] { border-width: 2px; padding: 0 17px; border-color: %4; }
QPushButton:focus, QPushButton[filled="true"]:focus, QPushButton[outlined="true"]:focus, QPushButton[outlined="true"]:checked:focus { border: 2px solid %3; }
QToolButton[textButton="true"], QToolButton[iconButton="true"] { border: 2px solid transparent; }
QToolButton[textButton="true"]:focus, QToolButton[iconButton="true"]:focus { border: 2px solid %3; }
QPushButton[textButton="true"] { background: transparent; color: %7; border: 2px solid transparent; border-radius: 10px; min-height: 48px; padding: 0 14px; font-weight: 600; }
QPushButton[textButton="true"]:hover { background: %5; }
QPushButton[textButton="true"]:focus { border: 2px solid %3; }
QFrame[itemRow="true"] { background: %8; border: 1px solid %4; border-radius: 12px; }
QFrame#savedSheet { background: %2; border-top-left-radius: 16px; border-top-right-radius: 16px; }
QWidget#previewPage { background: %8; }
QToolButton#savedDelete { color: %9; }
)")
               .arg(arrow, surface.name(), onSurface.name(), rgba(border), rgba(hover), outline.name(), primary.name(),
                    background.name(), danger.name()) +
           QStringLiteral(R"(
QLineEdit[fieldError="true"], QPlainTextEdit[fieldError="true"], QPushButton[dateField="true"][fieldError="true"] { border: 2px solid %1; }
QLabel#fieldError { color: %1; }
)")
               .arg(error.name());
}

} // namespace fennick
