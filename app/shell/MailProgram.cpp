#include "MailProgram.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <QCoro/QCoroSignal>

#include <optional>

#ifdef Q_OS_WIN
#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <objbase.h>
#include <windows.h>

#include <vector>
#endif

namespace fennick {

std::unique_ptr<MailProgram> MailProgram::ofDesktop()
{
#ifdef Q_OS_WIN
    return std::make_unique<SimpleMapiMail>();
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

#ifdef Q_OS_WIN
namespace {
// The wide-character Simple MAPI of Windows 8 and later, as MAPI.H declares
// it; MinGW-w64's header has only the ANSI forms.
struct MapiRecipDescW
{
    ULONG ulReserved;
    ULONG ulRecipClass;
    PWSTR lpszName;
    PWSTR lpszAddress;
    ULONG ulEIDSize;
    LPVOID lpEntryID;
};
struct MapiFileDescW
{
    ULONG ulReserved;
    ULONG flFlags;
    ULONG nPosition;
    PWSTR lpszPathName;
    PWSTR lpszFileName;
    LPVOID lpFileType;
};
struct MapiMessageW
{
    ULONG ulReserved;
    PWSTR lpszSubject;
    PWSTR lpszNoteText;
    PWSTR lpszMessageType;
    PWSTR lpszDateReceived;
    PWSTR lpszConversationID;
    ULONG flFlags;
    MapiRecipDescW *lpOriginator;
    ULONG nRecipCount;
    MapiRecipDescW *lpRecips;
    ULONG nFileCount;
    MapiFileDescW *lpFiles;
};
using SendMailW = ULONG(WINAPI *)(ULONG_PTR session, ULONG_PTR uiParam, MapiMessageW *message, ULONG flags,
                                  ULONG reserved);
constexpr ULONG mapiTo = 1;
constexpr ULONG mapiLogonUi = 0x1;
constexpr ULONG mapiDialog = 0x8;
constexpr ULONG mapiUserAbort = 1;
constexpr ULONG mapiLoginFailure = 3;
constexpr ULONG mapiNotSupported = 26;

// Texts that live as long as the message that points into them.
std::wstring wide(const QString &text)
{
    return text.toStdWString();
}

MailProgram::Outcome sendWithDialog(const MailDraft &draft, const QStringList &attachments)
{
    HMODULE mapi = LoadLibraryW(L"MAPI32.DLL");
    if (!mapi)
        return MailProgram::Outcome::none;
    const auto send = reinterpret_cast<SendMailW>(reinterpret_cast<void *>(GetProcAddress(mapi, "MAPISendMailW")));
    if (!send) {
        FreeLibrary(mapi);
        return MailProgram::Outcome::none;
    }
    std::wstring subject = wide(QString::fromStdString(draft.subject));
    // Mail bodies end their lines with CR LF.
    std::wstring body = wide(QString::fromStdString(draft.body).replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
    std::wstring address = wide(QStringLiteral("SMTP:") + QString::fromStdString(draft.recipient));
    std::wstring name = wide(QString::fromStdString(draft.recipient));
    std::vector<std::wstring> paths, names;
    for (const QString &file : attachments) {
        paths.push_back(wide(QDir::toNativeSeparators(file)));
        names.push_back(wide(QFileInfo(file).fileName()));
    }
    std::vector<MapiFileDescW> files(attachments.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        files[i] = {};
        files[i].nPosition = ULONG(-1);
        files[i].lpszPathName = paths[i].data();
        files[i].lpszFileName = names[i].data();
    }
    MapiRecipDescW to{};
    to.ulRecipClass = mapiTo;
    to.lpszName = name.data();
    to.lpszAddress = address.data();
    MapiMessageW message{};
    message.lpszSubject = subject.data();
    message.lpszNoteText = body.data();
    message.nRecipCount = draft.recipient.empty() ? 0 : 1;
    message.lpRecips = draft.recipient.empty() ? nullptr : &to;
    message.nFileCount = ULONG(files.size());
    message.lpFiles = files.empty() ? nullptr : files.data();
    // Mail programs answer Simple MAPI as COM servers of a single-threaded
    // apartment.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const ULONG result = send(0, 0, &message, mapiDialog | mapiLogonUi, 0);
    if (SUCCEEDED(com))
        CoUninitialize();
    FreeLibrary(mapi);
    if (result == 0 || result == mapiUserAbort)
        return MailProgram::Outcome::opened; // the user had the message
    if (result == mapiLoginFailure || result == mapiNotSupported)
        return MailProgram::Outcome::none; // no mail program answers
    return MailProgram::Outcome::failed;
}
} // namespace

QCoro::Task<MailProgram::Outcome> SimpleMapiMail::compose(MailDraft draft, QStringList attachments)
{
    // A thread of its own, not the pool's: the call lasts as long as the
    // user's compose window.
    QThreadPool *own = new QThreadPool;
    own->setMaxThreadCount(1);
    auto sending = QtConcurrent::run(own, [draft, attachments] { return sendWithDialog(draft, attachments); });
    const Outcome outcome = co_await sending;
    own->deleteLater();
    co_return outcome;
}
#endif

} // namespace fennick
