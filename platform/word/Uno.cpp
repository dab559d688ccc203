// Small helpers for talking UNO.
#include "platform/word/Uno.h"

#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/lang/DisposedException.hpp>

#include <cctype>
#include <cstring>

namespace word {

// Goes through an OString so that the length is passed on explicitly: characters after an embedded
// zero are kept, not cut off.
std::string ToUtf8(const OUString& s) {
  rtl::OString o = rtl::OUStringToOString(s, RTL_TEXTENCODING_UTF8);
  return std::string(o.getStr(), o.getLength());
}

// The size is passed, so a string holding zero bytes converts whole rather than stopping at the
// first one.
OUString ToOUString(const std::string& utf8) {
  return OUString(utf8.data(), static_cast<sal_Int32>(utf8.size()), RTL_TEXTENCODING_UTF8);
}

css::uno::Any MakeAny(const std::string& utf8) { return css::uno::Any(ToOUString(utf8)); }

// The name must be plain ASCII, as createFromAscii reads it byte for byte.
css::beans::PropertyValue Prop(const char* name, const css::uno::Any& value) {
  css::beans::PropertyValue p;
  p.Name = OUString::createFromAscii(name);
  p.Value = value;
  return p;
}

css::uno::Sequence<css::beans::PropertyValue> Props(std::initializer_list<css::beans::PropertyValue> props) {
  return css::uno::Sequence<css::beans::PropertyValue>(props.begin(), static_cast<sal_Int32>(props.size()));
}

// Names and values pair up by index. If the object has no multi-property interface, the query
// throws a UNO exception, which also falls through to setting values one by one. A disposed object
// rethrows, because the office object is gone.
void SetValues(const Reference<css::beans::XPropertySet>& object, const std::vector<OUString>& names,
               const Sequence<css::uno::Any>& values) {
  const Sequence<OUString> sequence(names.data(), static_cast<sal_Int32>(names.size()));
  try {
    Reference<css::beans::XMultiPropertySet>(object, UNO_QUERY_THROW)->setPropertyValues(sequence, values);
    return;
  } catch (const css::lang::DisposedException&) {
    throw;
  } catch (const css::uno::Exception&) {
  }
  for (sal_Int32 i = 0; i < sequence.getLength(); ++i) {
    try {
      // A refused value is skipped silently, so the rest still get set.
      object->setPropertyValue(sequence[i], values[i]);
    } catch (const css::lang::DisposedException&) {
      throw;
    } catch (const css::uno::Exception&) {
    }
  }
}

void SetOtherThan(const Reference<css::beans::XPropertySet>& object, const std::vector<OUString>& names,
                  const Sequence<css::uno::Any>& values, const Sequence<css::uno::Any>& already) {
  std::vector<OUString> changed;
  std::vector<css::uno::Any> to;
  for (size_t i = 0; i < names.size(); ++i) {
    // Uses Any equality. For example, names {A,B,C}, values {1,2,3} and already {1,5,3} set only B
    // to 2; if all are equal, nothing is called.
    if (already[i] == values[i]) continue;
    changed.push_back(names[i]);
    to.push_back(values[i]);
  }
  if (!changed.empty()) SetValues(object, changed, Sequence<css::uno::Any>(to.data(), static_cast<sal_Int32>(to.size())));
}

void SetChanged(const Reference<css::beans::XPropertySet>& object, const std::vector<OUString>& names,
                const Sequence<css::uno::Any>& values) {
  // Reads the current values in one round trip, in the same order as the names.
  SetOtherThan(object, names, values,
               Reference<css::beans::XMultiPropertySet>(object, UNO_QUERY_THROW)
                   ->getPropertyValues(Sequence<OUString>(names.data(), static_cast<sal_Int32>(names.size()))));
}

std::string FileURL(const std::filesystem::path& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : std::filesystem::absolute(path).lexically_normal().string()) {
    if (std::isalnum(c) || std::strchr("/-._~", c)) {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += hex[c >> 4];
      url += hex[c & 15];
    }
  }
  return url;
}

}  // namespace word
