// Result codes of every interface operation and the check macros that test a
// condition, write one diagnostic line to standard output and return early.
#pragma once

#include <cstdint>

namespace qvl {

// Callers tell success from failure by the sign of an int alone: negative codes fail, while zero
// and positive codes pass. Around that rule the check macros are built in layers. A short form
// used in a function body adds its own file and line, the matching _AT form fixes the printed name
// and the value to return, and a shared helper makes the test, writes the line through
// WriteCheckLine and returns from the enclosing function. The expression under test is evaluated
// once in each macro, so a call with side effects can be passed to it directly.
enum : int {
    STATUS_OK = 0,
    STATUS_FAIL = -1,
    STATUS_NOT_IMPLEMENTED = -2,
    STATUS_NO_INTERFACE = -3,
    STATUS_NULL_POINTER = -4,
    STATUS_OUT_OF_MEMORY = -5,
    STATUS_PRECONDITION = -7,
    STATUS_FILE_ERROR = -9,
    STATUS_NOT_SUPPORTED = -11,
    // Positive, so these two are answers and not failures: Failed(101) is false, and a check for
    // failed codes lets a missing key through. A caller that cares must compare with the code
    // itself.
    STATUS_KEY_ABSENT = 101,
    STATUS_KEY_FOUND = 102,
};

// Tests the sign, not equality with STATUS_OK; comparing with zero instead would turn 101 and 102
// into errors.
inline bool Failed(int status) { return status < 0; }
inline bool Succeeded(int status) { return status >= 0; }

namespace internal {

// Writes "<macro>: [<file>:<line>]" and an end of line, then flushes.
void WriteCheckLine(const char* macro, const char* file, int line);

// Chosen for holder classes with a Get() callable on a const object. The return type names
// p.Get(), so for a raw pointer this overload drops out of the candidates instead of breaking the
// build.
template <class P>
inline auto IsNull(const P& p, int) -> decltype(p.Get() == nullptr)
{
    return p.Get() == nullptr;
}
// The fallback for raw pointers. Its second parameter is long, so the int 0 passed by
// IsNullPointer fits it less well and it is taken only when the overload above has dropped out;
// with int in both, a holder that also compares with nullptr would be ambiguous.
template <class P>
inline bool IsNull(const P& p, long)
{
    return p == nullptr;
}
template <class P>
inline bool IsNullPointer(const P& p)
{
    return IsNull(p, 0);
}

}  // namespace internal
}  // namespace qvl

// Fully qualified from the global namespace, so the macros also expand correctly in code outside
// qvl.
#define QVL_CHECK_LINE_(name, file, line) ::qvl::internal::WriteCheckLine(name, file, line)

// Forms with an explicit file and line: the helper templates name their
// headers the way their diagnostics have always named them.
#define QVL_CHECK_PRECOND_AT(cond, file, line)                                                                         \
    do {                                                                                                               \
        if (!(cond)) {                                                                                                 \
            QVL_CHECK_LINE_("QVL_CHECK_PRECOND", file, line);                                                          \
            return ::qvl::STATUS_PRECONDITION;                                                                         \
        }                                                                                                              \
    } while (0)
// The do/while (0) wrapper makes the check one statement that takes a semicolon, so it can stand
// in an unbraced if/else. The result expression is evaluated only when the check fires.
#define QVL_POINTER_CHECK_AT_(name, ptr, result, file, line)                                                           \
    do {                                                                                                               \
        if (::qvl::internal::IsNullPointer(ptr)) {                                                                     \
            QVL_CHECK_LINE_(name, file, line);                                                                         \
            return result;                                                                                             \
        }                                                                                                              \
    } while (0)
// Fires when cond is true; the IF_FALSE forms pass the negated condition.
#define QVL_CONDITION_CHECK_AT_(name, cond, result, file, line)                                                        \
    do {                                                                                                               \
        if (cond) {                                                                                                    \
            QVL_CHECK_LINE_(name, file, line);                                                                         \
            return result;                                                                                             \
        }                                                                                                              \
    } while (0)
