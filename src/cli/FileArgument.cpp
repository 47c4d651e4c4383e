#include "FileArgument.h"

#include "CliFailure.h"
#include "CliLanguage.h"
#include "CliOutput.h"
#include "ExitCode.h"

#include <QDir>
#include <QFileInfo>

namespace FileArgument {

void requireRegular(const QString &path)
{
    const QFileInfo file(path);
    if (file.exists() && !file.isFile())
        throw CliFailure{ExitCode::Usage,
                         CliLanguage::text("%1 non è un file normale (è una cartella, una pipe o un dispositivo)",
                                           "%1 is not a regular file (but a folder, a pipe or a device)")
                             .arg(CliOutput::escaped(QDir::toNativeSeparators(path)))};
}

}  // namespace FileArgument
