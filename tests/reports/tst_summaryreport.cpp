#include "Cp1252.h"
#include "ProcessFormats.h"
#include "SummaryLines.h"
#include "SummaryReport.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using Page = SummaryReport::Page;

class TestSummaryReport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { ProcessFormats::apply(); }
    void layout_data();
    void layout();
    void closingLine();
    void longListPrintsOnTwoPages();
};

void TestSummaryReport::layout_data()
{
    QTest::addColumn<int>("lines");
    // Per page: first line, line count, closing line top (negative: none there).
    QTest::addColumn<QList<QList<double>>>("pages");
    QTest::newRow("empty list: title, empty body, closing line")
        << 0 << QList<QList<double>>{{0, 0, 8 + 2.65}};
    QTest::newRow("closing line still fits") << 49 << QList<QList<double>>{{0, 49, 8 + 49 * 3.39 + 2.65}};
    QTest::newRow("closing line alone on the next page")
        << 53 << QList<QList<double>>{{0, 53, -1}, {53, 0, 0}};
    QTest::newRow("100 lines run over two pages")
        << 100 << QList<QList<double>>{{0, 53, -1}, {53, 47, 47 * 3.39 + 2.65}};
    QTest::newRow("three pages") << 53 + 56 + 10
                                 << QList<QList<double>>{{0, 53, -1}, {53, 56, -1}, {109, 10, 10 * 3.39 + 2.65}};
}

void TestSummaryReport::layout()
{
    QFETCH(int, lines);
    QFETCH(QList<QList<double>>, pages);
    const QList<Page> got = SummaryReport::layout(lines);
    QCOMPARE(got.size(), pages.size());
    for (int p = 0; p < got.size(); ++p) {
        QCOMPARE(got[p].title, p == 0);
        QCOMPARE(got[p].bodyTop, p == 0 ? 8.0 : 0.0);
        QCOMPARE(got[p].firstLine, int(pages[p][0]));
        QCOMPARE(got[p].lineCount, int(pages[p][1]));
        QVERIFY2(qAbs(got[p].footerTop - pages[p][2]) < 1e-6, qPrintable(QString::number(got[p].footerTop)));
        // Nothing runs past the bottom margin.
        QVERIFY(got[p].bodyTop + got[p].lineCount * 3.39 <= 190.0 + 1e-6);
        if (got[p].footerTop >= 0)
            QVERIFY(got[p].footerTop + 8.0 <= 190.0 + 1e-6);
    }
}

void TestSummaryReport::closingLine()
{
    const QString line = SummaryReport::closingLine(QDateTime(QDate(2025, 2, 3), QTime(14, 5, 9)));
    QCOMPARE(line, QStringLiteral("Stampa eseguita in data 03/02/2025 alle ore 14:05:09"));
}

void TestSummaryReport::longListPrintsOnTwoPages()
{
    SummaryLines lines;
    for (int i = 0; i < 100; ++i)
        lines.append(Cp1252::encode(QStringLiteral("Riga %1 \u20ac").arg(i)));
    QTemporaryDir dir;
    const QString path = dir.filePath("riepilogo.pdf");
    {
        QPdfWriter pdf(path);
        SummaryReport::setUpPage(pdf);
        QCOMPARE(pdf.pageLayout().orientation(), QPageLayout::Landscape);
        QPainter painter(&pdf);
        SummaryReport::paint(painter, pdf, QStringLiteral("Riepilogo banconote in vendita"), lines, QDateTime::currentDateTime());
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    qsizetype pages = 0;
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]")).globalMatch(QString::fromLatin1(bytes));
    while (it.hasNext()) {
        it.next();
        ++pages;
    }
    QCOMPARE(pages, 2);
}

QTEST_MAIN(TestSummaryReport)
#include "tst_summaryreport.moc"
