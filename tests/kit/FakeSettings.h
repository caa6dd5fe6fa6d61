#pragma once

#include "kit/SecureSettings.h"

#include <QHash>

namespace fennick::test {

// A settings store in memory, which can be told to fail.
class FakeSettings : public SecureSettings
{
public:
    QHash<QString, QString> values;
    bool failing = false;
    int writes = 0;

    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        if (failing || !values.contains(key))
            co_return std::nullopt;
        co_return values.value(key);
    }
    QCoro::Task<> write(QString key, QString value) override
    {
        ++writes;
        if (!failing)
            values.insert(key, value);
        co_return;
    }
};

} // namespace fennick::test
