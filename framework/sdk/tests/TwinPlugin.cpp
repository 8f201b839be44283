// A test plug-in built twice from this one source: each build must keep its
// own export table and its own singletons.
#include <qvl/helpers/Singleton.h>
#include <qvl/PlugDLL.h>

#include <cstdio>
#include <stdexcept>

namespace qvltest {
struct ITwin : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.test.ITwin/1.0")
    virtual int GetConstructions() = 0;
    virtual const char* GetModuleName() = 0;
    // An object whose destructor asks for the twin, as an object of a
    // plug-in asks for its library's imports while it goes.
    virtual int MakeKeepsake(qvl::IObject** out) = 0;
};
}  // namespace qvltest

namespace {
using qvltest::ITwin;

int g_constructions = 0;

class CKeepsake : public qvl::IObject, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CKeepsake)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::IObject>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<qvl::IObject>(qvl::IObjectBase::IID(), this)});
    }
    ~CKeepsake();
};

class CTwin : public ITwin, public qvl::Singleton<CTwin, ITwin>, public qvl::ObjectImpl {
public:
    CTwin() { ++g_constructions; }
    QVL_IMPLEMENT_OBJECT(CTwin)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(
            id, out,
            {qvl::QueryPart<ITwin>(ITwin::IID(), this), qvl::QueryPart<ITwin>(qvl::IObject::IID(), this),
             qvl::QueryPart<ITwin>(qvl::IObjectBase::IID(), this)});
    }
    int GetConstructions() override { return g_constructions; }
    const char* GetModuleName() override { return QVL_TWIN_NAME; }
    int MakeKeepsake(qvl::IObject** out) override
    {
        *out = new CKeepsake;
        (*out)->AddRef();
        return 0;
    }
};

CKeepsake::~CKeepsake()
{
    qvl::Ref<CTwin> twin;
    CTwin::GetInstance(&twin);
    std::printf("keepsake of %s released, the twin %s\n", QVL_TWIN_NAME, twin ? "still there" : "gone");
    std::fflush(stdout);
}

// Its constructor fails while the library loads.
class CBroken : public ITwin, public qvl::Singleton<CBroken, ITwin>, public qvl::ObjectImpl {
public:
    CBroken() { throw std::runtime_error("no resources"); }
    QVL_IMPLEMENT_OBJECT(CBroken)
    int QueryInterface(const char*, void**) override { return qvl::STATUS_NO_INTERFACE; }
    int GetConstructions() override { return 0; }
    const char* GetModuleName() override { return ""; }
    int MakeKeepsake(qvl::IObject**) override { return -1; }
};

}  // namespace

QVL_REGISTER_EXPORT(CTwin, "com.velquor.test.Twin/1.0");
QVL_REGISTER_EXPORT(CBroken, "com.velquor.test.Broken/1.0");
