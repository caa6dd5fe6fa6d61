#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace fennick {

// The per-user encrypted key-value store (the system keyring through
// QtKeychain). Every failure is silent: a read that fails, is refused or
// takes longer than the time limit reads as nothing; a write that fails
// leaves the old value. Nothing is ever stored anywhere in the clear.
class SecureSettings
{
public:
    virtual ~SecureSettings() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
};

// The system keyring. A frozen keyring daemon can take 50 s to answer; this
// store gives up after `timeoutMs`.
class KeychainSettings : public SecureSettings
{
public:
    explicit KeychainSettings(int timeoutMs = 2000) : m_timeoutMs(timeoutMs) {}
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;

private:
    int m_timeoutMs;
};

} // namespace fennick
