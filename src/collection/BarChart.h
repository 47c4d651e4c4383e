#pragma once

#include "reportcore/TextTally.h"

#include <QList>
#include <QString>

class QChartView;
class QWidget;

// The statistics' bar charts: one bar per group, in the window's colours.
// Their category labels stay whole as the window shrinks: a smaller type
// where the rows or columns get narrow, then decades written short, and every
// bar's full label and count in its tooltip and in the view's description.
namespace BarChart {

enum class Bars { Horizontal, Vertical };

// A titled view, ready for fill(); it fits its labels whenever it is laid out.
QChartView *makeView(const QString &title, QWidget *parent);

// Shows `groups`, in their order from the top or from the left.
void fill(QChartView *view, QList<TextTally::Group> groups, Bars bars);

// How a category reads on the axis of a chart too small for it as written:
// "1870-1879" as "1870-79", "Sconosciuto" as "n.d.", any other as it is.
QString shortLabel(const QString &label);

}  // namespace BarChart
