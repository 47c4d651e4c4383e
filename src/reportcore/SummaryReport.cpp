/*
 * Builds the report in two steps: layout() makes the title, body and footer bands with placeholder
 * texts, and fill() reaches their items by name to put in the real title, lines and closing line.
 * The body's height follows from the number of lines, so it is set only in fill(). filled() runs
 * both steps in that order.
 */
#include "reportcore/SummaryReport.h"

#include "reportcore/ReportLook.h"
#include "reportcore/SummaryLines.h"
#include "storage/ProcessFormats.h"

#include <QLocale>

namespace {

const QColor SlateGrey(0x70, 0x80, 0x90);

// `name` is the key by which fill() reaches the item later, so it must stay the same in both
// places.
ReportItem bar(const char *name, const QRectF &box, double points, const char *designText)
{
    ReportItem item;
    item.name = QLatin1String(name);
    item.box = box;
    item.fontFamily = QStringLiteral("Verdana");
    item.pointSize = points;
    item.bold = true;
    item.colour = Qt::white;
    item.fill = SlateGrey;
    item.alignment = Qt::AlignCenter;
    item.lines = QStringList{QString::fromUtf8(designText)};
    return item;
}

}  // namespace

Report SummaryReport::layout()
{
    ReportBand title{ReportBand::Kind::ReportTitle,
                     QStringLiteral("ReportTitle"),
                     8,
                     false,
                     {bar("txtTitolo", QRectF(2, 1, 273, 5), 9, "Riepilogo")}};

    ReportItem body;
    body.name = QStringLiteral("txtRiepilogo");
    // The height is zero until fill() knows how many lines there are; the band below starts at
    // zero for the same reason.
    body.box = QRectF(3, 0, 273, 0);
    body.fontFamily = QStringLiteral("Courier New");
    body.pointSize = 8;
    ReportBand master{ReportBand::Kind::MasterData, QStringLiteral("MasterData"), 0, true, {body}};

    // [DATE] is only design text: fill() replaces the whole string with closingLine().
    ReportBand footer{ReportBand::Kind::MasterFooter,
                      QStringLiteral("Footer"),
                      8,
                      false,
                      {bar("txtPagina", QRectF(3, 2, 272, 5), 8, "Stampa eseguita in data [DATE]")}};

    return Report(QStringLiteral("Riepilogo dati"), ReportLook::Author, QPageLayout::Landscape,
                  {title, master, footer});
}

void SummaryReport::fill(Report &report, const QString &title, const SummaryLines &lines, const QDateTime &printedAt)
{
    report.setText(QStringLiteral("txtTitolo"), title);
    report.setText(QStringLiteral("txtPagina"), closingLine(printedAt));
    const QString body = QStringLiteral("txtRiepilogo");
    report.clearLines(body);
    for (int i = 0; i < lines.size(); ++i)
        report.addLine(body, lines.text(i));
    // The item and its band are sized together: 100 lines give an item of 339 mm in a band of
    // 341.65 mm, and an empty list gives 0 and 2.65.
    report.setItemHeight(body, lines.size() * LinePitch);
    report.setBandHeight(QStringLiteral("MasterData"), lines.size() * LinePitch + BodyExtra);
}

Report SummaryReport::filled(const QString &title, const SummaryLines &lines, const QDateTime &printedAt)
{
    Report report = layout();
    fill(report, title, lines, printedAt);
    return report;
}

QString SummaryReport::closingLine(const QDateTime &printedAt)
{
    // The regional long time, without the time-zone name Qt's long format adds.
    QString timeFormat = QLocale().timeFormat(QLocale::LongFormat);
    // In a Qt time format `t` stands for the time zone; taking it out of "HH:mm:ss t" leaves a
    // blank at the end, which trimmed() removes below.
    timeFormat.remove(QLatin1Char('t'));
    return QStringLiteral("Stampa eseguita in data ") + ProcessFormats::shortDate(printedAt.date())
           + QStringLiteral(" alle ore ") + printedAt.time().toString(timeFormat.trimmed());
}
