// The keys of an XML settings file and what their readers say about them:
// the component manager reads an export's configuration from the wiring file
// and the settings store reads its own file, both in the same key format and
// with the same messages. Header only: no library is needed for it.
#pragma once

#include <string>

namespace qvl {
namespace configkeys {

// The texts of one key, indexed by the attribute selector of the config
// interfaces: value, min, max, default.
struct KeyTexts {
    std::string text[4];
    bool present[4] = {false, false, false, false};
};

// The attributes of a <key> element, in the order of the selector.
constexpr const char* kAttributes[4] = {"value", "min", "max", "default"};

// The four attributes of a <key> element (any XML element type with
// Attribute(name) giving the text or null).
template <class Element>
KeyTexts ReadKey(const Element& key)
{
    KeyTexts texts;
    for (int a = 0; a < 4; ++a) {
        const char* text = key.Attribute(kAttributes[a]);
        texts.present[a] = text != nullptr;
        texts.text[a] = text != nullptr ? text : "";
    }
    return texts;
}

inline std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

inline std::string MissingKey(const std::string& key) { return "Key " + Quoted(key) + " is not presented in config."; }

// attribute: 0 to 3.
inline std::string MissingAttribute(int attribute, const std::string& key)
{
    static const char* const names[4] = {"Value", "Min", "Max", "Default"};
    return std::string(names[attribute]) + "-attribute is not presented for key " + Quoted(key) + " in config.";
}

// Only "true" and "false" are booleans; otherwise *error says why not.
inline bool ParseBool(const std::string& text, const std::string& key, bool* out, std::string* error)
{
    if (text == "true" || text == "false") {
        *out = text == "true";
        return true;
    }
    *error = "Cannot treat attribute value " + Quoted(text) + " as boolean for key " + Quoted(key);
    return false;
}

// row and column: where the file is wrong, counted from one.
inline std::string ParseFailure(int row, int column)
{
    return "Failed to parse config, error at row " + std::to_string(row) + ", column " + std::to_string(column) + ".";
}

}  // namespace configkeys
}  // namespace qvl
