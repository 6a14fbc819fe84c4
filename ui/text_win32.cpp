#include "ui/text.h"

#include <windows.h>

namespace ui {
namespace {

// Code page 932 named explicitly: the program is right whatever the ANSI
// code page of the machine is.
constexpr UINT kCp932 = 932;

std::wstring Widen(std::string_view in, UINT cp) {
  if (in.empty()) return {};
  const int n = MultiByteToWideChar(cp, 0, in.data(), static_cast<int>(in.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(cp, 0, in.data(), static_cast<int>(in.size()), w.data(), n);
  return w;
}

std::string Narrow(std::wstring_view in, UINT cp, const char* replacement) {
  if (in.empty()) return {};
  // The UTF-8 converter takes no default character.
  const char* def = cp == CP_UTF8 ? nullptr : replacement;
  const int n = WideCharToMultiByte(cp, 0, in.data(), static_cast<int>(in.size()), nullptr, 0, def, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(cp, 0, in.data(), static_cast<int>(in.size()), s.data(), n, def, nullptr);
  return s;
}

}  // namespace

std::string Sj(std::string_view utf8) {
  // An invalid UTF-8 sequence widens to U+FFFD, which CP932 cannot hold: "?".
  return Narrow(Widen(utf8, CP_UTF8), kCp932, "?");
}

std::string ToUtf8(std::string_view cp932) {
  // An undecodable byte widens to U+30FB or U+FFFD depending on the system;
  // either way it stays one visible character.
  return Narrow(Widen(cp932, kCp932), CP_UTF8, nullptr);
}

}  // namespace ui
