#pragma once

#include "core/InvoiceDocument.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

class QObject;

namespace fennick {

class Workspace;

// How a text input is bound to one value of the document: which value, what
// a typed text stores and how a fresh input shows the stored value. An input
// shows the document's value while what its text would store equals what is
// stored, so "12,5" (stored as 12), "3 pcs" or trailing spaces survive a
// refresh while an undone, new or opened document is shown at once. Every
// text input of the form is bound through one of these; the typed edit
// reaches the workspace through write(), as typing in that input.
class TextBinding
{
public:
    // `value()` is the bound value of the workspace's current document (a
    // reference, read afresh each time: rows move, documents are replaced);
    // `store(text)` what a typed text becomes; `show(value)` its text. A
    // `store` that gives an optional of the value may refuse a text (a
    // number that cannot be read): nothing is stored, and no such text shows
    // the stored value.
    template<typename Value, typename Store, typename Show>
    TextBinding(Workspace &workspace, Value value, Store store, Show show)
        : m_workspace(&workspace), m_read([value, show] { return show(std::as_const(value())); })
    {
        using Stored = std::remove_cvref_t<decltype(value())>;
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(store(QString()))>, std::optional<Stored>>) {
            m_shows = [value, store](const QString &text) {
                const auto typed = store(text);
                return typed && *typed == value();
            };
            m_store = [value, store](const QString &text) {
                if (auto typed = store(text))
                    value() = std::move(*typed);
            };
        } else {
            m_shows = [value, store](const QString &text) { return store(text) == value(); };
            m_store = [value, store](const QString &text) { value() = store(text); };
        }
    }

    // A text member of the document, stored as `store` makes it.
    static TextBinding text(Workspace &workspace, std::string InvoiceDocument::*member,
                            std::string (*store)(const QString &) = asTyped);
    // (A number member is bound by NumberReader::binding: typed numbers are
    // read by the language's marks.)

    // What a choosing input (a date, the currency) calls with its pick: the
    // value stored in `member`, as a step of its own.
    static std::function<void(const std::string &)> picked(Workspace &workspace, std::string InvoiceDocument::*member);

    // Ways a typed text is stored.
    static std::string asTyped(const QString &text) { return text.toStdString(); }
    static std::string trimmedText(const QString &text);
    static std::string capitals(const QString &text) { return text.toUpper().toStdString(); }

    QString read() const { return m_read(); }
    bool shows(const QString &text) const { return m_shows(text); }
    // Stores a typed text and tells the workspace of typing in `input`.
    void write(const QString &text, const QObject *input) const;

private:
    Workspace *m_workspace;
    std::function<QString()> m_read;
    std::function<bool(const QString &)> m_shows;
    std::function<void(const QString &)> m_store;
};

} // namespace fennick