// The failing code is neither printed nor returned, only the fixed result: a call that gives -9
// under QVL_RETURN_FAIL_IF_FAILED leaves the function with -1.
#define QVL_FAILED_CHECK_AT_(name, code, result, file, line)                                                           \
    do {                                                                                                               \
        if ((code) < 0) {                                                                                              \
            QVL_CHECK_LINE_(name, file, line);                                                                         \
            return result;                                                                                             \
        }                                                                                                              \
    } while (0)

#define QVL_RETURN_EPOINTER_IF_NULL_AT(p, f, l)                                                                        \
    QVL_POINTER_CHECK_AT_("QVL_RETURN_EPOINTER_IF_NULL", p, ::qvl::STATUS_NULL_POINTER, f, l)
#define QVL_RETURN_NOINTERFACE_IF_NULL_AT(p, f, l)                                                                     \
    QVL_POINTER_CHECK_AT_("QVL_RETURN_NOINTERFACE_IF_NULL", p, ::qvl::STATUS_NO_INTERFACE, f, l)
#define QVL_RETURN_FAIL_IF_AT(c, f, l) QVL_CONDITION_CHECK_AT_("QVL_RETURN_FAIL_IF", c, ::qvl::STATUS_FAIL, f, l)
#define QVL_RETURN_FAIL_IF_NULL_AT(p, f, l)                                                                            \
    QVL_POINTER_CHECK_AT_("QVL_RETURN_FAIL_IF_NULL", p, ::qvl::STATUS_FAIL, f, l)
#define QVL_RETURN_FAIL_IF_FAILED_AT(r, f, l)                                                                          \
    QVL_FAILED_CHECK_AT_("QVL_RETURN_FAIL_IF_FAILED", r, ::qvl::STATUS_FAIL, f, l)
// The parentheses in !(b) matter: without them a == b would negate only a. Meant for bool results;
// an int status of STATUS_OK is 0, counts as false here and would return a failure.
#define QVL_RETURN_FAIL_IF_FALSE_AT(b, f, l)                                                                           \
    QVL_CONDITION_CHECK_AT_("QVL_RETURN_FAIL_IF_FALSE", !(b), ::qvl::STATUS_FAIL, f, l)
// Keeps the code: -9 comes back as -9. The local copy is needed because the value is both tested
// and returned, and without it a failing call would run twice. Codes from 0 up, such as 101, are
// dropped and execution goes on.
#define QVL_FORWARD_FAILURE_AT(r, f, l)                                                                                \
    do {                                                                                                               \
        const int qvlForwarded_ = (r);                                                                                 \
        if (qvlForwarded_ < 0) {                                                                                       \
            QVL_CHECK_LINE_("QVL_FORWARD_FAILURE", f, l);                                                              \
            return qvlForwarded_;                                                                                      \
        }                                                                                                              \
    } while (0)
// For functions that return bool. In one that returns a status, false converts to 0, which reads
// as STATUS_OK.
#define QVL_RETURN_FALSE_IF_AT(c, f, l) QVL_CONDITION_CHECK_AT_("QVL_RETURN_FALSE_IF", c, false, f, l)
#define QVL_RETURN_FALSE_IF_NULL_AT(p, f, l) QVL_POINTER_CHECK_AT_("QVL_RETURN_FALSE_IF_NULL", p, false, f, l)
// Takes an int status; a bool false is 0, not negative, and would pass unnoticed.
#define QVL_RETURN_FALSE_IF_FAILED_AT(r, f, l) QVL_FAILED_CHECK_AT_("QVL_RETURN_FALSE_IF_FAILED", r, false, f, l)
#define QVL_RETURN_FALSE_IF_FALSE_AT(b, f, l) QVL_CONDITION_CHECK_AT_("QVL_RETURN_FALSE_IF_FALSE", !(b), false, f, l)
// The {} value-initialises whatever the function returns: a null pointer, a zero or an empty
// object.
#define QVL_RETURN_NULL_IF_AT(c, f, l) QVL_CONDITION_CHECK_AT_("QVL_RETURN_NULL_IF", c, {}, f, l)
#define QVL_RETURN_NULL_IF_FAILED_AT(r, f, l) QVL_FAILED_CHECK_AT_("QVL_RETURN_NULL_IF_FAILED", r, {}, f, l)
// For void functions: the empty argument makes the helper expand to a plain return. Despite the
// name nothing aborts; the line is written and the caller carries on without a result to test.
#define QVL_ASSERT_AND_RETURN_IF_AT(c, f, l) QVL_CONDITION_CHECK_AT_("QVL_ASSERT_AND_RETURN_IF", c, , f, l)
#define QVL_ASSERT_AND_RETURN_IF_NULL_AT(p, f, l) QVL_POINTER_CHECK_AT_("QVL_ASSERT_AND_RETURN_IF_NULL", p, , f, l)
#define QVL_ASSERT_AND_RETURN_IF_FAILED_AT(r, f, l) QVL_FAILED_CHECK_AT_("QVL_ASSERT_AND_RETURN_IF_FAILED", r, , f, l)
#define QVL_ASSERT_AND_RETURN_IF_FALSE_AT(b, f, l)                                                                     \
    QVL_CONDITION_CHECK_AT_("QVL_ASSERT_AND_RETURN_IF_FALSE", !(b), , f, l)

