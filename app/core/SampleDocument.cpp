/*
 * Fills in a fixed invoice and hands it to makeDocument together with the clock, the same way a
 * following document is built.
 */
#include "SampleDocument.h"

namespace fennick {

InvoiceDocument sampleDocument(const Clock &clock)
{
    // Designated initialisers must follow the order in which InvoiceDocument declares its members,
    // and a member left out keeps its default. The rows are positional: description, quantity,
    // rate. They add up to 2400 + 680 + 6 * 85 = 3590 before discount and tax.
    return makeDocument(
        {
            .invoiceNumber = "INV-0042",
            .reference = "PO-1842",
            .businessName = "Northstar Studio",
            .businessEmail = "billing@northstar.example",
            .businessPhone = "+1 555 012 3456",
            .businessAddress = "128 Market Street\nSan Francisco, CA 94105\nUnited States",
            .businessTaxId = "Tax ID 84-2190042",
            .clientName = "Acme Creative Co.",
            .clientEmail = "accounts@acme.example",
            .clientAddress = "42 Mercer Avenue\nNew York, NY 10013\nUnited States",
            .notes = "Thank you for your business. Please reference the invoice number with your payment.",
            .paymentInstructions = "Bank transfer due within 14 days. Payment details supplied separately.",
            .discountRate = 5,
            .taxRate = 8.5,
            .items =
                {
                    {"Website design & implementation", 1, 2400},
                    {"Brand system refinement", 1, 680},
                    {"Content migration", 6, 85},
                },
        },
        clock);
}

} // namespace fennick
