/*
 * Tests the list model behind a gallery of cards: which cards it lists for an archive, an optional
 * list of numbers and a filter, and how thumbnails and later cards arrive. load() lists the cards
 * of a first block at once and reads the others in the background; they are appended when the
 * event loop runs, or by finishLoading(), which waits for them. Thumbnails are separate: a cell
 * asks for its own, awaited() counts those outstanding, and dataChanged announces each arrival.
 * The small archive comes from GalleryFixture, the large one is written here.
 */
#include "reportcore/GalleryModel.h"
#include "storage/TArchivio.h"
#include "support/GalleryFixture.h"

#include <QSignalSpy>
#include <QTest>

#include <optional>
#include <vector>

using Side = GalleryModel::Side;
using Status = Thumbnail::Status;
// Lets these types travel through QVariant, as test data columns do.
Q_DECLARE_METATYPE(std::vector<qint64>)
Q_DECLARE_METATYPE(std::optional<std::vector<qint64>>)

namespace {

// Once every listed cell's thumbnail has arrived: its status, as the cells show it.
QList<int> statuses(GalleryModel &model)
{
    QList<int> shown;
    // The returned value is ignored: reading the role is what queues the thumbnail. A timeout
    // returns an empty list, which fails the comparison for any row that lists cards.
    for (int row = 0; row < model.rowCount(); ++row)
        model.index(row).data(GalleryModel::ThumbnailRole);  // a cell painted: its thumbnail is asked for
    if (!QTest::qWaitFor([&] { return model.awaited() == 0; }, 5000))
        return {};
    for (int row = 0; row < model.rowCount(); ++row)
        shown << model.index(row).data(GalleryModel::PhotoStatusRole).toInt();
    return shown;
}

// Cards enough for the background to read more than one part after the first block.
constexpr int LargeCount = 12000;

// Captions that differ in length from card to card.
void writeLargeArchive(const GalleryFixture &f, int count = LargeCount)
{
    QList<TScheda> cards;
    // Each field follows from the number, so a caption joined to the wrong card shows up. Card
    // 9504 reads "9504 Lire", has the country "xxxxx" as 9504 % 7 is 5, and is for sale as it
    // divides by 3.
    for (int n = 1; n <= count; ++n)
        cards << ReportsFixture::card({{TScheda::Denominazione, QStringLiteral("%1 Lire").arg(n)},
                                       {TScheda::Paese, QString(n % 7, QLatin1Char('x'))}},
                                      n % 3 == 0);
    QVERIFY(ReportsFixture::writeArchive(f.archivePath(), cards));
}

QList<qint64> numbersShown(const GalleryModel &model)
{
    QList<qint64> numbers;
    for (int row = 0; row < model.rowCount(); ++row)
        numbers << model.numberAt(row);
    return numbers;
}

}  // namespace

class tst_GalleryModel : public QObject {
    Q_OBJECT
private slots:
    void cells_data();
    void cells();
    void largeArchiveJoinsItsPartsInOrder();
    void readingInTheBackground_data();
    void readingInTheBackground();
    void reloadingDropsWhatIsStillBeingRead();
    void onlyTheCellsOnScreenAreAwaited();
    void missingArchiveLeavesNoCards();
};

