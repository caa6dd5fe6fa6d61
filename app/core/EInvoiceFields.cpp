#include "EInvoiceFields.h"

#include "IsoDate.h"
#include "TaxFieldsJson.h"
#include "UnicodeText.h"

#include <algorithm>

namespace fennick {

namespace {
// A date is kept only as a date: anything else reads as none.
std::string storedDate(const Json &document, const char *key)
{
    const std::string text = storedText(document, key, 10);
    return parseIsoDate(text) ? text : std::string();
}

std::string countryCode(const Json &document, const char *key)
{
    std::string code = storedText(document, key, maxCountryLength);
    std::transform(code.begin(), code.end(), code.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    return code;
}
} // namespace

std::string_view zeroRateCategoryText(ZeroRateCategory category)
{
    switch (category) {
    case ZeroRateCategory::exempt:
        return "exempt";
    case ZeroRateCategory::reverseCharge:
        return "reverseCharge";
    case ZeroRateCategory::intraCommunity:
        return "intraCommunity";
    case ZeroRateCategory::zeroRated:
        break;
    }
    return "zeroRated";
}

std::string postalAddress(const InvoiceDocument &doc, bool client)
{
    std::string address = client ? doc.clientAddress : doc.businessAddress;
    const std::string place = trimmed(trimmed(client ? doc.clientPostcode : doc.businessPostcode) + ' ' +
                                      trimmed(client ? doc.clientCity : doc.businessCity));
    const std::string &country = client ? doc.clientCountry : doc.businessCountry;
    const bool abroad = !country.empty() && !doc.businessCountry.empty() && !doc.clientCountry.empty() &&
                        doc.businessCountry != doc.clientCountry;
    for (const std::string &line : {place, abroad ? country : std::string()}) {
        if (line.empty())
            continue;
        if (!isBlank(address))
            address = std::string(trimmed(address)) + '\n';
        address += line;
    }
    return address;
}

void writeEInvoiceFields(Json &document, const InvoiceDocument &doc)
{
    if (doc.eInvoice)
        document["eInvoice"] = true;
    writeUnlessEmpty(document, "businessCountry", doc.businessCountry);
    writeUnlessEmpty(document, "businessPostcode", doc.businessPostcode);
    writeUnlessEmpty(document, "businessCity", doc.businessCity);
    writeUnlessEmpty(document, "businessVatId", doc.businessVatId);
    writeUnlessEmpty(document, "businessRegistrationId", doc.businessRegistrationId);
    writeUnlessEmpty(document, "clientCountry", doc.clientCountry);
    writeUnlessEmpty(document, "clientPostcode", doc.clientPostcode);
    writeUnlessEmpty(document, "clientCity", doc.clientCity);
    writeUnlessEmpty(document, "clientVatId", doc.clientVatId);
    writeUnlessEmpty(document, "buyerReference", doc.buyerReference);
    writeUnlessEmpty(document, "businessEndpointId", doc.businessEndpointId);
    writeUnlessEmpty(document, "businessEndpointScheme", doc.businessEndpointScheme);
    writeUnlessEmpty(document, "clientEndpointId", doc.clientEndpointId);
    writeUnlessEmpty(document, "clientEndpointScheme", doc.clientEndpointScheme);
    writeUnlessEmpty(document, "precedingInvoiceNumber", doc.precedingInvoiceNumber);
    writeUnlessEmpty(document, "precedingInvoiceDate", doc.precedingInvoiceDate);
    if (doc.zeroRateCategory != ZeroRateCategory::zeroRated)
        document["zeroRateCategory"] = zeroRateCategoryText(doc.zeroRateCategory);
    writeUnlessEmpty(document, "exemptionReason", doc.exemptionReason);
    if (doc.eInvoiceProfile == EInvoiceProfile::xrechnung)
        document["eInvoiceProfile"] = "xrechnung";
    writeUnlessEmpty(document, "deliveryDate", doc.deliveryDate);
    writeUnlessEmpty(document, "servicePeriodStart", doc.servicePeriodStart);
    writeUnlessEmpty(document, "servicePeriodEnd", doc.servicePeriodEnd);
}

void readEInvoiceFields(const Json &document, InvoiceDocument &doc)
{
    const auto flag = document.find("eInvoice");
    doc.eInvoice = flag != document.end() && flag->is_boolean() && flag->get<bool>();
    doc.businessCountry = countryCode(document, "businessCountry");
    doc.businessPostcode = storedText(document, "businessPostcode", maxPostcodeLength);
    doc.businessCity = storedText(document, "businessCity", maxCityLength);
    doc.businessVatId = storedText(document, "businessVatId", maxVatIdLength);
    doc.businessRegistrationId = storedText(document, "businessRegistrationId", maxRegistrationIdLength);
    doc.clientCountry = countryCode(document, "clientCountry");
    doc.clientPostcode = storedText(document, "clientPostcode", maxPostcodeLength);
    doc.clientCity = storedText(document, "clientCity", maxCityLength);
    doc.clientVatId = storedText(document, "clientVatId", maxVatIdLength);
    doc.buyerReference = storedText(document, "buyerReference", maxBuyerReferenceLength);
    doc.businessEndpointId = storedText(document, "businessEndpointId", maxEndpointIdLength);
    doc.businessEndpointScheme = storedText(document, "businessEndpointScheme", maxEndpointSchemeLength);
    doc.clientEndpointId = storedText(document, "clientEndpointId", maxEndpointIdLength);
    doc.clientEndpointScheme = storedText(document, "clientEndpointScheme", maxEndpointSchemeLength);
    doc.precedingInvoiceNumber = storedText(document, "precedingInvoiceNumber", maxPrecedingNumberLength);
    doc.precedingInvoiceDate = storedDate(document, "precedingInvoiceDate");
    doc.zeroRateCategory = ZeroRateCategory::zeroRated;
    const std::string category = storedText(document, "zeroRateCategory", 20);
    for (ZeroRateCategory c :
         {ZeroRateCategory::exempt, ZeroRateCategory::reverseCharge, ZeroRateCategory::intraCommunity}) {
        if (category == zeroRateCategoryText(c))
            doc.zeroRateCategory = c;
    }
    doc.exemptionReason = storedText(document, "exemptionReason", maxExemptionReasonLength);
    doc.eInvoiceProfile = storedText(document, "eInvoiceProfile", 20) == "xrechnung" ? EInvoiceProfile::xrechnung
                                                                                     : EInvoiceProfile::facturX;
    doc.deliveryDate = storedDate(document, "deliveryDate");
    doc.servicePeriodStart = storedDate(document, "servicePeriodStart");
    doc.servicePeriodEnd = storedDate(document, "servicePeriodEnd");
}

} // namespace fennick
