#pragma once

#include "InvoiceDocument.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace fennick {

// Where an e-invoice network delivers a document to a party (BT-34, BT-49):
// an identifier under one of the Electronic Address Schemes (EAS).
struct ElectronicAddress
{
    std::string scheme; // "0208", "9930", "EM"
    std::string id;

    friend bool operator==(const ElectronicAddress &, const ElectronicAddress &) = default;
};

// The codes of the Peppol EAS code list (peppol-structure/codelist/eas.xml),
// in its order. EM (an e-mail address) is not among them: XRechnung takes it,
// Peppol does not.
inline constexpr std::array<std::string_view, 92> easSchemes{
    "0002", "0007", "0009", "0037", "0060", "0088", "0096", "0097", "0106", "0130", "0135", "0142", "0151", "0177",
    "0183", "0184", "0188", "0190", "0191", "0192", "0193", "0195", "0196", "0198", "0199", "0200", "0201", "0202",
    "0204", "0208", "0209", "0210", "0211", "0212", "0213", "0215", "0216", "0218", "0221", "0230", "0235", "9910",
    "9913", "9914", "9915", "9918", "9919", "9920", "9922", "9923", "9924", "9925", "9926", "9927", "9928", "9929",
    "9930", "9931", "9932", "9933", "9934", "9935", "9936", "9937", "9938", "9939", "9940", "9941", "9942", "9943",
    "9944", "9945", "9946", "9947", "9948", "9949", "9950", "9951", "9952", "9953", "9957", "9959", "0147", "0154",
    "0158", "0170", "0194", "0203", "0205", "0217", "0225", "0240"};

bool isEasScheme(std::string_view scheme);

// What is wrong with an identifier under its scheme, where the scheme has a
// form the program knows (a Belgian enterprise number's check digits, a
// GLN's, a VAT number's country, an e-mail's @), or "" when nothing is.
std::string electronicAddressProblem(std::string_view scheme, std::string_view id);

// The party's address as an e-invoice states it: the one typed; else, for
// Peppol, the VAT identifier under its country's VAT scheme (9930 for DE);
// else, for XRechnung, the party's e-mail (EM). None when there is nothing to
// state.
std::optional<ElectronicAddress> electronicAddressOf(const InvoiceDocument &doc, bool client, bool peppol);

} // namespace fennick
