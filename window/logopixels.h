#pragma once
// The logo's pixels, decoded from logo.png when the program is built (see
// window/tools/logopixels.cpp): kWidth × kHeight words, rows top first, in
// QImage::Format_RGB32 (Format_ARGB32 when kAlpha).

#include <cstdint>

namespace logopixels {
extern const int kWidth;
extern const int kHeight;
extern const bool kAlpha;
extern const std::uint32_t kPixels[];
}  // namespace logopixels
