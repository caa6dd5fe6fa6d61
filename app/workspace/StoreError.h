#pragma once

#include <stdexcept>

namespace fennick {

// A write of the document store that did not happen: "document too large",
// or what the file system said. The file it was to replace is unchanged.
class StoreError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace fennick
