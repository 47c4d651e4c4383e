/*
 * Builds reproducible catalogue cards from fixed Italian word lists and writes them to an archive
 * file. Each card gets its own Random, started from the seed and the card number, so a card can be
 * made without making those before it. The helpers draw from that one stream to compose text, and
 * card() puts the results into the fields of a TScheda. The stream is shared by the whole card, so
 * adding, removing or moving a draw changes what later fields receive. generateArchive() numbers
 * the cards from 1, joins their bytes and writes them in batches.
 */
#include "ArchiveGenerator.h"

#include <QFile>
#include <QStringList>

#include <array>
#include <initializer_list>

namespace {

// splitmix64: tiny, well mixed and identical everywhere (std distributions are not).
class Random {
public:
    // The seed fills the upper 32 bits and the number the lower 32, so two different pairs never
    // start from the same state: seed 1 with number 2 gives 0x0000000100000002 before the constant
    // is mixed in. Casting the number to quint32 first keeps the sign bits of a negative one out
    // of the seed's half.
    Random(quint32 seed, int number) : m_state((quint64(seed) << 32) ^ quint64(quint32(number)) ^ 0x9E3779B97F4A7C15ull)
    {}

    quint64 next()
    {
        // The step is odd, so the state passes through all 2^64 values before it repeats. Only
        // this sum is kept; the mixing below works on a copy.
        quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
        // Unsigned products wrap modulo 2^64 by definition, which the mixing relies on; a signed
        // type would make the overflow undefined.
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1. n must be above zero, since the remainder of a division by zero is
    // undefined. The modulo happens in 64 bits, before the cast, so the result is never negative.
    int below(int n) { return int(next() % quint64(n)); }
    // Both ends are included: between(1, 28) takes below(28), 0 to 27, and adds 1.
    int between(int low, int high) { return low + below(high - low + 1); }
    // Takes the array by reference so that std::size knows its length; a plain pointer would not
    // compile, which is why joined() is handed a count. Entries are equally likely, so repeating
    // one in a list gives it more weight.
    template <typename List>
    QString pick(const List &list)
    {
        // The lists hold accented letters as UTF-8 bytes, which a Latin-1 conversion would garble.
        return QString::fromUtf8(list[below(int(std::size(list)))]);
    }

private:
    // Changed by each draw, so helpers take the generator by reference; a copy would repeat the
    // same values.
    quint64 m_state;
};

// Word lists, laid out by hand.
// clang-format off
const char *const Amounts[] = {"1", "2", "5", "10", "20", "25", "50", "100", "200", "500", "1000", "2000",
                               "5000", "10000", "50000", "100000", "500000"};
// "Lire" stands three times among 22 entries, so about 3 notes in 22 are in lire. The letters ő
// and ł do not exist in Windows-1252, unlike the other accents here.
const char *const Units[] = {"Lire", "Lire", "Lire", "Franchi", "Marchi", "Dollari", "Sterline", "Pesetas",
                             "Dracme", "Scellini", "Corone", "Fiorini", "Rubli", "Dinari", "Escudos",
                             "Lek", "Pengő", "Złoty", "Yen", "Rupie", "Cruzeiros", "Pesos"};
const char *const Nicknames[] = {"Aretusa", "Volta", "Caravaggio", "Bernini", "Montessori", "Marco Polo",
                                 "Verdi", "Galilei", "Leonardo", "Michelangelo", "Raffaello", "Tiziano",
                                 "Medusa", "Barbetti", "Regine del mare", "Cavour", "Manzoni", "Bellini",
                                 "Pacioli", "Vittorio Emanuele III", "Umberto I", "Fascio", "Repubbliche marinare"};
const char *const Issuers[] = {"Banca d'Italia", "Biglietto di Stato", "Banca Nazionale del Regno",
                               "Banco di Napoli", "Banca Romana", "Banque de France", "Reichsbank",
                               "Schweizerische Nationalbank", "Banco de España", "Bank of England",
                               "Federal Reserve", "Narodna Banka", "Banca di Sicilia"};
const char *const Types[] = {"Biglietto di banca", "Biglietto di Stato", "Banconota commemorativa",
                             "Cartamoneta d'occupazione", "Buono di cassa", "Assegno circolare",
                             "Banconota di emergenza", "Biglietto fiduciario", "Prova di stampa",
                             "Esemplare specimen", "Banconota sostitutiva (serie stellata)"};
// "Italia" is repeated for weight: 3 of the 34 entries.
const char *const Countries[] = {"Italia", "Italia", "Italia", "Regno d'Italia", "Francia", "Germania",
                                 "Svizzera", "Austria", "Spagna", "Grecia", "Jugoslavia", "Albania",
                                 "Stati Uniti d'America", "Regno Unito", "Città del Vaticano", "San Marino",
                                 "Portogallo", "Belgio", "Paesi Bassi", "Ungheria", "Cecoslovacchia",
                                 "Polonia", "Russia", "Turchia", "Egitto", "Brasile", "Argentina", "Messico",
                                 "Giappone", "Cina", "India", "Australia", "Somalia italiana", "Eritrea"};
// Written in lower case because a subject can also come in the middle of a sentence; description()
// raises the first letter of the whole text.
const char *const Subjects[] = {"il ritratto di Alessandro Volta", "la testa di Medusa",
                                "il profilo di Giuseppe Verdi", "l'effigie di Vittorio Emanuele III",
                                "una figura allegorica dell'Italia turrita", "la Fontana di Trevi",
                                "il Colosseo visto da nord", "una nave a vela delle repubbliche marinare",
                                "lo stemma sabaudo coronato", "una donna con spighe di grano",
                                "il tempio di Hera a Paestum", "la cupola di San Pietro",
                                "un'aquila ad ali spiegate", "il ponte di Rialto", "la torre di Pisa",
                                "il ritratto di Maria Montessori", "un gruppo di lavoratori dei campi"};
const char *const Positions[] = {"a sinistra", "al centro", "a destra", "in alto", "in basso a destra",
                                 "entro un medaglione ovale", "su fondo guilloché"};
const char *const Colours[] = {"azzurro", "verde", "rosso mattone", "bruno", "violetto", "ocra", "grigio",
                               "rosa antico", "blu oltremare", "arancio", "seppia", "verde oliva"};
const char *const Ornaments[] = {"cornice floreale", "rosone geometrico", "fregio a foglie d'acanto",
                                 "valore in cifre nei quattro angoli", "firma del governatore e del cassiere",
                                 "testo legale su due righe", "motivo a onde", "stella a cinque punte"};
// Drawn evenly, so the rarest grade turns up as often as the common one.
const char *const Rarities[] = {"Comune", "Non comune", "Rara (R1)", "Molto rara (R2)", "Rarissima (R3)",
                                "Estremamente rara (R4)", "Di grande rarità (R5)"};
const char *const Designers[] = {"Giuseppe Maria Mancini", "Renato Mura", "Guido Crapanzano",
                                 "Trento Cionini", "Silvio Bazzoni", "Luciano Vitale", "Rodolfo Villani",
                                 "Ercole Lucchini", "Maria Grazia Bacchelli", "Officina Carte Valori",
                                 "Istituto Poligrafico dello Stato", "Bradbury Wilkinson & Co."};
const char *const Securities[] = {"filigrana con effigie in chiaroscuro", "filo di sicurezza cucito",
                                  "stampa calcografica in rilievo", "microscritture sul bordo",
                                  "fibrille colorate visibili alla luce ultravioletta",
                                  "registro recto-verso", "numerazione a due colori",
                                  "inchiostro a colore cangiante", "banda olografica",
                                  "immagine latente nel fregio"};
const char *const Catalogues[] = {"Gigante", "Pick", "Crapanzano-Giulianini", "Bolaffi", "Alfa", "Unificato"};
const char *const Shops[] = {"Numismatica Ranieri", "Studio Filatelico Romano", "Bottega del Collezionista",
                             "Casa d'aste Varesi", "Numismatica Genovese", "Mercatino dell'antiquariato"};
const char *const Cities[] = {"Roma", "Milano", "Torino", "Napoli", "Firenze", "Bologna", "Venezia",
                              "Genova", "Palermo", "Bari", "Verona", "Trieste", "Perugia", "Cagliari"};
const char *const Conditions[] = {"Fior di stampa (FDS)", "Quasi fior di stampa (qFDS)", "Splendido (SPL)",
                                  "Bellissimo (BB)", "Molto bello (MB)", "Bello (B)", "Discreto"};
const char *const Places[] = {"Album", "Raccoglitore blu", "Raccoglitore rosso", "Cassetto dello scrittoio",
                              "Cassetta di sicurezza", "Scatola in legno"};
const char *const Remarks[] = {"Ottimo esemplare con colori vivaci", "leggera piega centrale",
                               "piccola macchia d'ossido sul margine", "numerazione consecutiva con la scheda precedente",
                               "angoli appena smussati", "carta croccante e fresca", "foro di spillo nel campo",
                               "acquistato insieme ad altri tre biglietti della stessa serie",
                               "da far periziare prima della vendita", "esemplare ritirato dalla circolazione",
                               "tracce di nastro adesivo al retro", "firma Carli-Ripa", "firma Baffi-Stevani",
                               "firma Ciampi-Stevani", "variante di colore poco nota"};
const char *const AttachmentKinds[] = {"certificato", "perizia", "fattura", "fronte_alta_risoluzione",
                                       "retro_alta_risoluzione", "scheda_catalogo"};
const char *const AttachmentDescriptions[] = {"Certificato di autenticità rilasciato dal perito",
                                              "Perizia con fotografie del fronte e del retro",
                                              "Fattura d'acquisto con timbro del negozio",
                                              "Scansione ad alta risoluzione per il catalogo",
                                              "Pagina del catalogo con la quotazione aggiornata",
                                              "Corrispondenza con il venditore"};
// clang-format on

QString joined(Random &r, const char *const *list, int count, int items, const QString &separator)
{
    // Each item is drawn from the full list, so the same entry can appear twice in one result.
    // count must not exceed the real length of the list, which the pointer no longer carries. With
    // items at zero the result is an empty string.
    QStringList parts;
    for (int i = 0; i < items; ++i)
        parts << QString::fromUtf8(list[r.below(count)]);
    return parts.join(separator);
}

// Gives a sentence such as "Il Colosseo visto da nord al centro, motivo a onde e cornice floreale;
// tonalità dominanti verde e ocra." The two ornaments, or the two colours, may be the same.
QString description(Random &r)
{
    QString text = r.pick(Subjects) + QLatin1Char(' ') + r.pick(Positions);
    text += QStringLiteral(", ") + r.pick(Ornaments) + QStringLiteral(" e ") + r.pick(Ornaments);
    text += QStringLiteral("; tonalità dominanti ") + r.pick(Colours) + QStringLiteral(" e ") + r.pick(Colours);
    // About half the descriptions get a second subject, so the text varies in length as well as in
    // words.
    if (r.below(2))
        text += QStringLiteral(", con ") + r.pick(Subjects) + QLatin1Char(' ') + r.pick(Positions);
    // Needs a text that is not empty, which holds as long as no subject is an empty string.
    text[0] = text[0].toUpper();
    return text + QLatin1Char('.');
}

QString denomination(Random &r)
{
    QString text = r.pick(Amounts) + QLatin1Char(' ') + r.pick(Units);
    // Any value but 0 adds a nickname, so two notes in three have one: "1000 Lire Verdi - Banca
    // d'Italia" against "1000 Lire - Banca d'Italia".
    if (r.below(3))
        text += QLatin1Char(' ') + r.pick(Nicknames);
    return text + QStringLiteral(" - ") + r.pick(Issuers);
}

QString serial(Random &r)
{
    auto letter = [&r] { return QChar(char16_t(u'A' + r.below(26))); };
    // Gives the shape "AB 123456 C", always 11 characters, because the number starts at 100000 and
    // needs no padding. The first letter is wrapped in a QString so that the plus signs join text.
    return QString(letter()) + letter() + QLatin1Char(' ') + QString::number(r.between(100000, 999999))
           + QLatin1Char(' ') + letter();
}

QString date(Random &r)
{
    // Days stop at 28 so that each month, February included, makes a valid date. Day and month are
    // padded to two digits, as in "05/03/1999".
    return QStringLiteral("%1/%2/%3")
        .arg(r.between(1, 28), 2, 10, QLatin1Char('0'))
        .arg(r.between(1, 12), 2, 10, QLatin1Char('0'))
        .arg(r.between(1985, 2024));
}

}  // namespace

TScheda ArchiveGenerator::card(quint32 seed, int number)
{
    Random r(seed, number);
    TScheda c;
    // Kept in a variable because Anno and Periodo must agree on it.
    const int year = r.between(1866, 2001);
    c.setText(TScheda::Denominazione, denomination(r));
    c.setText(TScheda::Tipologia, r.pick(Types));
    c.setText(TScheda::Paese, r.pick(Countries));
    c.setText(TScheda::Serie, serial(r));
    c.setText(TScheda::Fronte, description(r));
    c.setText(TScheda::Anno, QString::number(year));
    // A price with a decimal comma and two digits of cents: 37 and 5 give "37,05", which without
    // the padding would read "37,5".
    c.setText(TScheda::Valore,
              QStringLiteral("%1,%2").arg(r.between(1, 2500)).arg(r.below(100), 2, 10, QLatin1Char('0')));
    c.setText(TScheda::Dimensioni, QStringLiteral("%1 x %2 mm").arg(r.between(110, 240)).arg(r.between(60, 130)));
    c.setText(TScheda::Carta, QStringLiteral("Carta filigranata bianca; colori ")
                                  + joined(r, Colours, int(std::size(Colours)), 3, QStringLiteral(", ")));
    c.setText(TScheda::Rarita, r.pick(Rarities));
    c.setText(TScheda::Disegnatore, r.pick(Designers));
    c.setText(TScheda::Sicurezza,
              joined(r, Securities, int(std::size(Securities)), r.between(2, 4), QStringLiteral(", ")));
    // Gives text such as "Pick 120b; Bolaffi 45". Both catalogues come from the same list, so they
    // can be the same one. Chained arg() calls also search text already inserted, so a catalogue
    // name must not contain a marker such as %2.
    c.setText(TScheda::Catalogo, QStringLiteral("%1 %2%3; %4 %5")
                                     .arg(r.pick(Catalogues))
                                     .arg(r.between(1, 900))
                                     .arg(QChar(char16_t(u'a' + r.below(4))))
                                     .arg(r.pick(Catalogues))
                                     .arg(r.between(1, 900)));
    // The period starts in the card's own year and ends 2 to 30 years later, so never before it
    // starts.
    c.setText(TScheda::Periodo, QStringLiteral("Dal %1 al %2").arg(year).arg(year + r.between(2, 30)));
    c.setText(TScheda::Retro, description(r));
    // Half the cards come from a shop and half from an auction. Only the chosen branch draws, so
    // the two use up different amounts of the stream.
    c.setText(TScheda::Provenienza,
              r.below(2)
                  ? QStringLiteral("Acquistata presso ") + r.pick(Shops) + QStringLiteral(" di ") + r.pick(Cities)
                  : QStringLiteral("Asta di ") + r.pick(Cities) + QStringLiteral(", lotto n. ")
                        + QString::number(r.between(1, 3000)));
    c.setText(TScheda::Data, date(r));
    c.setText(TScheda::Stato, r.pick(Conditions));
    c.setText(TScheda::Luogo,
              QStringLiteral("%1 %2, pagina %3").arg(r.pick(Places)).arg(r.between(1, 12)).arg(r.between(1, 40)));
    c.setText(TScheda::Note,
              joined(r, Remarks, int(std::size(Remarks)), r.between(1, 3), QStringLiteral("; ")) + QLatin1Char('.'));
    c.setForSale(r.below(3) == 0);
    // The two arrays are matched by position: File01 goes with Desc01, and so on.
    const TScheda::Field files[] = {TScheda::File01, TScheda::File02, TScheda::File03};
    const TScheda::Field descriptions[] = {TScheda::Desc01, TScheda::Desc02, TScheda::Desc03};
    for (int i = 0; i < 3; ++i) {
        // The slot number keeps the three names of a card apart even when the same kind is drawn
        // twice, as in "perizia_12_1.pdf" and "perizia_12_3.pdf". These are names only; no such
        // file is created here.
        c.setText(files[i], QStringLiteral("%1_%2_%3.pdf").arg(r.pick(AttachmentKinds)).arg(number).arg(i + 1));
        // Drawn apart from the file name, so an invoice name can carry the description of a
        // certificate.
        c.setText(descriptions[i], r.pick(AttachmentDescriptions));
    }
    return c;
}

// Opening truncates the file, so a failure later on leaves a shortened archive in place of the old
// one. With cards at zero or below the loop is skipped and the result is an empty file.
bool ArchiveGenerator::generateArchive(const QString &path, int cards, quint32 seed)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    constexpr int CardsPerWrite = 1024;
    QByteArray chunk;
    chunk.reserve(CardsPerWrite * TScheda::RecordSize);
    for (int n = 1; n <= cards; ++n) {
        chunk += card(seed, n).bytes();
        // The second condition writes the last, partly filled batch. With records of RecordSize
        // bytes, 2500 cards go out as 1024, 1024 and 452.
        if (chunk.size() >= CardsPerWrite * TScheda::RecordSize || n == cards) {
            // A short write counts as a failure too, not only the -1 of an error.
            if (file.write(chunk) != chunk.size())
                return false;
            chunk.clear();
        }
    }
    // QFile may still hold bytes in its own buffer; flushing here lets a failure to hand them over
    // reach the caller.
    return file.flush();
}
