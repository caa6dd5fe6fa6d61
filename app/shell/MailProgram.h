#pragma once

#include "pdf/MailDraft.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <memory>

namespace fennick {

// The user's mail program, opened with a message ready to send: the
// desktop's standard way (xdg-email, which follows the desktop's mailto
// handler; on Windows, Simple MAPI, which reaches the registered mail
// handler). Tests give a program of their own.
class MailProgram
{
public:
    enum class Outcome
    {
        opened,
        none,  // no mail program is set up
        failed // one is, and it did not open
    };

    virtual ~MailProgram() = default;
    virtual QCoro::Task<Outcome> compose(MailDraft draft, QStringList attachments) = 0;

    // The desktop's own; none where there is no standard way.
    static std::unique_ptr<MailProgram> ofDesktop();
};

// xdg-email with the recipient, subject, body and attachments as arguments
// (never through a shell). It returns once the mail program has taken the
// message, which some programs do only when their window closes: a program
// still running after a few seconds counts as opened.
class XdgEmail : public MailProgram
{
public:
    static constexpr int settleMs = 8000;
    QCoro::Task<Outcome> compose(MailDraft draft, QStringList attachments) override;
};

#ifdef Q_OS_WIN
// MAPISendMailW of the system's MAPI32.DLL with its dialog, so the user sees
// the message in the mail program before it goes. It returns when the
// compose window is done with, so it runs on a thread of its own.
class SimpleMapiMail : public MailProgram
{
public:
    QCoro::Task<Outcome> compose(MailDraft draft, QStringList attachments) override;
};
#endif

} // namespace fennick
