#pragma once

#include <string>

namespace fennick {

// Points the ICU code linked into fennick-render at the system's ICU data
// (libicudata, loaded here); "" or what went wrong. The core calls it, as
// its IcuDataSource, when a document first needs ICU's data.
std::string loadIcuData();

} // namespace fennick
