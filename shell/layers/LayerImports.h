// The layers have no imports of their own: they reach the framework services
// through the shell core, which holds the imports the application host hands
// it; an import is looked up on every use.
#pragma once

#include "core/ShellImports.h"
#include "core/ShellLog.h"

#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/IString.h>
#include <qvl/interfaces/IVariant.h>

#include <string>

namespace layers {

template <class I>
qvl::Ref<I> AppImport(const char* property)
{
    return shellcore::Import<I>(property);
}

// A new string through the application's string factory; null without one.
inline qvl::Ref<qvl::IString> MakeString(const std::string& text)
{
    qvl::Ref<qvl::IString> out;
    if (qvl::Ref<qvl::IStringFactory> strings = AppImport<qvl::IStringFactory>("StringFactory"))
        strings->CreateString(text.c_str(), out.OutParam());
    return out;
}

inline int MakeString(const std::string& text, qvl::IString** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    qvl::Ref<qvl::IStringFactory> strings = AppImport<qvl::IStringFactory>("StringFactory");
    QVL_RETURN_EPOINTER_IF_NULL(strings.Get());
    return strings->CreateString(text.c_str(), out);
}

// "name [type]", as a layer's title names its data item; a missing text
// stands empty.
inline std::string NameAndType(qvl::IString* name, qvl::IString* type)
{
    return std::string(name != nullptr && name->GetString() != nullptr ? name->GetString() : "") + " [" +
           (type != nullptr && type->GetString() != nullptr ? type->GetString() : "") + "]";
}

inline qvl::Ref<qvl::IVariantFactory> Variants() { return shellcore::Variants(); }

}  // namespace layers
