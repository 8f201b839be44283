/*
 * Builds the whole message once, at construction, so that what() only has to hand out a stored
 * string.
 */
#include "QvlException.h"

namespace PictureKit {

CQvlException::CQvlException(int status, const char* file, int line, const std::string& detail)
    : m_status(status),
      m_message("Error (QVL status = " + std::to_string(status) + ") in file \"" + file + "\" at line " +
                std::to_string(line) + ". " + detail),
      m_detail(detail)
{
}

}  // namespace PictureKit
