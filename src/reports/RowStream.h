#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

// Writes a file made of a head, one piece per row and a tail through
// CheckedFile, a megabyte at a time, so that any number of rows needs little
// memory and the file lands whole or not at all.
namespace RowStream {
// appendRow(out, row) appends row's piece to out. False when the file could
// not be created or written; an earlier file then stays as it was.
bool write(const QString &path, QByteArrayView head, int rows,
           const std::function<void(QByteArray &out, int row)> &appendRow, QByteArrayView tail = {});
}  // namespace RowStream
