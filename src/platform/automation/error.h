// platform::Error: what every failing platform call throws (an error number and its text),
// and the error numbers of the classic toolkit that the program can see.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace platform {

class Error : public std::runtime_error {
 public:
  Error(int32_t number, std::string text)
      : std::runtime_error(text), number_(number), text_(std::move(text)) {}

  int32_t number() const noexcept { return number_; }
  const std::string& text() const noexcept { return text_; }

 private:
  int32_t number_;
  std::string text_;
};

// Error numbers as the classic toolkit numbers them.
namespace err {
inline constexpr int32_t kInvalidProcedureCall = 5;
inline constexpr int32_t kOverflow = 6;
inline constexpr int32_t kSubscriptOutOfRange = 9;
inline constexpr int32_t kTypeMismatch = 13;
inline constexpr int32_t kFileNotFound = 53;
inline constexpr int32_t kObjectNotSet = 91;
inline constexpr int32_t kObjectUnloaded = 364;
inline constexpr int32_t kInvalidPropertyValue = 380;
inline constexpr int32_t kCantCreateObject = 429;
inline constexpr int32_t kMemberNotSupported = 438;
inline constexpr int32_t kInvalidRowValue = 30009;
inline constexpr int32_t kInvalidColValue = 30010;
inline constexpr int32_t kCancelSelected = 32755;
inline constexpr int32_t kElementNotFound = 35601;
inline constexpr int32_t kKeyNotUnique = 35602;
}  // namespace err

// The standard texts of those numbers.
[[noreturn]] void raise(int32_t number);

// The object behind a reference, or error 91 when the reference is not set.
template <typename T>
T& must(const std::shared_ptr<T>& object) {
  if (!object) raise(err::kObjectNotSet);
  return *object;
}
std::string errorText(int32_t number);

}  // namespace platform
