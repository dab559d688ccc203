#pragma once
// Small helpers for talking UNO: UTF-8 and the office's strings, property lists, file
// URLs. Shared by the word processor and the benchmark's direct path.
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/uno/Any.hxx>
#include <com/sun/star/uno/Reference.hxx>
#include <com/sun/star/uno/Sequence.hxx>
#include <rtl/ustring.hxx>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace word {

namespace css = com::sun::star;

// The names every file of the word processor uses.
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;
using rtl::OUString;

std::string FileURL(const std::filesystem::path& path);
css::uno::Any MakeAny(const std::string& utf8);
std::string ToUtf8(const rtl::OUString& s);
rtl::OUString ToOUString(const std::string& utf8);
css::beans::PropertyValue Prop(const char* name, const css::uno::Any& value);
css::uno::Sequence<css::beans::PropertyValue> Props(std::initializer_list<css::beans::PropertyValue> props);

// Sets the values an object takes: all at once, or, where one of them is refused (some
// depend on others), the rest one by one.
void SetValues(const Reference<css::beans::XPropertySet>& object, const std::vector<OUString>& names,
               const Sequence<css::uno::Any>& values);
// The same for the values that differ from those given as what it has already.
void SetOtherThan(const Reference<css::beans::XPropertySet>& object, const std::vector<OUString>& names,
                  const Sequence<css::uno::Any>& values, const Sequence<css::uno::Any>& already);
// The same for the values that differ from the object's own: the office reworks a style
// for every value set, which makes a hundred of them slow.
void SetChanged(const Reference<css::beans::XPropertySet>& object, const std::vector<OUString>& names,
                const Sequence<css::uno::Any>& values);

}  // namespace word
