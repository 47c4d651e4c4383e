// Prints the program's help texts as the PDF user guide "Guida.pdf".
// Usage: nmt_guide <output.pdf>   (run with QT_QPA_PLATFORM=offscreen)

#include "shell/HelpTopics.h"
#include "ui/Palette.h"

#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPdfWriter>
#include <QTextDocument>

#include <cstdio>

namespace {
// Escaping makes characters such as the ampersand print as written instead of being read as
// markup. An empty list gives an empty string.
QString paragraphsHtml(const QStringList &paragraphs)
{
    QString html;
    for (const QString &paragraph : paragraphs)
        html += QStringLiteral("<p>%1</p>").arg(paragraph.toHtmlEscaped());
    return html;
}

// The chapter's own paragraphs come before its topics, whose headings are one level lower.
QString chapterHtml(const GuideChapter &chapter)
{
    QString html =
        QStringLiteral("<h2>%1</h2>").arg(chapter.title.toHtmlEscaped()) + paragraphsHtml(chapter.paragraphs);
    for (const HelpTopic &topic : chapter.topics)
        html += QStringLiteral("<h3>%1</h3>").arg(topic.title.toHtmlEscaped()) + paragraphsHtml(topic.paragraphs);
    return html;
}

QString guideHtml()
{
    // Colour names after an at sign are replaced in this fixed opening alone. The chapters are
    // added afterwards, so an at sign in a help text stays as it is.
    QString html = Palette::styleSheet(
        "<html><head><style>"
        "h1 { color: @SteelBlue; font-size: 26pt; margin-bottom: 0; }"
        "h2 { color: @Crimson; font-size: 16pt; margin-top: 28px; margin-bottom: 10px; }"
        "h3 { color: @SteelBlue; font-size: 13pt; margin-top: 18px; margin-bottom: 8px; }"
        "p { color: @DarkSlate; font-size: 11pt; line-height: 140%; margin-bottom: 10px; }"
        ".subtitle { color: @SteelBlue; font-size: 13pt; }"
        "</style></head><body>"
        "<table width='100%'><tr><td width='110'><img src=':/pictures/app-icon.png' width='96' height='96'></td>"
        "<td valign='middle'><h1>Nummoteca</h1>"
        "<p class='subtitle'>Guida all'utilizzo del software</p></td></tr></table><hr>");
    for (const GuideChapter &chapter : HelpTopics::guideChapters())
        html += chapterHtml(chapter);
    return html + QStringLiteral("</body></html>");
}
}  // namespace

int main(int argc, char *argv[])
{
    // The application object has to exist before fonts are used for the layout.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: nmt_guide <output.pdf>\n");
        return 2;
    }
    QPdfWriter writer(QString::fromLocal8Bit(argv[1]));
    writer.setTitle(QStringLiteral("Nummoteca - Guida all'utilizzo del software"));
    writer.setCreator(QStringLiteral("Nummoteca"));
    // The page layout must be set before printing, as the text is broken into pages to fit it.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                                     QPageLayout::Millimeter));
    QTextDocument document;
    document.setDefaultFont(QFont(QStringLiteral("Verdana"), 11));
    // The style sheet sets sizes and colours but no font family, so the text takes its family from
    // the default font.
    document.setHtml(guideHtml());
    document.print(&writer);
    return 0;
}
