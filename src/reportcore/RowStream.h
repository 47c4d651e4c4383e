#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

// Writes a file made of a head, one piece per row and a tail, a megabyte at a
// time, so that any number of rows needs little memory.
namespace RowStream {
using AppendRow = std::function<void(QByteArray &out, int row)>;

// Hands the bytes to `sink` in pieces, in order; false as soon as the sink
// refuses one. appendRow(out, row) appends row's piece to out.
using Sink = std::function<bool(QByteArrayView)>;
bool writeTo(const Sink &sink, QByteArrayView head, int rows, const AppendRow &appendRow, QByteArrayView tail = {});

// The same bytes through CheckedFile, so the file lands whole or not at all.
// False when it could not be created or written; an earlier file then stays as it was.
bool write(const QString &path, QByteArrayView head, int rows, const AppendRow &appendRow, QByteArrayView tail = {});
}  // namespace RowStream
