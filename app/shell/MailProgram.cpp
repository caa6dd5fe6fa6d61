#include "MailProgram.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <QCoro/QCoroSignal>

#include <optional>

namespace fennick {

std::unique_ptr<MailProgram> MailProgram::ofDesktop()
{
#ifdef Q_OS_WIN
    return nullptr;
#else
    return std::make_unique<XdgEmail>();
#endif
}

QCoro::Task<MailProgram::Outcome> XdgEmail::compose(MailDraft draft, QStringList attachments)
{
    QStringList arguments{QStringLiteral("--utf8")};
    // After --to the address is a value, so one that begins with "-" is not
    // taken for an option; an empty one leaves the recipient to the user.
    if (!draft.recipient.empty())
        arguments << QStringLiteral("--to") << QString::fromStdString(draft.recipient);
    arguments << QStringLiteral("--subject") << QString::fromStdString(draft.subject);
    arguments << QStringLiteral("--body") << QString::fromStdString(draft.body);
    for (const QString &file : attachments)
        arguments << QStringLiteral("--attach") << file;

    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (program.isEmpty())
        co_return Outcome::none; // no xdg-utils
    // Owned by the application: a mail program that keeps xdg-email waiting
    // outlives this call, and a QProcess destroyed while running kills it.
    auto *process = new QProcess(QCoreApplication::instance());
    process->setStandardOutputFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);

    // Whichever comes first: the exit, or the settle time.
    QTimer settle;
    settle.setSingleShot(true);
    std::optional<int> exitCode;
    const auto ended = [&](int code) {
        exitCode = code;
        settle.start(0);
    };
    const QMetaObject::Connection onExit =
        QObject::connect(process, &QProcess::finished, &settle, [ended](int code, QProcess::ExitStatus status) {
            ended(status == QProcess::NormalExit ? code : -1);
        });
    const QMetaObject::Connection onError =
        QObject::connect(process, &QProcess::errorOccurred, &settle, [ended, process](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart) {
                process->deleteLater();
                ended(-1);
            }
        });
    process->start(program, arguments);
    settle.start(settleMs);
    auto settling = qCoro(&settle, &QTimer::timeout);
    co_await settling;
    QObject::disconnect(onExit);
    QObject::disconnect(onError);
    if (!exitCode)
        co_return Outcome::opened;
    // xdg-email: 3 when nothing can open a mailto address.
    if (*exitCode == 0)
        co_return Outcome::opened;
    co_return *exitCode == 3 ? Outcome::none : Outcome::failed;
}

} // namespace fennick
