#pragma once

#include <stdexcept>
#include <string>

namespace fennick {

// Why a document could not be composed: a block that does not fit on a
// page, more text than a document may hold, or fonts or libraries that
// cannot be used. No PDF comes with it. The text is for logs; `reason` is
// what the user is told.
class ComposeError : public std::runtime_error
{
public:
    enum class Reason
    {
        pageOverflow, // a block taller than a page
        textLimit,    // more text than a document (or its payment code) holds
        missingPart,  // a font or a library that cannot be used
    };

    explicit ComposeError(const std::string &what, Reason reason = Reason::missingPart)
        : std::runtime_error(what), m_reason(reason)
    {}

    Reason reason() const { return m_reason; }

private:
    Reason m_reason;
};

} // namespace fennick
