#include "LogoIntake.h"

#include "LogoFile.h"
#include "core/Logo.h"
#include "kit/Translator.h"
#include "workspace/Workspace.h"

#include <QCoro/QCoroFuture>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace fennick {

namespace {
// File reads of their own: a read that never returns (a stalled mount) holds
// one of these threads, never one that composes the preview. Never
// destroyed, so such a read cannot hold up the program's exit either.
QThreadPool &fileReads()
{
    static QThreadPool *pool = [] {
        auto *threads = new QThreadPool;
        threads->setMaxThreadCount(4);
        return threads;
    }();
    return *pool;
}
} // namespace

QCoro::Task<std::optional<QString>> applyLogo(Workspace &workspace, Translator &translator, QByteArray bytes)
{
    if (bytes.size() > maxLogoFileBytes)
        co_return translator.tr("Logo must be 150 KB or smaller.");
    QPointer<Workspace> alive(&workspace);
    auto normalising = QtConcurrent::run([bytes] { return normalizeLogoImage(bytes); });
    const std::variant<QByteArray, LogoFailure> result = co_await normalising;
    if (const auto *failure = std::get_if<LogoFailure>(&result)) {
        if (*failure == LogoFailure::unscalable)
            co_return std::nullopt;
        co_return translator.tr("Use a PNG, JPG or WebP logo.");
    }
    if (!alive)
        co_return std::nullopt;
    // Whatever document is current now gets the logo.
    const QByteArray &image = std::get<QByteArray>(result);
    workspace.document().logo = encodeBase64(std::string_view(image.constData(), std::size_t(image.size())));
    workspace.markEdited(Workspace::Edit::step);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> takeLogoFile(Workspace &workspace, Translator &translator, QString path)
{
    QPointer<Workspace> alive(&workspace);
    auto reading = QtConcurrent::run(&fileReads(), [path] { return LogoFile::read(path); });
    const LogoFile file = co_await reading;
    if (!alive)
        co_return std::nullopt;
    switch (file.outcome) {
    case LogoFile::Outcome::tooLarge:
        co_return translator.tr("Logo must be 150 KB or smaller.");
    case LogoFile::Outcome::unreadable:
        co_return std::nullopt;
    case LogoFile::Outcome::read:
        break;
    }
    auto applying = applyLogo(workspace, translator, file.bytes);
    co_return co_await applying;
}

} // namespace fennick
