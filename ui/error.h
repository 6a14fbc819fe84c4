#pragma once
// A failure the program does not test for. Handlers let it propagate; the
// application's dispatch shows message + "." in the general error box.
#include <stdexcept>
#include <string>

namespace ui {

class AppError : public std::runtime_error {
 public:
  // `message` is CP932 bytes, exactly as the user will read it.
  explicit AppError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace ui
