// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Small conversions between Qt and UNO types, shared by the engine's sources.

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/uno/Any.hxx>
#include <com/sun/star/uno/Sequence.hxx>
#include <rtl/ustring.hxx>

#include <QString>
#include <vector>

using ::rtl::OUString;

namespace UnoSupport {

inline OUString toOU(const QString& text)
{
    return OUString(reinterpret_cast<const sal_Unicode*>(text.utf16()), static_cast<sal_Int32>(text.size()));
}

inline QString toQ(const OUString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getStr()), text.getLength());
}

inline css::beans::PropertyValue property(const char* name, const css::uno::Any& value)
{
    css::beans::PropertyValue p;
    p.Name = OUString::createFromAscii(name);
    p.Value = value;
    return p;
}

// UNO's brace-list Sequence constructor is not available to us: build sequences from vectors.
template <typename T> css::uno::Sequence<T> sequence(const std::vector<T>& items)
{
    return css::uno::Sequence<T>(items.data(), static_cast<sal_Int32>(items.size()));
}

} // namespace UnoSupport
