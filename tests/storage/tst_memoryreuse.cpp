#include "storage/MemoryReuse.h"

#include <QTest>

#include <cstdlib>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

constexpr size_t MiB = size_t(1) << 20;

long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Allocates the blocks, writes every page of them and frees them, as decoding
// a photo or building a list does.
void useBlocks(int count, size_t size)
{
    std::vector<volatile char *> blocks;
    for (int b = 0; b < count; ++b) {
        auto *bytes = static_cast<volatile char *>(std::malloc(size));
        QVERIFY(bytes);
        for (size_t i = 0; i < size; i += 4096)
            bytes[i] = 1;
        blocks.push_back(bytes);
    }
    for (volatile char *bytes : blocks)
        std::free(const_cast<char *>(bytes));
}

}  // namespace

class tst_MemoryReuse : public QObject {
    Q_OBJECT
private slots:
    void freedBlocksAreReusedWithoutFaults_data();
    void freedBlocksAreReusedWithoutFaults();
};

void tst_MemoryReuse::freedBlocksAreReusedWithoutFaults_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("mebibytes");
    QTest::addColumn<bool>("onNewThreads");
    // More than a decoded photo, less than the limit.
    QTest::newRow("a photo's block") << 1 << 8 << false;
    // A large list built by the scan's threads: more than one heap of a thread's own.
    QTest::newRow("a list's blocks, on new threads") << 6 << 16 << true;
}

void tst_MemoryReuse::freedBlocksAreReusedWithoutFaults()
{
#if defined(__SANITIZE_ADDRESS__) || !defined(__GLIBC__)
    QSKIP("only the GNU C library's own allocator is tuned");
#endif
    QFETCH(int, count);
    QFETCH(int, mebibytes);
    QFETCH(bool, onNewThreads);
    auto use = [&] {
        if (onNewThreads)
            std::thread([&] { useBlocks(count, mebibytes * MiB); }).join();
        else
            useBlocks(count, mebibytes * MiB);
    };
    use();
    const long before = minorFaults();
    for (int i = 0; i < 4; ++i)
        use();
    // Each use would fault in every page again if the blocks went back to the system.
    const long pagesPerUse = long(count) * mebibytes * 256;
    QCOMPARE_LT(minorFaults() - before, pagesPerUse / 8);
}

// As in the program: set before any thread, the test's own watchdog included, has started.
int main(int argc, char **argv)
{
    MemoryReuse::keepFreedMemory();
    QCoreApplication app(argc, argv);
    tst_MemoryReuse test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_memoryreuse.moc"
