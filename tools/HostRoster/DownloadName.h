// The name a downloaded file gets: what the server proposes, made into a
// file name that stays inside the chosen folder on every system the files
// travel to.
#pragma once

#include <QByteArray>
#include <QString>

namespace hostroster {

// The last part of the proposed name without the characters that a file
// name cannot hold on Linux or Windows, without trailing dots and blanks, a
// device name of Windows prefixed with "_", and at most 255 bytes long;
// "download" when nothing is left.
QString SafeFileName(const QString& proposed);
// The file name of a Content-Disposition header, empty when it has none.
QString DispositionName(const QByteArray& header);

}  // namespace hostroster
