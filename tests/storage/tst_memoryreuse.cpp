#include "MemoryReuse.h"

#include <QTest>

#include <cstdlib>
#include <sys/resource.h>

namespace {

constexpr size_t Block = size_t(8) << 20;  // more than a decoded photo, less than the limit

long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Allocates a block, writes every page of it and frees it, as decoding a photo does.
void useBlock()
{
    auto *bytes = static_cast<volatile char *>(std::malloc(Block));
    QVERIFY(bytes);
    for (size_t i = 0; i < Block; i += 4096)
        bytes[i] = 1;
    std::free(const_cast<char *>(bytes));
}

}  // namespace

class TestMemoryReuse : public QObject {
    Q_OBJECT
private slots:
    void freedBlocksAreReusedWithoutFaults();
};

void TestMemoryReuse::freedBlocksAreReusedWithoutFaults()
{
#if defined(__SANITIZE_ADDRESS__) || !defined(__GLIBC__)
    QSKIP("only the GNU C library's own allocator is tuned");
#endif
    MemoryReuse::keepFreedMemory();
    useBlock();
    const long before = minorFaults();
    for (int i = 0; i < 4; ++i)
        useBlock();
    // Each use would fault in its 2048 pages again if the block went back to the system.
    QCOMPARE_LT(minorFaults() - before, 256);
}

QTEST_GUILESS_MAIN(TestMemoryReuse)
#include "tst_memoryreuse.moc"
