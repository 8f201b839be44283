#include <libmanager/Manifest.h>

#include <elf.h>
#include <tinyxml.h>

#include <cstring>
#include <fstream>
#include <regex>

namespace libmanager {

bool ReadManifestSection(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    Elf64_Ehdr header{};
    if (!in.read(reinterpret_cast<char*>(&header), sizeof(header)))
        return false;
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shnum == 0 || header.e_shstrndx >= header.e_shnum)
        return false;
    in.seekg(0, std::ios::end);
    const uint64_t fileSize = static_cast<uint64_t>(in.tellg());
    const uint64_t tableSize = uint64_t(header.e_shnum) * sizeof(Elf64_Shdr);
    if (header.e_shoff > fileSize || tableSize > fileSize - header.e_shoff)
        return false;
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    in.seekg(static_cast<std::streamoff>(header.e_shoff));
    if (!in.read(reinterpret_cast<char*>(sections.data()), static_cast<std::streamsize>(tableSize)))
        return false;
    auto readRange = [&](uint64_t offset, uint64_t size, std::string& out) {
        if (offset > fileSize || size > fileSize - offset || size > (64u << 20))
            return false;
        out.resize(size);
        in.seekg(static_cast<std::streamoff>(offset));
        return size == 0 || static_cast<bool>(in.read(&out[0], static_cast<std::streamsize>(size)));
    };
    const Elf64_Shdr& names = sections[header.e_shstrndx];
    std::string nameTable;
    if (!readRange(names.sh_offset, names.sh_size, nameTable))
        return false;
    for (const Elf64_Shdr& section : sections) {
        if (section.sh_name >= nameTable.size())
            continue;
        const char* name = nameTable.c_str() + section.sh_name;
        if (std::strcmp(name, kManifestSection) != 0 || section.sh_type == SHT_NOBITS)
            continue;
        if (!readRange(section.sh_offset, section.sh_size, text))
            return false;
        // The text ends at the first zero byte, if any.
        auto zero = text.find('\0');
        if (zero != std::string::npos)
            text.resize(zero);
        return true;
    }
    return false;
}

bool IsProperId(const std::string& text)
{
    static const std::regex whole(R"(^([\w\.]+)/(.+)$)");
    static const std::regex version(R"(^(\d+)(?:\.(\d+))?(?:\.(\d+))?(?:-(.*?))?(?:\+(.*))?$)");
    std::smatch parts;
    if (!std::regex_match(text, parts, whole))
        return false;
    const std::string v = parts[2].str();
    return std::regex_match(v, version);
}

namespace {

const TiXmlElement* FirstChild(const TiXmlElement* element, const char* name)
{
    return element->FirstChildElement(name);
}

std::string TextOf(const TiXmlElement* element)
{
    const char* text = element != nullptr ? element->GetText() : nullptr;
    return text != nullptr ? text : "";
}

bool ParseId(const TiXmlElement* element, const char* childName, std::string& out,
             const std::function<void(const std::string&)>& warn)
{
    const TiXmlElement* child = FirstChild(element, childName);
    if (child == nullptr)
        return false;
    std::string text = TextOf(child);
    if (!IsProperId(text)) {
        warn("String \"" + text + "\" is not a proper id!");
        return false;
    }
    out = text;
    return true;
}

bool ParseContracts(const TiXmlElement* element, std::vector<std::string>& out,
                    const std::function<void(const std::string&)>& warn)
{
    for (const TiXmlElement* c = element->FirstChildElement("contract"); c != nullptr;
         c = c->NextSiblingElement("contract")) {
        if (c->GetText() == nullptr)
            continue;
        std::string text = c->GetText();
        if (IsProperId(text))
            out.push_back(text);
        else
            warn("String \"" + text + "\" is not a proper id!");
    }
    return !out.empty();
}

}  // namespace

bool ParseManifest(const std::string& text, Module* module, std::vector<std::shared_ptr<ExportData>>& exports,
                   const std::function<void(const std::string&)>& warn)
{
    TiXmlDocument document;
    {
        // A manifest's texts count as written: "true" beside a blank is not
        // "true", nor is an identifier with a blank in it proper. TinyXML
        // trims every text unless told otherwise, a setting of the whole
        // process, so it is switched off for this one parse only; manifests
        // are read while the program starts, before the code of any module
        // has run.
        const bool condensed = TiXmlBase::IsWhiteSpaceCondensed();
        TiXmlBase::SetCondenseWhiteSpace(false);
        document.Parse(text.c_str());
        TiXmlBase::SetCondenseWhiteSpace(condensed);
    }
    if (document.Error())
        return false;
    const TiXmlElement* root = document.RootElement();
    if (root == nullptr || std::strcmp(root->Value(), "plugcfg") != 0)
        return false;
    for (const TiXmlElement* e = root->FirstChildElement("export"); e != nullptr; e = e->NextSiblingElement("export")) {
        std::vector<std::string> contracts;
        ParseContracts(e, contracts, warn);
        auto record = std::make_shared<ExportData>();
        if (!ParseId(e, "id", record->id, warn))
            continue;
        std::string proxy;
        if (ParseId(e, "proxy", proxy, warn))
            record->proxy = proxy;
        record->module = module;
        if (const TiXmlElement* meta = FirstChild(e, "metadata")) {
            for (const TiXmlElement* entry = meta->FirstChildElement(); entry != nullptr;
                 entry = entry->NextSiblingElement()) {
                const TiXmlNode* first = entry->FirstChild();
                record->metadata[entry->Value()] = first != nullptr && first->ToText() != nullptr ? first->Value() : "";
            }
        }
        record->metadata["id"] = record->id;
        for (const TiXmlElement* i = e->FirstChildElement("import"); i != nullptr;
             i = i->NextSiblingElement("import")) {
            auto import = std::make_shared<ImportData>();
            const TiXmlElement* property = FirstChild(i, "property");
            if (!ParseId(i, "contract", import->contract, warn) || property == nullptr)
                return false;
            import->property = TextOf(property);
            import->many = TextOf(FirstChild(i, "many")) == "true";
            import->optional = TextOf(FirstChild(i, "optional")) == "true";
            record->imports.push_back(import);
        }
        if (contracts.empty()) {
            exports.push_back(record);
        } else {
            for (const std::string& contract : contracts) {
                auto copy = std::make_shared<ExportData>(*record);
                copy->contract = contract;
                exports.push_back(copy);
            }
        }
    }
    return true;
}

}  // namespace libmanager
