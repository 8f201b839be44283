#include "DownloadName.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Most file systems allow 255 bytes in one name.
constexpr int kMaxNameBytes = 255;

bool IsReservedDeviceName(const QString& name)
{
    static const QRegularExpression devices("^(CON|PRN|AUX|NUL|COM[0-9]|LPT[0-9])$",
                                            QRegularExpression::CaseInsensitiveOption);
    const QString base = name.section('.', 0, 0).trimmed();
    return devices.match(base).hasMatch();
}

// Windows drops trailing dots and blanks, which would make two names one;
// a leading blank is as easily lost.
QString TrimmedName(QString name)
{
    while (!name.isEmpty() && (name.endsWith('.') || name.endsWith(' ')))
        name.chop(1);
    while (!name.isEmpty() && name.startsWith(' '))
        name.remove(0, 1);
    return name;
}

// Removes the character before the position, both halves of a character
// outside the basic plane.
void RemoveBefore(QString& name, int at)
{
    const int width = at >= 2 && name.at(at - 1).isLowSurrogate() && name.at(at - 2).isHighSurrogate() ? 2 : 1;
    name.remove(at - width, width);
}

}  // namespace

namespace hostroster {

QString SafeFileName(const QString& proposed)
{
    // Only the last part of a path: a name never leads out of the folder.
    // Plain searches: a pattern matches nothing in text with a broken
    // character, and the whole path would be kept.
    const int cut = std::max(proposed.lastIndexOf('/'), proposed.lastIndexOf('\\'));
    const QString name = proposed.mid(cut + 1);
    QString kept;
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        // A half of a character outside the basic plane has no name.
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            kept += c;
            kept += name.at(++i);
            continue;
        }
        if (c.isSurrogate() || c.unicode() < 0x20 || c.unicode() == 0x7f || QString("<>:\"|?*").contains(c))
            continue;
        kept += c;
    }
    kept = TrimmedName(kept);
    if (kept.isEmpty())
        return "download";
    if (IsReservedDeviceName(kept))
        kept.prepend('_');
    // A long name loses the end of its base and keeps a short extension.
    while (kept.toUtf8().size() > kMaxNameBytes) {
        const int dot = kept.lastIndexOf('.');
        const bool shortExtension = dot > 1 && kept.size() - dot <= 16;
        RemoveBefore(kept, shortExtension ? dot : kept.size());
        kept = TrimmedName(kept);
    }
    return kept;
}

QString DispositionName(const QByteArray& header)
{
    static const QRegularExpression quoted("filename\\s*=\\s*\"([^\"]*)\"", QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression token("filename\\s*=\\s*([^;\\s]+)", QRegularExpression::CaseInsensitiveOption);
    const QString text = QString::fromUtf8(header);
    QRegularExpressionMatch match = quoted.match(text);
    if (!match.hasMatch())
        match = token.match(text);
    return match.hasMatch() ? match.captured(1) : QString();
}

}  // namespace hostroster
