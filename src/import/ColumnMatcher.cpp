/*
 * Turns a file's column headers into card fields by reducing each header to a bare key and looking
 * that key up in one hash. The constructor fills the hash with usual words and the program's own
 * names, and addName() can extend it later. fieldFor() answers for a single header, and match()
 * runs it over a whole header row, giving a field to one column at most. Names and headers both
 * pass through key(), so the two sides stay comparable.
 */
#include "import/ColumnMatcher.h"

#include "reportcore/ExportModel.h"

namespace {
struct Synonyms {
    TScheda::Field field;
    const char *names;  // UTF-8, separated by '|'
};

// The words collectors head their columns with, in Italian and in English.
constexpr Synonyms Usual[] = {
    {TScheda::Denominazione, "Denomination|Face value|Banknote|Valore facciale|Valore nominale|Taglio|"
                             "Banconota"},
    {TScheda::Tipologia, "Type|Tipo|Category|Categoria"},
    {TScheda::Paese, "Country|Nation|Issuer|Issuing country|Nazione|Stato emittente|Emittente|Paese emittente"},
    {TScheda::Serie, "Series|Serial|Serial number|Serial no|Numero di serie|Numero seriale|Seriale|Matricola"},
    {TScheda::Fronte, "Obverse|Front|Obverse description|Dritto|Diritto|Recto"},
    {TScheda::Anno, "Year|Date of issue|Issue date|Year of issue|Data di emissione|Emissione"},
    {TScheda::Valore, "Value|Price|Estimate|Estimated value|Market value|Prezzo|Stima|Valore di mercato|"
                      "Quotazione"},
    {TScheda::Dimensioni, "Size|Dimensions|Measurements|Misure|Formato"},
    {TScheda::Carta, "Paper|Colours|Colors|Paper and colours|Colori"},
    {TScheda::Rarita, "Rarity|Grado di rarità"},
    {TScheda::Disegnatore, "Signature|Signatures|Designer|Artist|Engraver|Firma|Firme|Incisore"},
    {TScheda::Sicurezza, "Security|Security features|Watermark|Filigrana|Sicurezza"},
    {TScheda::Catalogo, "Catalog|Catalogue|Catalog number|Catalogue number|Catalog no|Cat no|Pick|Pick number|"
                        "Pick no|Numero di catalogo|Riferimento catalogo|Codice catalogo"},
    {TScheda::Periodo, "Period|Circulation|Period of circulation|Circolazione|In circolazione"},
    {TScheda::Retro, "Reverse|Back|Reverse description|Rovescio|Verso"},
    {TScheda::Provenienza, "Provenance|Source|Bought from|Purchased from|Seller|Fonte|"
                           "Acquistato da|Venditore"},
    {TScheda::Data, "Date bought|Acquired|Date acquired|Acquisition date|Purchase date|Data acquisto|"
                    "Data di acquisto|Data d'acquisto|Acquistato il"},
    {TScheda::Stato, "Grade|Condition|Grading|Conservazione|Stato conservazione"},
    {TScheda::Luogo, "Location|Storage|Stored in|Posizione|Collocazione|Ubicazione"},
    {TScheda::Note, "Notes|Comments|Comment|Remarks|Commenti|Osservazioni"},
    {TScheda::InVendita, "For sale|Sale|On sale|Vendita|Da vendere|In vendita"},
};

// A value column's header often names its currency: "Price (EUR)".
constexpr const char *CurrencyCodes[] = {"eur", "euro", "usd", "gbp", "chf"};
}  // namespace

ColumnMatcher::ColumnMatcher()
{
    // Below the program's own names, which win where a word is both.
    for (const Synonyms &s : Usual) {
        // Split only after decoding as UTF-8: the list holds accented words such as "rarità".
        for (const QString &name : QString::fromUtf8(s.names).split(QLatin1Char('|')))
            addName(name, s.field);
    }
    for (int f = 0; f < ImportableFields; ++f) {
        addName(QString::fromLatin1(TScheda::Fields[f].name), TScheda::Field(f));
        addName(TScheda::caption(TScheda::Field(f)), TScheda::Field(f));
    }
    // The export's column titles, so that this program's own export reads back.
    for (int c = 1; c < ExportModel::ColumnCount; ++c)
        addName(QString::fromUtf8(ExportModel::Columns[c].header), TScheda::Field(c - 1));
}

// Inserting replaces what the key held before, so the last call for a word decides its field. The
// constructor relies on this order, and a name added later overrides the built-in ones. A name
// without letters or digits is dropped, so a blank header can match nothing. The field must be
// below ImportableFields, because match() uses it as an index.
void ColumnMatcher::addName(const QString &header, TScheda::Field field)
{
    const QString k = key(header);
    if (!k.isEmpty())
        m_fields.insert(k, field);
}

int ColumnMatcher::fieldFor(const QString &header) const
{
    const QString k = key(header);
    // The whole key is tried first, so a name that happens to end in a currency code is still
    // found as it stands.
    const int field = m_fields.value(k, Ignored);
    if (field != Ignored)
        return field;
    // "Price (EUR)" has the key "priceeur"; without its last three letters it is "price", which
    // names Valore. The shortened key counts only for Valore, so a code after another field's name
    // leaves the column ignored. A header that is just "EUR" is never shortened to nothing.
    for (const char *code : CurrencyCodes) {
        const QLatin1StringView c(code);
        if (k.size() > c.size() && k.endsWith(c)) {
            const int priced = m_fields.value(k.chopped(c.size()), Ignored);
            if (priced == TScheda::Valore)
                return priced;
        }
    }
    return Ignored;
}

// Gives one entry per header, in the headers' order. With "Price" and then "Value", both naming
// Valore, the first column gets the field and the second gets Ignored.
QList<int> ColumnMatcher::match(const QStringList &headers) const
{
    QList<int> fields;
    QList<bool> taken(ImportableFields, false);
    for (const QString &header : headers) {
        int field = fieldFor(header);
        if (field != Ignored) {
            if (taken[field])
                field = Ignored;
            else
                taken[field] = true;
        }
        fields.append(field);
    }
    return fields;
}

QString ColumnMatcher::label(TScheda::Field field)
{
    const QString caption = TScheda::caption(field);
    // The caption is cut at its first colon, and one without a colon is returned whole.
    const qsizetype colon = caption.indexOf(QLatin1Char(':'));
    return colon < 0 ? caption : caption.left(colon);
}

// ColumnMemory stores these keys in its file, so a change to what is kept here stops headers
// remembered earlier from matching.
QString ColumnMatcher::key(const QString &header)
{
    // Decomposing splits "à" into "a" and a separate accent mark, which the letter-or-number test
    // below then drops: "Grado di rarità" becomes "gradodirarita".
    const QString decomposed = header.normalized(QString::NormalizationForm_D);
    QString k;
    k.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.isLetterOrNumber())
            k.append(c.toCaseFolded());
    }
    return k;
}
