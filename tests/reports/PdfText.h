#pragma once

#include <QList>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTextDocumentFragment>

// The words of a PDF file as poppler's pdftotext places them, in millimetres
// from the top-left corner of the printable area (inside 10 mm margins).
namespace PdfText {

struct Word {
    int page;  // 0-based
    QRectF box;
    QString text;
};

struct Document {
    bool ok = false;
    int pages = 0;
    QList<Word> words;

    // The words whose centre lies in `area` on `page`, joined by spaces in reading order.
    QString textIn(const QRectF &area, int page = 0) const
    {
        QStringList found;
        for (const Word &w : words) {
            if (w.page == page && area.contains(w.box.center()))
                found << w.text;
        }
        return found.join(QLatin1Char(' '));
    }
    QList<Word> wordsIn(const QRectF &area, int page = 0) const
    {
        QList<Word> found;
        for (const Word &w : words) {
            if (w.page == page && area.contains(w.box.center()))
                found << w;
        }
        return found;
    }
};

inline constexpr double Margin = 10.0;

inline Document read(const QString &pdfPath)
{
    Document doc;
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdfPath, QStringLiteral("-")});
    if (!tool.waitForFinished(120000) || tool.exitCode() != 0)
        return doc;
    const QString html = QString::fromUtf8(tool.readAllStandardOutput());
    static const QRegularExpression element(QStringLiteral(
        "<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    const double mm = 25.4 / 72.0;
    for (auto it = element.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++doc.pages;
            continue;
        }
        const QRectF box(QPointF(m.captured(1).toDouble() * mm - Margin, m.captured(2).toDouble() * mm - Margin),
                         QPointF(m.captured(3).toDouble() * mm - Margin, m.captured(4).toDouble() * mm - Margin));
        doc.words << Word{doc.pages - 1, box, QTextDocumentFragment::fromHtml(m.captured(5)).toPlainText()};
    }
    doc.ok = true;
    return doc;
}

// The PDF's information dictionary field, as pdfinfo prints it ("Creator", "Title").
inline QString info(const QString &pdfPath, const QString &field)
{
    QProcess tool;
    tool.start(QStringLiteral("pdfinfo"), {pdfPath});
    if (!tool.waitForFinished(60000))
        return {};
    for (const QString &line : QString::fromUtf8(tool.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.startsWith(field + QLatin1Char(':')))
            return line.mid(field.size() + 1).trimmed();
    }
    return {};
}

}  // namespace PdfText
