#include "ui/text.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>
#include <stdexcept>

namespace ui {
namespace {

// One converter per direction; iconv descriptors are not thread-safe, so a
// mutex guards each (the runner may convert from more than one thread).
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      throw std::runtime_error(std::string("iconv_open failed: ") + from + " -> " + to);
    }
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts, putting `replacement` for every input sequence that cannot be
  // converted or decoded, and skipping `skip` bytes of input for it.
  std::string Run(std::string_view in, std::string_view replacement, size_t (*skip)(std::string_view)) {
    std::lock_guard<std::mutex> lock(mutex_);
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    out.reserve(in.size() * 2 + 4);
    char buf[256];
    char* src = const_cast<char*>(in.data());
    size_t left = in.size();
    while (left > 0) {
      char* dst = buf;
      size_t room = sizeof buf;
      size_t r = iconv(cd_, &src, &left, &dst, &room);
      out.append(buf, dst - buf);
      if (r == static_cast<size_t>(-1)) {
        if (errno == E2BIG) continue;
        // EILSEQ or EINVAL: an unconvertible or incomplete sequence.
        out.append(replacement);
        size_t n = skip(std::string_view(src, left));
        src += n;
        left -= n;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
      }
    }
    return out;
  }

 private:
  iconv_t cd_;
  std::mutex mutex_;
};

size_t Utf8SequenceLength(std::string_view s) {
  unsigned char c = static_cast<unsigned char>(s[0]);
  size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
  if (n > s.size()) n = s.size();
  for (size_t i = 1; i < n; ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return i;
  }
  return n;
}

size_t Cp932SequenceLength(std::string_view s) {
  if (IsLeadByte(static_cast<unsigned char>(s[0])) && s.size() >= 2) return 2;
  return 1;
}

}  // namespace

std::string Sj(std::string_view utf8) {
  static Converter conv("CP932", "UTF-8");
  return conv.Run(utf8, "?", Utf8SequenceLength);
}

std::string ToUtf8(std::string_view cp932) {
  static Converter conv("UTF-8", "CP932");
  return conv.Run(cp932, "\xEF\xBF\xBD", Cp932SequenceLength);
}

}  // namespace ui