void tst_GalleryModel::cells_data()
{
    QTest::addColumn<std::optional<std::vector<qint64>>>("only");
    QTest::addColumn<Side>("side");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QList<qint64>>("numbers");
    QTest::addColumn<QList<bool>>("forSale");
    QTest::addColumn<QList<int>>("status");

    const int ready = int(Status::Ready);
    const int none = int(Status::NoPhoto);
    // No value at all stands for the whole archive, whereas an empty list, as in the last row,
    // means no cards. The two must not be confused.
    const std::optional<std::vector<qint64>> all;
    QTest::newRow("fronts") << all << Side::Front << QString() << QList<qint64>{1, 2, 3, 4}
                            << QList<bool>{true, false, true, false} << QList<int>{ready, none, ready, none};
    QTest::newRow("backs") << all << Side::Back << QString() << QList<qint64>{1, 2, 3, 4}
                           << QList<bool>{true, false, true, false} << QList<int>{ready, ready, none, none};
    // Blanks around the filter are dropped and case is ignored.
    QTest::newRow("denomination, any case") << all << Side::Front << QStringLiteral(" LIRE ") << QList<qint64>{1, 4}
                                            << QList<bool>{true, false} << QList<int>{ready, none};
    // Case is ignored for accented letters too, not just for plain ASCII.
    QTest::newRow("accented capital") << all << Side::Front << QStringLiteral("éc") << QList<qint64>{3}
                                      << QList<bool>{true} << QList<int>{ready};
    QTest::newRow("year") << all << Side::Back << QStringLiteral("1960") << QList<qint64>{2} << QList<bool>{false}
                          << QList<int>{ready};
    QTest::newRow("country") << all << Side::Front << QStringLiteral("ital") << QList<qint64>{1, 4}
                             << QList<bool>{true, false} << QList<int>{ready, none};
    // A match must lie within one field. Were the fields joined without a separator, a
    // denomination ending in "Lire" followed by a year 1951 would match.
    QTest::newRow("never across two fields")
        << all << Side::Front << QStringLiteral("lire1951") << QList<qint64>{} << QList<bool>{} << QList<int>{};
    // Cards come in archive order, not in the order of the list, and 9 is passed over because the
    // archive has only four cards.
    QTest::newRow("a list's cards") << std::optional(std::vector<qint64>{4, 2, 9}) << Side::Front << QString()
                                    << QList<qint64>{2, 4} << QList<bool>{false, false} << QList<int>{none, none};
    // List and filter both apply: card 4 is in the list but doesn't match, so card 1 alone is
    // left.
    QTest::newRow("a list's cards, filtered")
        << std::optional(std::vector<qint64>{4, 1}) << Side::Back << QStringLiteral("10") << QList<qint64>{1}
        << QList<bool>{true} << QList<int>{ready};
    QTest::newRow("an empty list") << std::optional(std::vector<qint64>{}) << Side::Front << QString()
                                   << QList<qint64>{} << QList<bool>{} << QList<int>{};
}

void tst_GalleryModel::cells()
{
    QFETCH(std::optional<std::vector<qint64>>, only);
    QFETCH(Side, side);
    QFETCH(QString, filter);
    QFETCH(QList<qint64>, numbers);
    QFETCH(QList<bool>, forSale);
    QFETCH(QList<int>, status);

    GalleryFixture f;
    GalleryModel model(f.programFolder());
    model.setThumbnailSize(ThumbnailSize::Normal);
    // A null pointer asks for every card. Side and filter are set after loading, so both must take
    // effect on cards already listed.
    model.load(f.archivePath(), GalleryFixture::ArchiveName, only ? &*only : nullptr);
    model.setSide(side);
    model.setFilter(filter);

    QList<qint64> shownNumbers;
    QList<bool> shownForSale;
    for (int row = 0; row < model.rowCount(); ++row) {
        shownNumbers << model.index(row).data(GalleryModel::NumberRole).toLongLong();
        shownForSale << model.index(row).data(GalleryModel::ForSaleRole).toBool();
        // rowOf() has to be the inverse of the numbering even when a filter or list leaves gaps.
        QCOMPARE(model.rowOf(shownNumbers.last()), row);
    }
    QCOMPARE(shownNumbers, numbers);
    QCOMPARE(shownForSale, forSale);
    QCOMPARE(statuses(model), status);
    for (int row = 0; row < model.rowCount(); ++row) {
        // By now statuses() has waited for the thumbnails, so the images are there. A null image
        // must go with any status but Ready.
        const QImage image = model.index(row).data(GalleryModel::ThumbnailRole).value<QImage>();
        QCOMPARE(image.isNull(), status[row] != int(Status::Ready));
        if (!image.isNull())
            QCOMPARE(image.size(), QSize(128, 64));
    }
}

