#include "CardSummary.h"

#include "Cp1252.h"

#include <algorithm>

namespace {

void appendFitted(QByteArray &out, QByteArrayView text, int width)
{
    const qsizetype kept = std::min<qsizetype>(text.size(), width);
    out.append(text.first(kept));
    out.append(width - kept, ' ');
}

}  // namespace

void CardSummary::appendLine(const char *record, QByteArray &out)
{
    appendFitted(out, TScheda::fieldBytes(record, TScheda::Denominazione), 28);
    out.append("  Tipo: ");
    appendFitted(out, TScheda::fieldBytes(record, TScheda::Tipologia), 24);
    out.append("  Anno: ");
    appendFitted(out, TScheda::fieldBytes(record, TScheda::Anno), 4);
    out.append("  Paese: ");
    appendFitted(out, TScheda::fieldBytes(record, TScheda::Paese), 24);
    out.append("  Serie: ");
    appendFitted(out, TScheda::fieldBytes(record, TScheda::Serie), 20);
    out.append("  Valore: \x80 ");  // 0x80 is the euro sign in Windows-1252
    out.append(TScheda::fieldBytes(record, TScheda::Valore));
}

QByteArray CardSummary::lineBytes(const TScheda &card)
{
    QByteArray line;
    appendLine(card.bytes().constData(), line);
    return line;
}

QString CardSummary::line(const TScheda &card)
{
    return Cp1252::decode(lineBytes(card));
}
