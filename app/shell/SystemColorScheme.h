#pragma once

#include <QObject>

#ifndef _WIN32
#include <QDBusVariant>
#endif

namespace fennick {

// Whether the desktop prefers dark applications, and when that changes.
// Linux: the desktop portal's "color-scheme" where a portal runs, then the
// GNOME setting, then the lightness of the platform palette. Windows: the
// "AppsUseLightTheme" registry value. FENNICK_COLOR_SCHEME=dark or light
// in the environment overrides the system.
class SystemColorScheme : public QObject
{
    Q_OBJECT

public:
    explicit SystemColorScheme(QObject *parent = nullptr);
    ~SystemColorScheme() override;
    // Starts what the first scheme made afterwards would wait for (the
    // GNOME setting, asked of a process), so that it runs while the program
    // does other work.
    static void lookUpAhead();
    // Windows: the system's colours changed (the host's window was told);
    // every scheme reads the setting again.
    static void systemSettingChanged();
    bool isDark() const { return m_dark; }

Q_SIGNALS:
    void changed(bool dark);

#ifndef _WIN32
private Q_SLOTS:
    void portalSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);
#endif

private:
    void set(bool dark);
    bool m_dark = false;
};

} // namespace fennick