void tst_GalleryModel::largeArchiveJoinsItsPartsInOrder()
{
    // The first block and the parts read after it, each ending where the next begins.
    GalleryFixture f;
    writeLargeArchive(f);
    GalleryModel model(f.programFolder());
    model.load(f.archivePath(), GalleryFixture::ArchiveName);
    // Reads the rest before returning; the test never runs the event loop.
    model.finishLoading();
    QCOMPARE(model.rowCount(), LargeCount);
    // Neighbouring numbers are checked on purpose: a card lost or repeated where two parts meet
    // would shift the following ones out of row n - 1.
    for (const int n : {1, 288, 289, 290, 9504, 9505, LargeCount}) {
        const QModelIndex cell = model.index(n - 1);
        QCOMPARE(cell.data(GalleryModel::NumberRole).toLongLong(), n);
        QCOMPARE(cell.data(GalleryModel::DenominationRole).toString(), QStringLiteral("%1 Lire").arg(n));
        QCOMPARE(cell.data(GalleryModel::CountryRole).toString(), QString(n % 7, QLatin1Char('x')));
        QCOMPARE(cell.data(GalleryModel::ForSaleRole).toBool(), n % 3 == 0);
    }
    model.setFilter(QStringLiteral("11999 lire"));
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.numberAt(0), 11999);
}

void tst_GalleryModel::readingInTheBackground_data()
{
    QTest::addColumn<std::optional<std::vector<qint64>>>("only");
    QTest::addColumn<QString>("filter");
    QTest::newRow("every card") << std::optional<std::vector<qint64>>() << QString();
    // Matches the numbers ending in 7, which makes 1200 of the 12000 cards.
    QTest::newRow("filtered while read") << std::optional<std::vector<qint64>>() << QStringLiteral("7 lire");
    // Out of order, with cards early and late in the file and one, 20000, past its end, which is
    // left out.
    QTest::newRow("a list's cards, first block and beyond")
        << std::optional(std::vector<qint64>{11999, 3, 300, 9500, 288, 289, 20000}) << QString();
}

// The first block at once, the rest appended in file order: in the end the
// same cells as a whole reading, the filter applied to the cards read later.
void tst_GalleryModel::readingInTheBackground()
{
    QFETCH(std::optional<std::vector<qint64>>, only);
    QFETCH(QString, filter);
    GalleryFixture f;
    writeLargeArchive(f);
    // The reference: everything is read before the filter is set, while the model below gets its
    // filter halfway.
    GalleryModel whole(f.programFolder());
    whole.load(f.archivePath(), GalleryFixture::ArchiveName, only ? &*only : nullptr);
    whole.finishLoading();
    whole.setFilter(filter);

    GalleryModel model(f.programFolder());
    // Both spies must be in place before load(), or early signals would be missed.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy loaded(&model, &GalleryModel::loaded);
    model.load(f.archivePath(), GalleryFixture::ArchiveName, only ? &*only : nullptr);
    // The event loop has not run since load(), so only the first block is listed. The count below
    // is still unfiltered, and even so must stay under the filtered count of the full reading.
    QVERIFY(model.isLoading());
    QVERIFY(model.rowCount() < whole.rowCount());
    model.setFilter(filter);
    QVERIFY(loaded.wait(10000));
    QVERIFY(!model.isLoading());
    QVERIFY(inserted.count() >= 1);
    QCOMPARE(numbersShown(model), numbersShown(whole));
    // A sample of every 97th row keeps the test quick; the order was already compared in full
    // above.
    for (int row = 0; row < model.rowCount(); row += 97) {
        QCOMPARE(model.rowOf(model.numberAt(row)), row);
        QCOMPARE(model.index(row).data(Qt::DisplayRole), whole.index(row).data(Qt::DisplayRole));
    }
    QCOMPARE(loaded.count(), 1);
}

