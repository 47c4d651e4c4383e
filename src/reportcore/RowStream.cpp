/*
 * Gathers output in one buffer and hands it to the sink once a finished row brings it to
 * FlushSize; write() runs writeTo() with a CheckedFile as the sink and commits only after the last
 * piece was accepted.
 */
#include "reportcore/RowStream.h"

#include "storage/CheckedFile.h"

namespace {

constexpr qsizetype FlushSize = 1 << 20;

bool flush(const RowStream::Sink &sink, QByteArray &buffer)
{
    const bool ok = sink(buffer);
    buffer.resize(0);
    return ok;
}

}  // namespace

namespace RowStream {

bool writeTo(const Sink &sink, QByteArrayView head, int rows, const AppendRow &appendRow, QByteArrayView tail)
{
    QByteArray buffer;
    // The extra 64 KiB takes in the row that crosses FlushSize, as the size is tested only after a
    // whole row.
    buffer.reserve(FlushSize + 64 * 1024);
    buffer.append(head);
    for (int row = 0; row < rows; ++row) {
        appendRow(buffer, row);
        if (buffer.size() >= FlushSize && !flush(sink, buffer))
            return false;
    }
    buffer.append(tail);
    return flush(sink, buffer);
}

bool write(const QString &path, QByteArrayView head, int rows, const AppendRow &appendRow, QByteArrayView tail)
{
    CheckedFile file(path);
    return file.open()
           && writeTo([&file](QByteArrayView piece) { return file.write(piece); }, head, rows, appendRow, tail)
           && file.commit();
}

}  // namespace RowStream
