#include "collection/BarChart.h"

#include "ui/Palette.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QHorizontalBarSeries>
#include <QLocale>
#include <QRegularExpression>
#include <QToolTip>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace BarChart {
namespace {

constexpr qreal LargestPoints = 9;
constexpr qreal SmallestPoints = 7;

// A step between the value axis' ticks that is a whole number of cards and
// a round figure (1, 2, 5, 10, 20, ...), about five ticks to the largest bar.
qreal tickStep(qint64 largest)
{
    const double rough = std::max(1.0, double(largest) / 5);
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    for (double factor : {1.0, 2.0, 5.0}) {
        if (factor * magnitude >= rough)
            return factor * magnitude;
    }
    return 10 * magnitude;
}

QString cardsText(qint64 count)
{
    return count == 1 ? QStringLiteral("1 scheda") : QStringLiteral("%1 schede").arg(QLocale().toString(count));
}

QBarCategoryAxis *categoryAxis(const QChart *chart)
{
    for (QAbstractAxis *axis : chart->axes()) {
        if (auto *names = qobject_cast<QBarCategoryAxis *>(axis))
            return names;
    }
    return nullptr;
}

// Whether the chart shows every category label whole. The layout elides a
// label that does not fit ("...") or hides it; nothing tells which, so the
// labels on screen are read back.
bool labelsWhole(const QChart *chart, QStringList wanted)
{
    // A view's scene holds its chart alone.
    for (const QGraphicsItem *item : chart->scene()->items()) {
        const auto *text = qgraphicsitem_cast<const QGraphicsTextItem *>(item);
        if (text && text->isVisible())
            wanted.removeOne(text->toPlainText());
    }
    return wanted.isEmpty();
}

// The categories as written, and in their short forms for a small chart.
const char *const FullLabels = "fullLabels";
const char *const ShortLabels = "shortLabels";

// Each label unlike the ones before it: the axis keeps one category per text,
// so a group that reads like another (a country typed "Altri") gets an
// invisible difference.
QStringList distinct(const QStringList &labels)
{
    QStringList categories;
    for (QString label : labels) {
        while (categories.contains(label))
            label += QChar(0x200B);
        categories.append(label);
    }
    return categories;
}

// Tries the labels as written, then short, each in the largest type first,
// level before turned, until every label stands whole; the smallest type
// when none does.
void fitLabels(QChart *chart)
{
    QBarCategoryAxis *names = categoryAxis(chart);
    if (!names || names->count() == 0 || !chart->scene() || !chart->layout())
        return;
    const bool bottom = names->alignment() == Qt::AlignBottom;
    QFont font(QStringLiteral("Tahoma"));
    for (const char *form : {FullLabels, ShortLabels}) {
        const QStringList categories = chart->property(form).toStringList();
        for (qreal points = LargestPoints; points >= SmallestPoints; points -= 0.5) {
            font.setPointSizeF(points);
            for (int angle : {0, -90}) {
                if (angle != 0 && !bottom)
                    break;
                // Set only what changes: each change lays the chart out again.
                if (names->categories() != categories)
                    names->setCategories(categories);
                if (names->labelsFont() != font)
                    names->setLabelsFont(font);
                if (names->labelsAngle() != angle)
                    names->setLabelsAngle(angle);
                chart->layout()->activate();
                if (labelsWhole(chart, categories))
                    return;
            }
        }
    }
}

void clear(QChart *chart)
{
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
}

}  // namespace

QString shortLabel(const QString &label)
{
    static const QRegularExpression decade(QStringLiteral("^(\\d\\d)(\\d\\d)-\\1(\\d\\d)$"));
    const QRegularExpressionMatch m = decade.match(label);
    if (m.hasMatch())
        return m.captured(1) + m.captured(2) + QLatin1Char('-') + m.captured(3);
    return label == QLatin1String("Sconosciuto") ? QStringLiteral("n.d.") : label;
}

QChartView *makeView(const QString &title, QWidget *parent)
{
    auto *chart = new QChart;
    chart->setTitle(title);
    chart->setTitleFont(QFont(QStringLiteral("Verdana"), 11, QFont::Bold));
    chart->setTitleBrush(QColor(Palette::DeepBlue));
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 4, 4));
    // Queued: a change of type lays the chart out again, which must not happen within its layout.
    QObject::connect(
        chart, &QChart::geometryChanged, chart, [chart] { fitLabels(chart); }, Qt::QueuedConnection);
    auto *view = new QChartView(chart, parent);
    view->setRenderHint(QPainter::Antialiasing);
    view->setFrameShape(QFrame::NoFrame);
    view->setBackgroundBrush(Qt::white);
    view->setMinimumSize(360, 180);
    return view;
}

void fill(QChartView *view, QList<TextTally::Group> groups, Bars bars)
{
    QChart *chart = view->chart();
    clear(chart);
    const bool horizontal = bars == Bars::Horizontal;

    QStringList described;
    for (const TextTally::Group &g : groups)
        described.append(QStringLiteral("%1: %2").arg(g.label, cardsText(g.count)));
    // What the bars show, for a screen reader; the viewport is what takes the focus.
    view->setAccessibleDescription(described.join(QStringLiteral("; ")));
    view->viewport()->setAccessibleDescription(view->accessibleDescription());

    // A horizontal chart lists its categories from the bottom up.
    if (horizontal) {
        std::reverse(groups.begin(), groups.end());
        std::reverse(described.begin(), described.end());
    }
    auto *set = new QBarSet(chart->title());
    set->setColor(QColor(Palette::SteelBlue));
    set->setBorderColor(QColor(Palette::DeepBlue));
    set->setLabelColor(QColor(Palette::DeepBlue));
    QStringList labels;
    QStringList shortened;
    qint64 largest = 0;
    for (const TextTally::Group &g : groups) {
        labels.append(g.label);
        shortened.append(shortLabel(g.label));
        set->append(qreal(g.count));
        largest = std::max(largest, g.count);
    }
    chart->setProperty(FullLabels, distinct(labels));
    chart->setProperty(ShortLabels, distinct(shortened));
    QObject::connect(set, &QBarSet::hovered, view, [view, described](bool over, int index) {
        if (over && index >= 0 && index < described.size())
            QToolTip::showText(QCursor::pos(), described[index], view);
        else
            QToolTip::hideText();
    });

    QAbstractBarSeries *series = horizontal ? static_cast<QAbstractBarSeries *>(new QHorizontalBarSeries)
                                            : static_cast<QAbstractBarSeries *>(new QBarSeries);
    series->append(set);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setLabelsFormat(QStringLiteral("@value"));
    chart->addSeries(series);

    auto *names = new QBarCategoryAxis;
    names->append(chart->property(FullLabels).toStringList());
    auto *counts = new QValueAxis;
    const qreal step = tickStep(largest);
    counts->setLabelFormat(QStringLiteral("%d"));
    counts->setTickType(QValueAxis::TicksDynamic);
    counts->setTickAnchor(0);
    counts->setTickInterval(step);
    // Room past the largest bar for its label.
    counts->setRange(0, std::ceil((largest * 1.12 + 0.5) / step) * step);
    chart->addAxis(names, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    chart->addAxis(counts, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    series->attachAxis(names);
    series->attachAxis(counts);
    fitLabels(chart);
}

}  // namespace BarChart