// The forms used in module code: the file is the source file as the build
// names it (project-relative), the line the macro's own.
#define QVL_CHECK_PRECOND(c) QVL_CHECK_PRECOND_AT(c, __FILE__, __LINE__)
// __FILE__ and __LINE__ expand where the macro is used, which is why these are macros and not
// functions. As with any macro, an argument with a comma outside parentheses, such as a call with
// two template arguments, needs its own pair of parentheses.
#define QVL_RETURN_EPOINTER_IF_NULL(p) QVL_RETURN_EPOINTER_IF_NULL_AT(p, __FILE__, __LINE__)
#define QVL_RETURN_NOINTERFACE_IF_NULL(p) QVL_RETURN_NOINTERFACE_IF_NULL_AT(p, __FILE__, __LINE__)
#define QVL_RETURN_FAIL_IF(c) QVL_RETURN_FAIL_IF_AT(c, __FILE__, __LINE__)
#define QVL_RETURN_FAIL_IF_NULL(p) QVL_RETURN_FAIL_IF_NULL_AT(p, __FILE__, __LINE__)
#define QVL_RETURN_FAIL_IF_FAILED(r) QVL_RETURN_FAIL_IF_FAILED_AT(r, __FILE__, __LINE__)
#define QVL_RETURN_FAIL_IF_FALSE(b) QVL_RETURN_FAIL_IF_FALSE_AT(b, __FILE__, __LINE__)
// An early return runs the destructors of locals but releases no reference held in a raw pointer,
// so such a reference must be released or put in a holder before the check.
#define QVL_FORWARD_FAILURE(r) QVL_FORWARD_FAILURE_AT(r, __FILE__, __LINE__)
#define QVL_RETURN_FALSE_IF(c) QVL_RETURN_FALSE_IF_AT(c, __FILE__, __LINE__)
#define QVL_RETURN_FALSE_IF_NULL(p) QVL_RETURN_FALSE_IF_NULL_AT(p, __FILE__, __LINE__)
#define QVL_RETURN_FALSE_IF_FAILED(r) QVL_RETURN_FALSE_IF_FAILED_AT(r, __FILE__, __LINE__)
#define QVL_RETURN_FALSE_IF_FALSE(b) QVL_RETURN_FALSE_IF_FALSE_AT(b, __FILE__, __LINE__)
#define QVL_RETURN_NULL_IF(c) QVL_RETURN_NULL_IF_AT(c, __FILE__, __LINE__)
#define QVL_RETURN_NULL_IF_FAILED(r) QVL_RETURN_NULL_IF_FAILED_AT(r, __FILE__, __LINE__)
#define QVL_ASSERT_AND_RETURN_IF(c) QVL_ASSERT_AND_RETURN_IF_AT(c, __FILE__, __LINE__)
#define QVL_ASSERT_AND_RETURN_IF_NULL(p) QVL_ASSERT_AND_RETURN_IF_NULL_AT(p, __FILE__, __LINE__)
#define QVL_ASSERT_AND_RETURN_IF_FAILED(r) QVL_ASSERT_AND_RETURN_IF_FAILED_AT(r, __FILE__, __LINE__)
#define QVL_ASSERT_AND_RETURN_IF_FALSE(b) QVL_ASSERT_AND_RETURN_IF_FALSE_AT(b, __FILE__, __LINE__)
