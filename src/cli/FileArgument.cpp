#include "cli/FileArgument.h"

#include "cli/CliFailure.h"
#include "cli/CliLanguage.h"
#include "cli/CliOutput.h"
#include "cli/ExitCode.h"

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
