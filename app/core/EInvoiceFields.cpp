/*
 * Stores and reads the e-invoice part of a document and puts together the postal address of either
 * party. The writer leaves out empty and default values and the reader turns missing keys back
 * into them, so a new field needs a line in both. The address joins the freely typed lines with
 * the separate postcode, town and country fields, and drops typed lines that those fields would
 * repeat.
 */
#include "EInvoiceFields.h"

#include "IsoDate.h"
#include "TaxFieldsJson.h"
#include "UnicodeText.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace fennick {

namespace {
// A date is kept only as a date: anything else reads as none.
std::string storedDate(const Json &document, const char *key)
{
    // Ten characters are the length of a date such as "2024-05-31".
    const std::string text = storedText(document, key, 10);
    return parseIsoDate(text) ? text : std::string();
}

// Brought to capitals because placeOrder and the comparison of the two parties' countries are
// exact: "de" has to become "DE". Whether the code exists is not tested here.
std::string countryCode(const Json &document, const char *key)
{
    std::string code = storedText(document, key, maxCountryLength);
    std::transform(code.begin(), code.end(), code.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    return code;
}
} // namespace

// These words are the stored form, and readEInvoiceFields compares against them. Changing one
// would make documents already saved with it read as zero-rated.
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

namespace {
// Where a country puts the town and the postcode, after the UPU's postal
// address formats: most of the world writes "10435 Berlin"; these write the
// town first, on one line ("Toronto ON M5V 2T6" without the province we do
// not ask for) or, in the British Isles, the postcode on a line of its own.
enum class PlaceOrder
{
    // "10435 Berlin"
    postcodeFirst,
    // "Toronto M5V 2T6"
    townFirst,
    // "London", and the postcode on the next line
    postcodeBelow
};

// A country in neither group, and an empty one, gets the postcode first.
PlaceOrder placeOrder(std::string_view country)
{
    static constexpr std::string_view townFirst[] = {"AU", "BR", "CA", "ID", "IN", "KR", "NZ", "SG", "US"};
    if (country == "GB" || country == "IE")
        return PlaceOrder::postcodeBelow;
    if (std::find(std::begin(townFirst), std::end(townFirst), country) != std::end(townFirst))
        return PlaceOrder::townFirst;
    return PlaceOrder::postcodeFirst;
}

// Bytes outside A to Z pass unchanged, which keeps UTF-8 intact, though "Ü" and "ü" still count as
// different.
std::string asciiLower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return lower;
}

// The words of a text, in lower case, without the commas and full stops
// people put between postcode, town and country.
std::vector<std::string> words(std::string_view text)
{
    std::vector<std::string> out;
    std::string word;
    for (const char c : text) {
        // The carriage return is in the list so that lines ending in CR LF do not keep it on their
        // last word.
        if (c == ' ' || c == '\t' || c == ',' || c == ';' || c == '.' || c == '\r') {
            // Separators in a row add no empty words: in "10435, Berlin" the comma ends the first
            // word and the blank finds nothing to store.
            if (!word.empty())
                out.push_back(asciiLower(std::exchange(word, {})));
        } else {
            word += c;
        }
    }
    // The last word has no separator behind it and is stored here.
    if (!word.empty())
        out.push_back(asciiLower(word));
    return out;
}
} // namespace

