#pragma once
// Text in the models is CP932 bytes. Source literals are UTF-8 and pass through
// Sj() once; the renderer converts at the screen with ToUtf8/FromUtf8.
#include <string>
#include <string_view>

namespace ui {

// UTF-8 -> CP932. A character CP932 cannot hold becomes "?".
std::string Sj(std::string_view utf8);
// Same conversion, named for the renderer's direction (screen -> model).
inline std::string FromUtf8(std::string_view utf8) { return Sj(utf8); }
// CP932 -> UTF-8. An undecodable byte becomes U+FFFD.
std::string ToUtf8(std::string_view cp932);

// Lead byte of a double-byte character in code page 932.
inline bool IsLeadByte(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

}  // namespace ui
