/*
 * Turns manifest entries and file paths into the keys and numbers by which the hub finds and ranks
 * loaders. FormatExtensions and PathExtension both return lower case, so that their results can be
 * matched.
 */
#include "LoaderMetadata.h"

#include <qvl/utils/FileSystem.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <locale>
#include <regex>

namespace intake {

std::vector<std::string> FormatExtensions(const char* formats)
{
    std::vector<std::string> extensions;
    if (formats == nullptr)
        return extensions;
    // Compiled once: the registry is built at start-up and queried often.
    static const std::regex parenthesised("\\((.*)\\)", std::regex::ECMAScript);
    static const std::regex pattern("\\*\\.([^ ]+)", std::regex::ECMAScript);

    std::string text(formats);
    const std::locale locale;
    for (char& c : text)
        c = std::tolower(c, locale);

    std::vector<std::string> items;
    for (size_t start = 0;;) {
        const size_t separator = text.find(";;", start);
        items.push_back(text.substr(start, separator == std::string::npos ? std::string::npos : separator - start));
        if (separator == std::string::npos)
            break;
        start = separator + 2;
    }
    // "Images (*.JPG *.png);;*.raw" gives jpg, png and raw: an item is searched inside its
    // parentheses, or as a whole if it has none. A space ends an extension.
    for (const std::string& item : items) {
        std::smatch match;
        const std::string patterns = std::regex_search(item, match, parenthesised) ? match[1].str() : item;
        for (auto it = std::sregex_iterator(patterns.begin(), patterns.end(), pattern); it != std::sregex_iterator();
             ++it)
            extensions.push_back((*it)[1].str());
    }
    return extensions;
}

// Ids are kept as written, spaces and case included, and an empty piece stays in the list.
std::vector<std::string> InterfaceIds(const char* value)
{
    std::vector<std::string> ids;
    if (value == nullptr)
        return ids;
    const std::string text(value);
    for (size_t start = 0;;) {
        const size_t separator = text.find(';', start);
        ids.push_back(text.substr(start, separator == std::string::npos ? std::string::npos : separator - start));
        if (separator == std::string::npos)
            break;
        start = separator + 1;
    }
    return ids;
}

// Null is valid and means 0, while "-", "1.5" and "2147483648" are refused with the output left at
// 0.
bool ParsePriority(const char* value, int* out)
{
    *out = 0;
    if (value == nullptr)
        return true;
    const char* digits = (*value == '+' || *value == '-') ? value + 1 : value;
    if (*digits == '\0')
        return false;
    // strtoll would stop at the first odd character and read "10x" as 10, so the characters are
    // checked beforehand.
    for (const char* p = digits; *p != '\0'; ++p)
        if (!std::isdigit(static_cast<unsigned char>(*p)))
            return false;
    // strtoll does not clear errno on success, so an old ERANGE would look like an overflow.
    errno = 0;
    const long long number = std::strtoll(value, nullptr, 10);
    if (errno == ERANGE || number < INT_MIN || number > INT_MAX)
        return false;
    *out = static_cast<int>(number);
    return true;
}

std::string PathExtension(const std::string& path)
{
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return std::string();
    std::string extension = path.substr(dot + 1);
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

// The dot is sought in the file name alone, so "a.b/photo" becomes "a.b/photo.png". For
// "dir/photo.tif" the first 13 - 9 + 5 + 1 = 10 characters are kept, giving "dir/photo.png".
std::string WithExtension(const std::string& path, const std::string& extension)
{
    const std::string name = FileSystem::GetFileName(path);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        return path.substr(0, path.size() - name.size() + dot + 1) + extension;
    return path + "." + extension;
}

}  // namespace intake
