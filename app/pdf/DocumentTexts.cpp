#include "DocumentTexts.h"

#include "core/DocumentLanguage.h"

#include <nlohmann/json.hpp>

namespace fennick {

const std::vector<std::pair<std::string_view, std::string_view>> &embeddedDocumentTexts();

namespace {
std::map<std::string_view, DocumentTexts> loadAll()
{
    std::map<std::string_view, DocumentTexts> tables;
    for (std::string_view code : documentLanguages)
        tables[code];
    return tables;
}
} // namespace

const DocumentTexts &DocumentTexts::forLanguage(std::string_view code)
{
    static const std::map<std::string_view, DocumentTexts> tables = [] {
        std::map<std::string_view, DocumentTexts> all = loadAll();
        for (const auto &[language, text] : embeddedDocumentTexts()) {
            const auto found = all.find(language);
            if (found == all.end())
                continue;
            // Our own build input: a broken table is a build fault, caught by
            // the tables' test; here it only means English.
            const nlohmann::json object = nlohmann::json::parse(text, nullptr, false);
            if (!object.is_object())
                continue;
            for (const auto &[key, value] : object.items()) {
                if (value.is_string() && !value.get_ref<const std::string &>().empty())
                    found->second.m_table.emplace(key, value.get<std::string>());
            }
        }
        return all;
    }();
    const auto found = tables.find(code);
    return found != tables.end() ? found->second : tables.at("en");
}

std::string_view DocumentTexts::operator()(std::string_view english) const
{
    const auto found = m_table.find(english);
    return found != m_table.end() ? std::string_view(found->second) : english;
}

std::string DocumentTexts::format(std::string_view english,
                                  std::initializer_list<std::pair<std::string_view, std::string_view>> values) const
{
    std::string text((*this)(english));
    for (const auto &[name, value] : values) {
        const std::string placeholder = "{" + std::string(name) + "}";
        for (std::size_t at = text.find(placeholder); at != std::string::npos;
             at = text.find(placeholder, at + value.size()))
            text.replace(at, placeholder.size(), value);
    }
    return text;
}

const std::vector<std::string_view> &DocumentTexts::pageTexts()
{
    static const std::vector<std::string_view> texts{"INVOICE",
                                                     "ESTIMATE",
                                                     "Invoice",
                                                     "Estimate",
                                                     "Your business",
                                                     "Business address",
                                                     "BILL TO",
                                                     "PREPARED FOR",
                                                     "Client name",
                                                     "Client address",
                                                     "Issue date",
                                                     "Due date",
                                                     "Estimate date",
                                                     "Valid until",
                                                     "Reference",
                                                     "DESCRIPTION",
                                                     "QTY",
                                                     "RATE",
                                                     "AMOUNT",
                                                     "Item",
                                                     "NOTES",
                                                     "PAYMENT",
                                                     "Subtotal",
                                                     "Discount ({rate}%)",
                                                     "Tax ({rate}%)",
                                                     "Total",
                                                     "Page {page} of {count}",
                                                     "BANK TRANSFER",
                                                     "Payee",
                                                     "IBAN",
                                                     "BIC",
                                                     "Scan to pay",
                                                     "TAX",
                                                     "{label} {rate}% on {amount}"};
    return texts;
}

} // namespace fennick
