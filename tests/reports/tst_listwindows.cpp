#include <QTest>
class TestListWindows : public QObject {
    Q_OBJECT
};
QTEST_MAIN(TestListWindows)
#include "tst_listwindows.moc"
