// The three exported factories of colours, pens and brushes. They import
// nothing and keep no record of what they made.
#pragma once

#include "Brush.h"
#include "Pen.h"

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/interfaces/IString.h>

// Makes colours, pens and brushes on request. CColorFactory takes the four channels at creation,
// while pens and brushes share CDrawingToolFactory, whose CreateObject makes a T with its default
// values. Self is the concrete factory, so CPenFactory and CBrushFactory each get singleton and
// import bases of their own.
class CColorFactory : public vk::IColorFactory,
                      public qvl::IImportsContainer,
                      public qvl::Singleton<CColorFactory, vk::IColorFactory>,
                      public qvl::ImportsContainerImpl<CColorFactory>,
                      public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CColorFactory)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CColorFactory)
    int QueryInterface(const char* id, void** out) override
    {
        // Both base ids are answered through the IColorFactory part, so a query for either leads
        // to the same base of the object.
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IColorFactory>(vk::IColorFactory::IID(), this),
                                    qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this),
                                    qvl::QueryPart<vk::IColorFactory>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<vk::IColorFactory>(qvl::IObjectBase::IID(), this)});
    }
    int CreateColor(int red, int green, int blue, int alpha, vk::IColor** out) override
    {
        // Checked before a colour is made, so a null out costs no allocation.
        QVL_CHECK_PRECOND(out != nullptr);
        qvl::Ref<vk::IColor> color(new CColor());
        // The channels are passed on without clamping: 300 and -5 go in as they are.
        color->SetRGBA(red, green, blue, alpha);
        *out = color.Detach();
        return qvl::STATUS_OK;
    }
};

// T is the object made (CPen or CBrush), I its interface.
template <class Self, class T, class I>
class CDrawingToolFactory : public qvl::IFactory,
                            public qvl::IImportsContainer,
                            public qvl::Singleton<Self, qvl::IFactory>,
                            public qvl::ImportsContainerImpl<Self>,
                            public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CDrawingToolFactory)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(Self)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::IFactory>(qvl::IFactory::IID(), this),
                                    qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this),
                                    qvl::QueryPart<qvl::IFactory>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<qvl::IFactory>(qvl::IObjectBase::IID(), this)});
    }
    // The object is made first; with a null out its Ref releases it on return. Otherwise the
    // caller receives a reference of its own, as an IObject, and queries that for the pen or brush
    // interface.
    int CreateObject(qvl::IObject** out) override
    {
        qvl::Ref<I> made(new T());
        if (out == nullptr)
            return qvl::STATUS_NULL_POINTER;
        *out = qvl::Ref<qvl::IObject>(static_cast<qvl::IObject*>(made.Get())).Detach();
        return qvl::STATUS_OK;
    }
};

class CPenFactory : public CDrawingToolFactory<CPenFactory, CPen, vk::IPen> {};
class CBrushFactory : public CDrawingToolFactory<CBrushFactory, CBrush, vk::IBrush> {};
