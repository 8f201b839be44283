// The failure that the work of a wrapped PictureKit operation raises: a status
// code and a message naming where it was raised.
#pragma once

#include <exception>
#include <string>

namespace PictureKit {

class CQvlException : public std::exception {
public:
    CQvlException(int status, const char* file, int line, const std::string& detail);
    const char* what() const noexcept override { return m_message.c_str(); }
    int Status() const { return m_status; }
    // The detail alone, without the status and the place.
    const std::string& Detail() const { return m_detail; }

private:
    int m_status;
    // Kept as a member because what() returns a pointer into it, which stays valid only as long as
    // the exception object.
    std::string m_message;
    std::string m_detail;
};

}  // namespace PictureKit

// The place is a fixed text plus the line where the macro is used, so the same line number can
// stand for different sources; the detail has to tell them apart.
#define PK_RAISE(status, detail) throw ::PictureKit::CQvlException((status), "src/CPictureKit", __LINE__, (detail))
// The do/while wrapper makes the check a single statement, usable in an if without braces.
#define PK_PRECOND(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            PK_RAISE(::PictureKit::PK_FAILED_PRECONDITION,                                                             \
                     std::string("Failed precondition \"") + #condition + "\".");                                      \
    } while (false)
// The text is taken here, from the argument as written: PK_POINTER(map.Get()) reports Pointer
// "map.Get()" is null.
#define PK_POINTER(pointer) PK_POINTER_NAMED(pointer, #pointer)
#define PK_POINTER_NAMED(pointer, text)                                                                                \
    do {                                                                                                               \
        if ((pointer) == nullptr)                                                                                      \
            PK_RAISE(-4, std::string("Pointer \"") + (text) + "\" is null.");                                          \
    } while (false)
// The call runs once and its result is kept for the test and the status. Any result but 0 raises,
// positive ones too, so a call with other successful results needs its own test, as ReadMetadata
// gets with >= 0.
#define PK_CALL(call) PK_CALL_NAMED(call, #call)
// The call check of a call whose readers know it by another text.
#define PK_CALL_NAMED(call, text)                                                                                      \
    do {                                                                                                               \
        const int pkCallResult_ = (call);                                                                              \
        if (pkCallResult_ != 0)                                                                                        \
            PK_RAISE(pkCallResult_, std::string("Failed call \"") + (text) + "\".");                                   \
    } while (false)
