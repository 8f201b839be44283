// Any bytes as a proposed name or a Content-Disposition header: the name a
// download gets is one plain file name that stays inside its folder, and
// making it safe again changes nothing.
#include "DownloadName.h"

#include <QRegularExpression>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Require(bool condition, const char* what, const QString& name)
{
    if (condition)
        return;
    std::fprintf(stderr, "unsafe name (%s): %s\n", what, name.toUtf8().constData());
    std::abort();
}

void Check(const QString& proposed)
{
    const QString name = hostroster::SafeFileName(proposed);
    static const QRegularExpression device("^(CON|PRN|AUX|NUL|COM[0-9]|LPT[0-9])$",
                                           QRegularExpression::CaseInsensitiveOption);
    Require(!name.isEmpty(), "empty", name);
    Require(name != "." && name != "..", "dots", name);
    Require(!name.endsWith('.') && !name.endsWith(' ') && !name.startsWith(' '), "ends", name);
    Require(name.toUtf8().size() <= 255, "length", name);
    Require(name.isValidUtf16(), "broken character", name);
    Require(!device.match(name.section('.', 0, 0).trimmed()).hasMatch(), "device", name);
    for (const QChar c : name)
        Require(c.unicode() >= 0x20 && c.unicode() != 0x7f && !QString("/\\<>:\"|?*").contains(c), "character", name);
    Require(hostroster::SafeFileName(name) == name, "not stable", name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    Check(QString::fromUtf8(bytes));
    // The same bytes read as UTF-16, lone halves of characters included.
    Check(QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2));
    Check(hostroster::DispositionName(bytes));
    return 0;
}
