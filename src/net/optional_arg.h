#pragma once
// Parameters a caller may leave out. Leaving one out is not the same as
// supplying it empty: some operations change their behaviour merely because
// a parameter was supplied (a cookie jar, a proxy), so the callee must be
// able to ask.
#include <concepts>
#include <optional>
#include <utility>

namespace pimsor {

struct Omitted {};
inline constexpr Omitted omitted{};

// An input parameter: omitted, or a value.
template <class T>
class In {
 public:
  In() = default;
  In(Omitted) {}
  template <class U>
  requires std::constructible_from<T, U&&> In(U&& v) : value_(std::in_place, std::forward<U>(v)) {}

  bool supplied() const { return value_.has_value(); }
  // An omitted parameter acts as the type's empty value (empty text, 0, false).
  T get() const { return value_ ? *value_ : T{}; }

 private:
  std::optional<T> value_;
};

// An in/out or out parameter: omitted, or the caller's variable, which the
// callee reads and rewrites in place. When omitted, writes go to a scratch
// value that dies with the call. The same variable may be passed for two
// parameters; the callee then sees its own writes through both.
template <class T>
class InOut {
 public:
  InOut() = default;
  InOut(Omitted) {}
  InOut(T& variable) : target_(&variable) {}
  InOut(const InOut&) = delete;
  InOut& operator=(const InOut&) = delete;

  bool supplied() const { return target_ != nullptr; }
  T& get() { return target_ ? *target_ : scratch_; }
  const T& get() const { return target_ ? *target_ : scratch_; }

 private:
  T* target_ = nullptr;
  T scratch_{};
};

}  // namespace pimsor
