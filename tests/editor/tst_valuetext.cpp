/*
 * Checks how a typed amount becomes the text shown in a field, and how a double is rounded to a
 * number of decimals. Each function ending in _data fills a table, and Qt Test runs the function
 * of the same name once per row. The amount texts use a comma as decimal separator, and the
 * expected texts have two decimals and no thousands separators. Rounding is also tested directly
 * on doubles, because the double nearest to a typed decimal decides which way an apparent half
 * goes.
 */
#include "storage/ValueText.h"

#include <QTest>

class tst_ValueText : public QObject {
    Q_OBJECT
private slots:
    void normalised_data();
    void normalised();
    void roundTo_data();
    void roundTo();
};

void tst_ValueText::normalised_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    QTest::newRow("empty") << ""
                           << "0,00";
    QTest::newRow("blanks only") << "   "
                                 << "0,00";
    QTest::newRow("whole") << "12"
                           << "12,00";
    QTest::newRow("one decimal") << "12,5"
                                 << "12,50";
    QTest::newRow("two decimals") << "12,50"
                                  << "12,50";
    QTest::newRow("leading zeros") << "0012,5"
                                   << "12,50";
    QTest::newRow("no whole part") << ",5"
                                   << "0,50";
    QTest::newRow("trailing comma") << "5,"
                                    << "5,00";
    QTest::newRow("lone comma") << ","
                                << "0,00";
    QTest::newRow("rounds up") << "12,346"
                               << "12,35";
    QTest::newRow("exact half rounds up") << "0,125"
                                          << "0,13";
    // No double is exactly 0.015: the nearest one is a little below, about 0.0149999999999999994,
    // so it goes down, while 0.125 in the row above is exact and goes up.
    QTest::newRow("double just below half") << "0,015"
                                            << "0,01";
    QTest::newRow("rounds to zero") << "0,004"
                                    << "0,00";
    // Text that does not read as one number gives 0,00 as a whole; the part before the second
    // comma is not kept.
    QTest::newRow("two commas") << "1,2,3"
                                << "0,00";
    QTest::newRow("twelve nines") << "999999999999"
                                  << "999999999999,00";
    QTest::newRow("ten digits and one decimal") << "1234567890,5"
                                                << "1234567890,50";
    // Texts that only arrive by pasting or from a stored card.
    QTest::newRow("full stop is no decimal point") << "12.5"
                                                   << "0,00";
    QTest::newRow("letters") << "dodici"
                             << "0,00";
    QTest::newRow("surrounding blanks") << "  7,1 "
                                        << "7,10";
    QTest::newRow("negative") << "-5,5"
                              << "-5,50";
    // The rounded amount is zero, and it has to be shown without the minus sign.
    QTest::newRow("negative rounding to zero") << "-0,004"
                                               << "0,00";
    QTest::newRow("plus sign") << "+3"
                               << "3,00";
    QTest::newRow("sign and comma") << "-,"
                                    << "0,00";
    QTest::newRow("sign alone") << "-"
                                << "0,00";
    QTest::newRow("exponent") << "1,5E2"
                              << "150,00";
    QTest::newRow("negative exponent") << "125e-3"
                                       << "0,13";
    QTest::newRow("exponent without digits") << "1e"
                                             << "0,00";
    // 1e999 is beyond the largest double, about 1.8e308; the field has to show zero rather than an
    // infinity.
    QTest::newRow("overflowing exponent") << "1e999"
                                          << "0,00";
    QTest::newRow("exponent with leading zeros") << "9e000000000001"
                                                 << "90,00";
    QTest::newRow("tab inside") << "1\t2"
                                << "0,00";
    QTest::newRow("many digits, shown then read again")
        << "900000001e050"
        << "90000000100000000000000000000000000000000000000000000000000,00";
    // The shortest decimal form of the rounded double, not its exact digits.
    QTest::newRow("shortest form of 1e23") << "1e23"
                                           << "100000000000000000000000,00";
    QTest::newRow("shortest form of 0,1e26") << "0,1e26"
                                             << "10000000000000000000000000,00";
    QTest::newRow("double of 2,675 lies below the half") << "2,675"
                                                         << "2,67";
    QTest::newRow("cents of a large value") << "123456789,1"
                                            << "123456789,10";
    QTest::newRow("too small to show") << "1e-400"
                                       << "0,00";
    QTest::newRow("too small, written with a long whole part") << "10000000000e-420"
                                                               << "0,00";
    // Near 1e20 neighbouring doubles are 16384 apart, so the final 1 is lost as soon as the text
    // becomes a double.
    QTest::newRow("twenty-one digits, rounded once") << "100000000000000000001"
                                                     << "100000000000000000000,00";
}

void tst_ValueText::normalised()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QCOMPARE(ValueText::normalised(typed, QLatin1Char(',')), shown);
    // What the field shows is read back as the same amount when the user leaves it again.
    QCOMPARE(ValueText::normalised(shown, QLatin1Char(',')), shown);
}

void tst_ValueText::roundTo_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("digits");
    QTest::addColumn<double>("rounded");

    QTest::newRow("half of a cent up") << 0.125 << 2 << 0.13;
    QTest::newRow("decimal 0.015 lies below the half") << 0.015 << 2 << 0.01;
    QTest::newRow("decimal 1.005 lies below the half") << 1.005 << 2 << 1.0;
    QTest::newRow("whole number") << 2.5 << 0 << 3.0;
    QTest::newRow("one decimal") << 2.45 << 1 << 2.5;
    // A negative count does not round to tens: 2.5 becomes 3.0, as with no decimals, where tens
    // would give 0.
    QTest::newRow("negative digits use factor one") << 2.5 << -1 << 3.0;
    // A half goes towards the larger number, not away from zero: -1.25 is -12.5 tenths and becomes
    // -1.2, not -1.3.
    QTest::newRow("negative half rounds up") << -1.25 << 1 << -1.2;
    QTest::newRow("negative value keeps its cents") << -5.5 << 2 << -5.5;
    QTest::newRow("negative just below a cent") << -0.006 << 2 << -0.01;
    QTest::newRow("large value") << 999999999999.0 << 2 << 999999999999.0;
}

void tst_ValueText::roundTo()
{
    QFETCH(double, value);
    QFETCH(int, digits);
    QFETCH(double, rounded);
    // QCOMPARE on doubles allows a tiny relative difference, so results such as 0.13 need not
    // match bit for bit.
    QCOMPARE(ValueText::RoundTo(value, digits), rounded);
}

// No application object is created, so the tested functions have to work without one.
QTEST_APPLESS_MAIN(tst_ValueText)
#include "tst_valuetext.moc"
