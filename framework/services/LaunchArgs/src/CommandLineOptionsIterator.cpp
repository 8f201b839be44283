/*
 * Moves a cursor over a borrowed option map in ascending key order; at the end Next, HasValue and
 * GetValue fail their precondition and GetName gives null, so a loop tests IsEnd before each step.
 */
#include "CommandLineOptionsIterator.h"

#include "LaunchArgs.h"

namespace vk {

namespace {
// Check lines name the source, as they always have.
const char* const kSource = "Src/CommandLineOptionsIterator";
}  // namespace

CCommandLineOptionsIterator::CCommandLineOptionsIterator(const Options* options)
    : m_options(options), m_position(options->begin())
{
}

int CCommandLineOptionsIterator::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out, {qvl::QueryPart<ICommandLineOptionsIterator>(qvl::IObjectBase::IID(), this)});
}

int CCommandLineOptionsIterator::Next()
{
    QVL_CHECK_PRECOND_AT(!IsEnd(), kSource, __LINE__);
    ++m_position;
    return qvl::STATUS_OK;
}

bool CCommandLineOptionsIterator::IsEnd() { return m_position == m_options->end(); }

// The text belongs to the map's key, so it outlives a later Next but not the map.
const char* CCommandLineOptionsIterator::GetName() { return IsEnd() ? nullptr : m_position->first.c_str(); }

int CCommandLineOptionsIterator::HasValue(bool* out)
{
    QVL_CHECK_PRECOND_AT(!IsEnd() && out != nullptr, kSource, __LINE__);
    *out = !m_position->second.empty();
    return qvl::STATUS_OK;
}

int CCommandLineOptionsIterator::GetValue(qvl::IString** out)
{
    QVL_CHECK_PRECOND_AT(!IsEnd() && out != nullptr, kSource, __LINE__);
    // An option given without a value, as "--play", is stored with an empty string and fails here;
    // HasValue lets a caller find out beforehand.
    QVL_RETURN_FAIL_IF_AT(m_position->second.empty(), kSource, __LINE__);
    qvl::Ref<qvl::IStringFactory> strings = CLaunchArgsPlugin::GetImport<qvl::IStringFactory>("StringFactory");
    QVL_RETURN_FAIL_IF_NULL_AT(strings, kSource, __LINE__);
    return strings->CreateString(m_position->second.c_str(), out);
}

}  // namespace vk
