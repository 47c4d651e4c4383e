// The list's fast line painting must look exactly like Qt's own item painting.

#include "reports/SummaryLineDelegate.h"

#include <QApplication>
#include <QImage>
#include <QListView>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QTest>

#include <memory>

namespace {

// Rows of one fixed width, as the list windows give them.
class FixedRows : public QStringListModel {
public:
    // Parent goes to the base class so that the list owning the model can delete it. An alignment
    // with no flags set means that the model gives no alignment of its own.
    FixedRows(const QStringList &lines, Qt::Alignment alignment, QObject *parent)
        : QStringListModel(lines, parent), m_alignment(alignment)
    {}
    QVariant data(const QModelIndex &index, int role) const override
    {
        // The size is the same for each row and does not depend on its text, which is what uniform
        // item sizes rely on.
        if (role == Qt::SizeHintRole)
            return QSize(600, 16);
        // With no flags set the role falls through to QStringListModel, which has no value for it,
        // so the delegate under test uses its own default placement.
        if (role == Qt::TextAlignmentRole && m_alignment)
            return int(m_alignment);
        return QStringListModel::data(index, role);
    }

private:
    Qt::Alignment m_alignment;
};

// A list as the list windows set it up: a monospace font, uniform rows.
std::unique_ptr<QListView> listView(const QStringList &lines, Qt::Alignment alignment, QAbstractItemDelegate *delegate)
{
    auto view = std::make_unique<QListView>();
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(12);
    view->setFont(font);
    view->setUniformItemSizes(true);
    // QListView takes ownership neither of its model nor of its delegate. Both get the view as
    // parent, so destroying the returned pointer frees them; a delegate passed in must therefore
    // be on the heap with no other owner.
    view->setModel(new FixedRows(lines, alignment, view.get()));
    delegate->setParent(view.get());
    view->setItemDelegate(delegate);
    view->resize(700, 120);
    return view;
}

// Grabs the viewport alone, so frame and window borders stay out of the comparison. A negative row
// leaves the list without selection and focus.
QImage painted(QListView &view, int current)
{
    view.show();
    if (current >= 0) {
        view.setFocus();
        view.setCurrentIndex(view.model()->index(current, 0));
    }
    // Lets the pending show, focus and layout events take effect before the picture is taken.
    QApplication::processEvents();
    const QImage image = view.viewport()->grab().toImage();
    view.hide();
    return image;
}

}  // namespace

class tst_SummaryLineDelegate : public QObject {
    Q_OBJECT
private slots:
    void paintsAsQtDoes_data();
    void paintsAsQtDoes();
};

void tst_SummaryLineDelegate::paintsAsQtDoes_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("current");
    QTest::addColumn<Qt::Alignment>("alignment");
    const QString line = QStringLiteral("1000 LIRE           ITALIA      1990  FDS   Firma Ciampi/Speziali   ");
    const Qt::Alignment fromTheLeft;
    // Covers leading blanks, accented letters, typographic quotes and an empty row in one list.
    QTest::newRow("plain lines") << QStringList{line, QStringLiteral("  spaces, àèìòù €‰ “quoted” Ž"), QString()} << -1
                                 << fromTheLeft;
    QTest::newRow("selected, with focus") << QStringList{line, line, line} << 1 << fromTheLeft;
    QTest::newRow("a character the font lacks")
        << QStringList{QStringLiteral("LIRE \u6F22 \u2603 ")} << -1 << fromTheLeft;
    QTest::newRow("a control character") << QStringList{QStringLiteral("LIRE\tITALIA")} << 0 << fromTheLeft;
    QTest::newRow("placed from the right")
        << QStringList{line} << 0 << Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter);
    QTest::newRow("too wide: elided") << QStringList{QString(100, QLatin1Char('W')), QString(81, QLatin1Char('W'))} << 0
                                      << fromTheLeft;
}

void tst_SummaryLineDelegate::paintsAsQtDoes()
{
    QFETCH(QStringList, lines);
    QFETCH(int, current);
    QFETCH(Qt::Alignment, alignment);
    // The two lists differ in nothing but the delegate, so a differing pixel comes from the
    // painting itself.
    auto ours = listView(lines, alignment, new SummaryLineDelegate);
    auto qts = listView(lines, alignment, new QStyledItemDelegate);
    const QImage expected = painted(*qts, current);
    const QImage actual = painted(*ours, current);
    // Ends the test on unequal sizes, so the loops below never read outside the expected image.
    QCOMPARE(actual.size(), expected.size());
    // Each comparison adds 0 or 1, so a failure reports how many pixels differ.
    int differing = 0;
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            differing += actual.pixel(x, y) != expected.pixel(x, y);
    QCOMPARE(differing, 0);
}

QTEST_MAIN(tst_SummaryLineDelegate)
#include "tst_summarylinedelegate.moc"
