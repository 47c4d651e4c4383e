#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <zlib.h>

// A zip written byte by byte, stored entries only, so that a test can make
// what no zip library writes on request: a name twice, a link, a device.
namespace CraftedZip {

struct Entry {
    QString name;
    QByteArray data;
    quint32 unixMode = 0;  // file type and permissions; 0 leaves the attributes empty
};

inline void put16(QByteArray &out, quint32 value)
{
    out.append(char(value & 0xff)).append(char((value >> 8) & 0xff));
}

inline void put32(QByteArray &out, quint32 value)
{
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

inline QByteArray bytes(const QList<Entry> &entries)
{
    QByteArray out;
    QByteArray directory;
    for (const Entry &entry : entries) {
        const QByteArray name = entry.name.toUtf8();
        const auto crc =
            quint32(crc32(0, reinterpret_cast<const Bytef *>(entry.data.constData()), uInt(entry.data.size())));
        const auto offset = quint32(out.size());
        const auto header = [&](QByteArray &to, bool central) {
            put32(to, central ? 0x02014b50 : 0x04034b50);
            if (central)
                put16(to, 0x0314);  // made by Unix, version 2.0
            put16(to, 20);
            put16(to, 0x0800);  // names in UTF-8
            put16(to, 0);       // stored
            put32(to, 0);       // time and date
            put32(to, crc);
            put32(to, quint32(entry.data.size()));
            put32(to, quint32(entry.data.size()));
            put16(to, quint32(name.size()));
            put16(to, 0);
            if (central) {
                put16(to, 0);  // comment
                put16(to, 0);  // disk
                put16(to, 0);  // internal attributes
                put32(to, entry.unixMode << 16);
                put32(to, offset);
            }
            to.append(name);
        };
        header(out, false);
        out.append(entry.data);
        header(directory, true);
    }
    const auto directoryOffset = quint32(out.size());
    out.append(directory);
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint32(entries.size()));
    put16(out, quint32(entries.size()));
    put32(out, quint32(directory.size()));
    put32(out, directoryOffset);
    put16(out, 0);
    return out;
}

}  // namespace CraftedZip
