#pragma once

#include <stdexcept>

namespace fennick {

// Why a document could not be composed: fonts that cannot be used, or a
// block that does not fit on a page. No PDF comes with it.
class ComposeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace fennick
