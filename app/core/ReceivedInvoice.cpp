#include "ReceivedInvoice.h"

namespace fennick {

bool ReceivedInvoice::isCreditNote() const
{
    // UNCL 1001 credit notes: commercial, corrected, self-billed, factored.
    return creditNoteElement || typeCode == "381" || typeCode == "261" || typeCode == "262" || typeCode == "296" ||
           typeCode == "308" || typeCode == "396" || typeCode == "420" || typeCode == "458" || typeCode == "532";
}

} // namespace fennick
