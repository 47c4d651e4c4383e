#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <QStringList>

// One object of a report layout. Lengths are millimetres from the top-left
// corner of the object's band (or of the printable area for a page band).
struct ReportItem {
    enum class Kind {
        Text,     // one text line per entry of `lines`, each cut at the box's right edge
        Fill,     // a filled rectangle
        Frame,    // a rectangle outline
        Picture,  // a picture scaled to fit the box, proportions kept, centred
    };
    Kind kind = Kind::Text;
    QString name;  // how filling code finds it; empty for pure decoration
    QRectF box;
    QString fontFamily;
    double pointSize = 0;
    bool bold = false;
    QColor colour = Qt::black;  // text or outline
    QColor fill;                // the box's background; invalid: none
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QStringList lines;  // the design text until filled; printed literally
    QImage picture;
    // Without a picture, the file it is read from when its page is drawn: a
    // report of many photos then holds none of them until it is drawn. A
    // missing or unreadable file draws nothing.
    QString pictureFile;

    // A filled rectangle (Fill) or an outline (Frame) of `colour`.
    static ReportItem shape(Kind kind, const QRectF &box, const QColor &colour);
};

// A horizontal strip of a layout, printed as a whole unless it may split.
struct ReportBand {
    enum class Kind {
        Page,          // the whole printable area of a page of its own
        ReportTitle,   // once, at the top of the first page
        MasterData,    // once, after the title
        MasterFooter,  // once, after the master band, never split
    };
    Kind kind = Kind::Page;
    QString name;
    double height = 0;
    // A band that may split is cut between the lines of its multi-line text.
    bool canSplit = false;
    QList<ReportItem> items;
};

// A report layout and its content: the data the report painter draws. The
// page is A4 with 10 mm margins in the layout's orientation. Objects are
// found by name; an unknown name is a fault of the calling code.
class Report {
public:
    Report(QString name, QString author, QPageLayout::Orientation orientation, QList<ReportBand> bands);

    const QString &name() const { return m_name; }
    const QString &author() const { return m_author; }
    QPageLayout pageLayout() const;
    void setOrientation(QPageLayout::Orientation orientation) { m_orientation = orientation; }
    const QList<ReportBand> &bands() const { return m_bands; }

    // Filling by name.
    void setText(const QString &item, const QString &text);
    void clearLines(const QString &item);
    void addLine(const QString &item, const QString &line);
    void setItemHeight(const QString &item, double millimetres);
    void setBandHeight(const QString &band, double millimetres);
    void setPicture(const QString &item, const QImage &picture);

    const ReportItem &item(const QString &name) const;
    const ReportBand &band(const QString &name) const;

private:
    ReportItem &itemRef(const QString &name);
    ReportBand &bandRef(const QString &name);

    QString m_name;
    QString m_author;
    QPageLayout::Orientation m_orientation;
    QList<ReportBand> m_bands;
};