// For a client in DE with a business in FR, the typed lines "Hauptstr. 5" and "Berlin" with the
// fields 10435 and Berlin give "Hauptstr. 5", "10435 Berlin" and "DE". The typed "Berlin" goes
// because the fields already say it.
std::string postalAddress(const InvoiceDocument &doc, bool client)
{
    const std::string &typed = client ? doc.clientAddress : doc.businessAddress;
    const std::string postcode(trimmed(client ? doc.clientPostcode : doc.businessPostcode));
    const std::string city(trimmed(client ? doc.clientCity : doc.businessCity));
    const std::string &country = client ? doc.clientCountry : doc.businessCountry;
    // Both countries must be known and differ; with one of them empty the letter counts as
    // domestic and no country line is added.
    const bool abroad = !country.empty() && !doc.businessCountry.empty() && !doc.clientCountry.empty() &&
                        doc.businessCountry != doc.clientCountry;
    if (postcode.empty() && city.empty() && !abroad)
        return typed; // as typed, byte for byte
    // With the fields, the lines are the street's: a line that only repeats
    // the postcode, the town or the country code is printed once, from the
    // fields.
    std::vector<std::string> known = words(postcode);
    for (std::string &word : words(city))
        known.push_back(std::move(word));
    // Only the code is known, not the country's name, so a typed line "Germany" stays while "DE"
    // goes.
    if (!country.empty())
        known.push_back(asciiLower(country));
    std::string kept;
    std::string_view rest = typed;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        // The last line has no line break after it; the empty rest then ends the loop.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const std::vector<std::string> lineWords = words(line);
        // Every word of the line has to be known: with 10435 and Berlin, "10435 Berlin" is dropped
        // but "Berliner Str. 5" stays. The test for no words is needed because all_of is true for
        // an empty range, and blank lines between others would vanish.
        const bool repeats = !lineWords.empty() && std::all_of(lineWords.begin(), lineWords.end(), [&](const auto &w) {
            return std::find(known.begin(), known.end(), w) != known.end();
        });
        if (repeats)
            continue;
        if (!kept.empty())
            kept += '\n';
        kept += line;
    }
    std::string address = trimmed(kept);
    std::vector<std::string> place;
    // The party's own country decides the order, not that of the sender or the reader.
    switch (placeOrder(country)) {
    case PlaceOrder::postcodeFirst:
        // Trimming removes the joining blank when one of the two is missing, and leaves an empty
        // text when both are.
        place.push_back(trimmed(postcode + ' ' + city));
        break;
    case PlaceOrder::townFirst:
        place.push_back(trimmed(city + ' ' + postcode));
        break;
    case PlaceOrder::postcodeBelow:
        // Either line may be empty; the loop below skips it.
        place = {city, postcode};
        break;
    }
    if (abroad)
        place.push_back(country);
    for (const std::string &line : place) {
        if (line.empty())
            continue;
        // No line break goes before the first line, so an address with no street left begins with
        // the place.
        if (!address.empty())
            address += '\n';
        address += line;
    }
    return address;
}

// Empty texts and default choices leave no key, so a document without e-invoice data gains nothing
// here.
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
    // Zero-rated is what the reader starts from, so it is the one category never written.
    if (doc.zeroRateCategory != ZeroRateCategory::zeroRated)
        document["zeroRateCategory"] = zeroRateCategoryText(doc.zeroRateCategory);
    writeUnlessEmpty(document, "exemptionReason", doc.exemptionReason);
    if (doc.eInvoiceProfile == EInvoiceProfile::xrechnung)
        document["eInvoiceProfile"] = "xrechnung";
    writeUnlessEmpty(document, "deliveryDate", doc.deliveryDate);
    writeUnlessEmpty(document, "servicePeriodStart", doc.servicePeriodStart);
    writeUnlessEmpty(document, "servicePeriodEnd", doc.servicePeriodEnd);
}

// Every field is set whether its key exists or not, so nothing the document held before shows
// through.
void readEInvoiceFields(const Json &document, InvoiceDocument &doc)
{
    const auto flag = document.find("eInvoice");
    // Only a JSON true switches it on; the text "true" or the number 1 does not.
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
    // The default comes first, and the loop replaces it only on an exact match, so a missing or
    // unknown word stays zero-rated.
    doc.zeroRateCategory = ZeroRateCategory::zeroRated;
    const std::string category = storedText(document, "zeroRateCategory", 20);
    for (ZeroRateCategory c :
         {ZeroRateCategory::exempt, ZeroRateCategory::reverseCharge, ZeroRateCategory::intraCommunity}) {
        if (category == zeroRateCategoryText(c))
            doc.zeroRateCategory = c;
    }
    doc.exemptionReason = storedText(document, "exemptionReason", maxExemptionReasonLength);
    // Any text but "xrechnung" means the other profile, which the writer therefore leaves out.
    doc.eInvoiceProfile = storedText(document, "eInvoiceProfile", 20) == "xrechnung" ? EInvoiceProfile::xrechnung
                                                                                     : EInvoiceProfile::facturX;
    // Each date stands by itself: one that does not parse becomes empty and leaves the others as
    // they are.
    doc.deliveryDate = storedDate(document, "deliveryDate");
    doc.servicePeriodStart = storedDate(document, "servicePeriodStart");
    doc.servicePeriodEnd = storedDate(document, "servicePeriodEnd");
}

} // namespace fennick
