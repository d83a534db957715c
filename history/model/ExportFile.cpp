#include "history/model/ExportFile.h"

#include <QSaveFile>
#include <QString>

namespace norvalis {

bool ExportFile::write(const std::filesystem::path& path, const std::string& bytes, std::string* error)
{
    // QSaveFile writes to a temporary name beside the target and renames it only on commit.
    QSaveFile file(QString::fromStdString(path.string()));
    bool written = file.open(QIODevice::WriteOnly);
    if (written)
        written = file.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
    if (written)
        written = file.commit();
    if (!written && error)
        *error = file.errorString().toStdString();
    return written; // an uncommitted file removes its temporary file when it goes
}

} // namespace norvalis
