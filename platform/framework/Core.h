#pragma once
// The framework's basic types: references that raise on nil, bounds-checked arrays,
// the run-time exception classes with their call stacks, and text helpers.
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// ---------------------------------------------------------------------------
// Run-time exceptions. Each captures the call stack where it was made, one
// mangled symbol name per frame (the innermost first).
class RuntimeException : public std::exception {
 public:
  explicit RuntimeException(std::string message = {});
  ~RuntimeException() override = default;

  const char* what() const noexcept override { return Message.c_str(); }
  virtual const char* ClassName() const noexcept { return "RuntimeException"; }
  // Copies the exception with its real class kept (for exception_ptr round trips).
  virtual std::shared_ptr<RuntimeException> Clone() const { return std::make_shared<RuntimeException>(*this); }

  std::string Message;
  int ErrorNumber = 0;
  std::vector<std::string> Stack;
};

#define FOLIARY_EXCEPTION_CLASS(Name, Base)                                      \
  class Name : public Base {                                                     \
   public:                                                                       \
    using Base::Base;                                                            \
    const char* ClassName() const noexcept override { return #Name; }            \
    std::shared_ptr<RuntimeException> Clone() const override {                   \
      return std::make_shared<Name>(*this);                                      \
    }                                                                            \
  };

FOLIARY_EXCEPTION_CLASS(TypeMismatchException, RuntimeException)
FOLIARY_EXCEPTION_CLASS(NilObjectException, RuntimeException)
FOLIARY_EXCEPTION_CLASS(IllegalCastException, RuntimeException)
FOLIARY_EXCEPTION_CLASS(OutOfBoundsException, RuntimeException)
FOLIARY_EXCEPTION_CLASS(StackOverflowException, RuntimeException)
FOLIARY_EXCEPTION_CLASS(OutOfMemoryException, RuntimeException)
FOLIARY_EXCEPTION_CLASS(InvalidParentException, RuntimeException)
FOLIARY_EXCEPTION_CLASS(KeyNotFoundException, RuntimeException)
FOLIARY_EXCEPTION_CLASS(ShellNotRunningException, RuntimeException)
FOLIARY_EXCEPTION_CLASS(ShellNotAvailableException, RuntimeException)
FOLIARY_EXCEPTION_CLASS(UnsupportedFormatException, RuntimeException)
FOLIARY_EXCEPTION_CLASS(EndException, RuntimeException)
FOLIARY_EXCEPTION_CLASS(IOException, RuntimeException)

// The exception being handled (inside a catch block) as a framework exception:
// framework exceptions keep their class, std::bad_alloc becomes an
// OutOfMemoryException, anything else a plain RuntimeException.
std::shared_ptr<RuntimeException> CurrentException();

// ---------------------------------------------------------------------------
// A shared reference to a framework object. Using a nil one raises
// NilObjectException, as the framework does for nil objects.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(std::shared_ptr<T> p) : p_(std::move(p)) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : p_(other.shared()) {}

  T* operator->() const {
    if (!p_) throw NilObjectException("Nil object");
    return p_.get();
  }
  T& operator*() const {
    if (!p_) throw NilObjectException("Nil object");
    return *p_;
  }
  explicit operator bool() const { return static_cast<bool>(p_); }
  bool IsNil() const { return !p_; }
  T* get() const { return p_.get(); }
  const std::shared_ptr<T>& shared() const { return p_; }

  template <class U>
  friend bool operator==(const Ref<T>& a, const Ref<U>& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref<T>& a, std::nullptr_t) { return !a.p_; }

 private:
  std::shared_ptr<T> p_;
};

template <class T, class... Args>
Ref<T> New(Args&&... args) {
  return Ref<T>(std::make_shared<T>(std::forward<Args>(args)...));
}

// Checked downcast: nil stays nil, a wrong class raises IllegalCastException.
template <class T, class U>
Ref<T> Cast(const Ref<U>& r) {
  if (!r) return nullptr;
  auto p = std::dynamic_pointer_cast<T>(r.shared());
  if (!p) throw IllegalCastException("Illegal cast");
  return Ref<T>(p);
}

// ---------------------------------------------------------------------------
// A one-dimensional array indexed 0..Ubound(); access outside raises
// OutOfBoundsException.
template <class T>
class Array {
 public:
  explicit Array(int ubound = -1) { Redim(ubound); }

  int Ubound() const { return static_cast<int>(v_.size()) - 1; }
  void Redim(int ubound) { v_.resize(static_cast<size_t>(ubound + 1)); }

  T& operator()(int i) { return v_.at(Check(i)); }
  const T& operator()(int i) const { return v_.at(Check(i)); }

  void Append(T value) { v_.push_back(std::move(value)); }
  void Insert(int i, T value) {
    if (i < 0 || i > static_cast<int>(v_.size())) throw OutOfBoundsException("Index out of bounds");
    v_.insert(v_.begin() + i, std::move(value));
  }
  void Remove(int i) { v_.erase(v_.begin() + Check(i)); }

 private:
  size_t Check(int i) const {
    if (i < 0 || i >= static_cast<int>(v_.size())) throw OutOfBoundsException("Index out of bounds");
    return static_cast<size_t>(i);
  }
  std::vector<T> v_;
};

// ---------------------------------------------------------------------------
// Text helpers. Texts are UTF-8 std::strings throughout.
std::string Str(long long n);
std::string EndOfLine();           // the platform's line ending: LF
std::string EndOfLineMacintosh();  // CR
// Replaces every CR LF, CR and LF in text by eol.
std::string ReplaceLineEndings(const std::string& text, const std::string& eol);
std::string EncodeBase64(const std::string& data);
std::string DecodeBase64(const std::string& base64);
std::string Join(const std::vector<std::string>& parts, const std::string& separator);
// UTF-8 <-> UTF-16 (no byte-order mark). A byte that is not part of UTF-8 (file names
// on Linux may hold such bytes) becomes the lone surrogate U+DC80 to U+DCFF, and comes
// back as the same byte: a path goes through UTF-16 unchanged.
std::u16string ConvertToUTF16(const std::string& utf8);
std::string ConvertToUTF8(const std::u16string& utf16);
// The framework's ordinary comparison of two texts: case-insensitive, then by
// code point; negative, zero or positive.
int StrComp(const std::string& a, const std::string& b);
