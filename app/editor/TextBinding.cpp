/*
 * Binds text members of the document to inputs and carries edits into it, both typed ones and
 * picks.
 */
#include "TextBinding.h"

#include "core/DocumentJson.h"
#include "core/Money.h"
#include "core/UnicodeText.h"
#include "workspace/Workspace.h"

namespace fennick {

TextBinding TextBinding::text(Workspace &workspace, std::string InvoiceDocument::*member,
                              std::string (*store)(const QString &))
{
    return {workspace, [w = &workspace, member]() -> std::string & { return w->document().*member; }, store,
            [](const std::string &value) { return QString::fromStdString(value); }};
}

std::function<void(const std::string &)> TextBinding::picked(Workspace &workspace, std::string InvoiceDocument::*member)
{
    // The member is looked up at each call, so a pick lands in the document that is current then.
    return [w = &workspace, member](const std::string &value) {
        w->document().*member = value;
        w->markEdited(Workspace::Edit::step);
    };
}

std::string TextBinding::trimmedText(const QString &text)
{
    return trimmed(text.toStdString());
}

void TextBinding::write(const QString &text, const QObject *input) const
{
    // Stored before the workspace is told, so that it finds the new value. It is told even when
    // the store refuses the text.
    m_store(text);
    m_workspace->markEdited(Workspace::Edit::typingIn(input));
}

} // namespace fennick