void tst_GalleryModel::reloadingDropsWhatIsStillBeingRead()
{
    GalleryFixture f;
    writeLargeArchive(f);
    GalleryModel model(f.programFolder());
    QSignalSpy loaded(&model, &GalleryModel::loaded);
    model.load(f.archivePath(), GalleryFixture::ArchiveName);
    // A card of the first block: this reading ends at once and tells nothing.
    const std::vector<qint64> one{50};
    // Replaces the first reading while its later parts are still on their way; none of them may be
    // appended to the new list.
    model.load(f.archivePath(), GalleryFixture::ArchiveName, &one);
    QTest::qWait(100);  // any part of the first reading would have been taken by now
    QCOMPARE(numbersShown(model), QList<qint64>{50});
    // Nothing was left to read in the background for the second load, and the abandoned first one
    // must not report its end.
    QCOMPARE(loaded.count(), 0);

    // A catalogue waits for the rest instead of printing part of the cards.
    model.load(f.archivePath(), GalleryFixture::ArchiveName);
    model.finishLoading();
    QCOMPARE(model.rowCount(), LargeCount);
    // finishLoading() emits the signal itself. The later wait shows that nothing queued appends
    // the cards or reports the end a second time.
    QCOMPARE(loaded.count(), 1);
    QTest::qWait(50);
    QCOMPARE(model.rowCount(), LargeCount);
    QCOMPARE(loaded.count(), 1);
}

void tst_GalleryModel::onlyTheCellsOnScreenAreAwaited()
{
    GalleryFixture f;
    GalleryModel model(f.programFolder());
    model.load(f.archivePath(), GalleryFixture::ArchiveName);
    // While paused, requests stay in the queue, so their number can be checked exactly.
    model.loader().setPaused(true);

    // First row, last row and the extra rows around them: 0 to 1 with none extra makes two cells.
    model.setVisibleRows(0, 1, 0);
    QCOMPARE(model.awaited(), 2);
    QCOMPARE(model.loader().pending(), 2);
    // Scrolled on: the cells left behind are taken back before they start.
    model.setVisibleRows(3, 3, 1);
    QCOMPARE(model.awaited(), 2);
    QCOMPARE(model.loader().pending(), 2);

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.loader().setPaused(false);
    // Two arrivals, although card 4 has no photo: a missing photo is an answer too and must clear
    // the wait.
    QTRY_COMPARE(changed.count(), 2);
    QList<int> rows;
    for (const QList<QVariant> &signal : changed) {
        const QModelIndex from = signal[0].toModelIndex();
        QCOMPARE(signal[1].toModelIndex(), from);  // each arrival updates its own cell alone
        rows << from.row();
    }
    // The order in which thumbnails arrive isn't fixed.
    std::sort(rows.begin(), rows.end());
    QCOMPARE(rows, (QList<int>{2, 3}));
    QCOMPARE(model.awaited(), 0);
}

void tst_GalleryModel::missingArchiveLeavesNoCards()
{
    GalleryFixture f;
    GalleryModel model(f.programFolder());
    // Fills the model first, so that the failed load below has cards to clear.
    model.load(f.archivePath(), GalleryFixture::ArchiveName);
    QVERIFY(QFile::remove(f.archivePath()));
    // A load that can't open the archive throws and leaves the model empty, not with the old
    // cards. It also must not create the file, as opening through OpenOrCreate() would.
    QVERIFY_THROWS_EXCEPTION(ArchiveAccessError, model.load(f.archivePath(), GalleryFixture::ArchiveName));
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!QFile::exists(f.archivePath()));
}

QTEST_MAIN(tst_GalleryModel)
#include "tst_gallerymodel.moc"
