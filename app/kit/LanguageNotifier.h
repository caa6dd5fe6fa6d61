#pragma once

#include <QObject>
#include <QString>

namespace fennick {

// Tells the screens that the interface language changed. It stands apart
// from the Translator so that the Translator's tr() is not shadowed by the
// QObject::tr that every Q_OBJECT class declares.
class LanguageNotifier : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    void currentLanguageChanged(const QString &code);

    friend class Translator;
};

} // namespace fennick
