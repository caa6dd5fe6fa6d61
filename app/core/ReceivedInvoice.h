#pragma once

#include "Decimal.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fennick {

// An e-invoice as received: what its XML states, term by term, in neither
// syntax's shape. Texts are as stated (trimmed); amounts are exact decimals,
// absent where the file states none. Nothing here is computed or corrected:
// ReceivedInvoiceCheck compares the stated figures.
struct ReceivedAddress
{
    std::vector<std::string> lines; // BT-35..37, BT-50..52, BT-75..77, BT-64..66
    std::string city;
    std::string postcode;
    std::string subdivision;
    std::string country; // ISO 3166-1 alpha-2 as stated
};

struct ReceivedParty
{
    std::string name;
    std::string tradingName;
    std::vector<std::string> identifiers; // BT-29, BT-46, BT-60 (scheme in brackets where stated)
    std::string legalId;                  // BT-30, BT-47, BT-61
    std::string vatId;                    // BT-31, BT-48, BT-63
    std::string taxRegistration;          // BT-32
    std::string legalInformation;         // BT-33
    std::string electronicAddress;        // BT-34, BT-49
    std::string electronicScheme;
    ReceivedAddress address;
    std::string contactName;
    std::string contactPhone;
    std::string contactEmail;
    bool stated = false; // the file has this party at all
};

struct ReceivedAllowanceCharge
{
    bool charge = false;
    std::optional<Decimal> amount;
    std::optional<Decimal> baseAmount;
    std::optional<Decimal> percentage;
    std::string taxCategory;
    std::optional<Decimal> taxRate;
    std::string reason;
    std::string reasonCode;
};

struct ReceivedLine
{
    std::string id;
    std::string note;
    std::string name;
    std::string description;
    std::string sellerItemId;
    std::string buyerItemId;
    std::string standardItemId;
    std::string originCountry;
    std::string objectId;                                        // BT-128
    std::vector<std::string> classifications;                    // BT-158 [scheme]
    std::vector<std::pair<std::string, std::string>> attributes; // BT-160, BT-161
    std::optional<Decimal> quantity;
    std::string unitCode;
    std::optional<Decimal> netAmount;
    std::optional<Decimal> netPrice;
    std::optional<Decimal> grossPrice;
    std::optional<Decimal> priceDiscount;
    std::optional<Decimal> priceBaseQuantity;
    std::string taxCategory;
    std::optional<Decimal> taxRate;
    std::string periodStart;
    std::string periodEnd;
    std::string orderLineReference;
    std::string accountingReference;
    std::vector<ReceivedAllowanceCharge> allowancesCharges;
};

struct ReceivedTaxGroup
{
    std::string category;
    std::optional<Decimal> rate;
    std::optional<Decimal> taxableAmount;
    std::optional<Decimal> taxAmount;
    std::string exemptionReason;
    std::string exemptionCode;
};

struct ReceivedTotals
{
    std::optional<Decimal> lineTotal;          // BT-106
    std::optional<Decimal> allowanceTotal;     // BT-107
    std::optional<Decimal> chargeTotal;        // BT-108
    std::optional<Decimal> taxExclusive;       // BT-109
    std::optional<Decimal> taxTotal;           // BT-110, in the invoice's currency
    std::optional<Decimal> taxTotalAccounting; // BT-111
    std::optional<Decimal> taxInclusive;       // BT-112
    std::optional<Decimal> prepaid;            // BT-113
    std::optional<Decimal> rounding;           // BT-114
    std::optional<Decimal> payable;            // BT-115
};

struct ReceivedAccount
{
    std::string iban; // BT-84, as stated
    std::string name; // BT-85
    std::string bic;  // BT-86
};

struct ReceivedPayment
{
    std::string meansCode; // BT-81
    std::string meansText; // BT-82
    std::string reference; // BT-83
    std::vector<ReceivedAccount> accounts;
    std::string cardNumber;     // BT-87
    std::string mandate;        // BT-89
    std::string creditorId;     // BT-90
    std::string debitedAccount; // BT-91
    std::string terms;          // BT-20
};

struct ReceivedAttachment
{
    std::string id;          // BT-122
    std::string description; // BT-123
    std::string uri;         // BT-124
    std::string fileName;    // BT-125's filename
    std::string mimeType;    // BT-125's mimeCode
    std::string content;     // BT-125 decoded; empty for a reference only
};

struct ReceivedPrecedingInvoice
{
    std::string number;
    std::string date;
};

struct ReceivedInvoice
{
    enum class Syntax
    {
        cii,
        ubl
    };
    Syntax syntax = Syntax::cii;
    bool creditNoteElement = false; // UBL's CreditNote root
    std::string customization;      // BT-24
    std::string profile;            // BT-23
    std::string number;             // BT-1
    std::string issueDate;          // BT-2, ISO yyyy-mm-dd
    std::string typeCode;           // BT-3
    std::string currency;           // BT-5
    std::string taxCurrency;        // BT-6
    std::string taxPointDate;       // BT-7
    std::string taxPointCode;       // BT-8
    std::string dueDate;            // BT-9
    std::string buyerReference;     // BT-10
    std::string projectReference;   // BT-11
    std::string contractReference;  // BT-12
    std::string orderReference;     // BT-13
    std::string salesOrderReference;
    std::string receivingAdvice;
    std::string despatchAdvice;
    std::string tenderReference;
    std::string objectReference;
    std::string accountingReference;
    std::vector<ReceivedPrecedingInvoice> precedingInvoices;
    std::vector<std::string> notes; // BT-22
    ReceivedParty seller;
    ReceivedParty buyer;
    ReceivedParty payee;
    ReceivedParty taxRepresentative;
    std::string deliveryName;
    std::string deliveryDate;
    std::string deliveryLocation;
    ReceivedAddress deliveryAddress;
    std::string periodStart;
    std::string periodEnd;
    ReceivedPayment payment;
    std::vector<ReceivedAllowanceCharge> allowancesCharges;
    std::vector<ReceivedTaxGroup> taxGroups;
    ReceivedTotals totals;
    std::vector<ReceivedLine> lines;
    std::vector<ReceivedAttachment> attachments;

    bool isCreditNote() const;
};

} // namespace fennick
