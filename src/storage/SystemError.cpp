/*
 * Maps errno values to fixed Italian texts, joining codes that mean the same to the user. The
 * wording suits creating or writing a file in a folder: ENOENT, for one, is told as a missing
 * folder.
 */
#include "storage/SystemError.h"

#include <cerrno>

namespace SystemError {

QString reason(int error)
{
    switch (error) {
    case ENAMETOOLONG: return QStringLiteral("il nome del file è troppo lungo per il file system");
    case EACCES:
    case EPERM: return QStringLiteral("non si possiedono i privilegi di scrittura nella cartella");
    case EROFS: return QStringLiteral("la cartella si trova su un disco di sola lettura");
    case ENOSPC: return QStringLiteral("il disco è pieno");
#ifdef EDQUOT
    // EDQUOT is not defined on every platform, hence the guard around this case.
    case EDQUOT: return QStringLiteral("lo spazio disponibile sul disco per l'utente è esaurito");
#endif
    case EEXIST: return QStringLiteral("esiste già un file con questo nome");
    case EISDIR: return QStringLiteral("esiste già una cartella con questo nome");
    case ENOENT:
    case ENOTDIR: return QStringLiteral("la cartella non esiste");
    case EINVAL:
    case EILSEQ: return QStringLiteral("il nome contiene caratteri che il file system non accetta");
    case ELOOP: return QStringLiteral("il percorso passa per un collegamento simbolico non ammesso");
    case EMFILE:
    case ENFILE: return QStringLiteral("il sistema ha troppi file aperti");
    case EIO: return QStringLiteral("si è verificato un errore di lettura o scrittura sul disco");
    // Any other value, 0 included, keeps its number in the text: 0 gives "errore di sistema numero
    // 0".
    default: return QStringLiteral("errore di sistema numero %1").arg(error);
    }
}

}  // namespace SystemError
