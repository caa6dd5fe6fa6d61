#pragma once

namespace fennick {

// Points the ICU code linked into fennick-render at the system's ICU data
// (libicudata, loaded here); false if that cannot be loaded. Call before
// anything uses ICU.
bool loadIcuData();

} // namespace fennick
