/*
 * Gathers the pieces of a file in one reused buffer and hands it to CheckedFile whenever a row
 * brings it to FlushSize, committing after the tail is written.
 */
#include "RowStream.h"

#include "CheckedFile.h"

namespace {

constexpr qsizetype FlushSize = 1 << 20;

bool flush(CheckedFile &file, QByteArray &buffer)
{
    const bool ok = file.write(buffer);
    // resize(0) keeps the reserved memory for the next rows, which clear() would free.
    buffer.resize(0);
    return ok;
}

}  // namespace

namespace RowStream {

bool write(const QString &path, QByteArrayView head, int rows,
           const std::function<void(QByteArray &out, int row)> &appendRow, QByteArrayView tail)
{
    CheckedFile file(path);
    if (!file.open())
        return false;
    QByteArray buffer;
    buffer.reserve(FlushSize + 64 * 1024);
    buffer.append(head);
    for (int row = 0; row < rows; ++row) {
        appendRow(buffer, row);
        if (buffer.size() >= FlushSize && !flush(file, buffer))
            return false;
    }
    buffer.append(tail);
    return flush(file, buffer) && file.commit();
}

}  // namespace RowStream
