/*
 * Holds the Italian help texts and assembles them into single topics, one long overview and a
 * guide in chapters. Each builder returns a fresh value and shares no state, so they can be called
 * in any order. overview() and guideChapters() are put together from the smaller builders, so a
 * wording changed in one of those changes wherever it is reused. Two build settings find their way
 * into the text, the first password and the number of backups kept, and compilation stops if
 * either is undefined.
 */
#include "shell/HelpTopics.h"

#ifndef NUMMOTECA_FIRST_PASSWORD
#error "NUMMOTECA_FIRST_PASSWORD must be set by the build"
#endif
#ifndef NUMMOTECA_BACKUPS_KEPT
#error "NUMMOTECA_BACKUPS_KEPT must be set by the build"
#endif

// Puts the paragraphs into one string and leaves the title out, so a caller that wants a heading
// has to take it from `title`.
QString HelpTopic::body() const
{
    // The separator stands only between paragraphs: three paragraphs get two blank lines, a single
    // one comes back as it stands, and an empty list gives an empty string. Each gap is four
    // characters long, CR LF twice, which matters to code that counts positions in the result.
    return paragraphs.join(QStringLiteral("\r\n\r\n"));
}

namespace HelpTopics {

// overviewClosing() puts this value into its text, so the help follows a changed build setting
// without an edit here.
QString firstPassword()
{
    // QStringLiteral needs a string literal at compile time, so the macro has to expand to a
    // quoted string; a number or a bare word would not compile.
    return QStringLiteral(NUMMOTECA_FIRST_PASSWORD);
}

// Six paragraphs that go from the start window and the place of the files to creating, opening and
// deleting an archive. overview() sets them between its introduction and the text of
// archiveWindow(), while guideChapters() makes a chapter of them, so they have to read well both
// alone and in the middle of a longer text.
HelpTopic archives()
{
    // The braces fill the title first and the paragraphs second, and each QStringLiteral is one
    // paragraph. The compiler joins the quoted pieces inside it with nothing between them, so a
    // piece that breaks off between two words carries the space at its end; without it "serve a"
    // and "creare" would read "serve acreare". The same holds for the other topics.
    return {QStringLiteral("Creazione e apertura archivi"),
            {
                QStringLiteral("La finestra di avvio di Nummoteca conduce a due aree di lavoro: la prima serve a "
                               "creare un nuovo archivio per una collezione di banconote, la seconda ad aprire un "
                               "archivio già esistente e a compilarne le schede. Per iniziare è sufficiente premere "
                               "il pulsante dell'area desiderata."),
                QStringLiteral("Tutti i file degli archivi si trovano nella cartella di installazione del programma. "
                               "Per fare una copia di sicurezza basta quindi copiare l'intera cartella del programma "
                               "su un qualsiasi supporto di memoria, ad esempio un disco esterno o una chiavetta USB; "
                               "per ripristinare i dati è sufficiente sovrascrivere la cartella di installazione con "
                               "la copia salvata."),
                QStringLiteral("Per creare un nuovo archivio premere il pulsante \"Crea nuovo archivio\", digitare il "
                               "nome completo dell'archivio nella casella di testo della finestra che si apre e "
                               "confermare con il pulsante posto in basso."),
                QStringLiteral("La creazione di una collezione genera nella cartella del programma un file di "
                               "archivio con estensione NMT. Ogni archivio può contenere un numero illimitato di "
                               "schede, ciascuna con la foto del fronte e del retro della banconota e i relativi "
                               "commenti. Si consiglia di dare all'archivio un nome completo, ricco di parole chiave, "
                               "ad esempio il periodo storico in cui le banconote hanno circolato."),
                QStringLiteral("Dopo aver digitato il nome, confermare con il pulsante \"Applica e chiudi\". Tornati "
                               "alla finestra di avvio, il pulsante \"Apri archivio esistente\" mostra l'elenco di "
                               "tutte le collezioni create: fare clic sulla collezione desiderata e premere il "
                               "pulsante \"Apri archivio\"."),
                QStringLiteral("L'icona del cestino elimina la collezione selezionata nell'elenco. Va usata con molta "
                               "attenzione, perché un archivio eliminato non può più essere recuperato."),
            }};
}

// Ten paragraphs that take the reader from what the window offers to the card's fields, the
// photos, the slide show, attachments, searching and output. Like archives(), it is used both as a
// chapter and inside overview(), so an addition here lengthens both. Buttons and fields are quoted
// by their captions, which are typed out in the text; a renamed control needs the same change
// here.
HelpTopic archiveWindow()
{
    // The first paragraph of archiveExtras() quotes this title word for word. The two are separate
    // literals, so a new title has to be entered in both.
    return {QStringLiteral("App Archivio Banconote"),
            {
                QStringLiteral("La finestra dell'archivio permette di gestire un numero illimitato di schede per "
                               "ogni catalogo, di allegare file a ciascuna scheda, di tenere traccia delle banconote "
                               "in vendita, di effettuare ricerche con una o più chiavi, di visualizzare l'anteprima "
                               "di una scheda o di stamparla direttamente, di mostrare in sequenza tutte le foto del "
                               "catalogo e di esportare l'archivio in un file di Excel."),
                QStringLiteral("Per ogni banconota la scheda registra le foto del fronte e del retro, la "
                               "denominazione (ad esempio \"1000 Lire Giuseppe Verdi 2° tipo\"), il tipo, il paese di "
                               "emissione, il numero di serie, la descrizione del fronte e del retro, l'anno di "
                               "emissione, il valore stimato, le dimensioni (lunghezza e larghezza), la carta e i "
                               "colori, la rarità (comune, non comune, rara, molto rara, rarissima, estremamente "
                               "rara, solo alcuni esemplari conosciuti), il disegnatore, gli elementi di sicurezza "
                               "(filigrana, stampa in rilievo e simili), il catalogo di riferimento, il periodo "
                               "storico di circolazione, la provenienza, la data di acquisizione, lo stato di "
                               "conservazione (bella, molto bella, bellissima, splendida, superba, fior di stampa) e "
                               "il luogo di custodia."),
                QStringLiteral("Il campo \"Note\" accoglie ogni altra informazione utile a ritrovare la banconota con "
                               "la ricerca, ad esempio aneddoti o difetti dell'esemplare. Una ricerca sul campo "
                               "\"Note\" elenca tutte le schede che contengono la chiave di ricerca."),
                QStringLiteral("Spuntando la casella \"In vendita\" la banconota entra nell'elenco degli esemplari in "
                               "vendita; il pulsante con l'immagine di una mano che regge una moneta mostra tutte le "
                               "banconote attualmente in vendita."),
                QStringLiteral("Per le foto si può acquisire la banconota con uno scanner, salvare l'immagine in "
                               "formato JPEG e caricarla con il pulsante \"Sfoglia\"; in alternativa si può usare il "
                               "pulsante della webcam: nella finestra di acquisizione premere \"Accendi webcam\", "
                               "tenere il fronte o il retro della banconota davanti all'obiettivo, premere \"Cattura "
                               "foto\" e portare l'immagine nella scheda con \"Importa foto\". Dopo aver inserito "
                               "entrambe le foto, memorizzare la scheda con \"Salva\"."),
                QStringLiteral("Le foto vengono ridotte automaticamente alle dimensioni dei riquadri di anteprima e "
                               "l'icona della lente mostra una foto a tutto schermo. Per ritoccare una foto, salvarla "
                               "su disco, modificarla con un programma di grafica e caricarla di nuovo con "
                               "\"Sfoglia\"."),
                QStringLiteral("Il pulsante \"Slide Show\" mostra a tutto schermo tutte le foto della collezione, una "
                               "ogni pochi secondi, e dopo l'ultima ricomincia dalla prima; un clic in un punto "
                               "qualsiasi dello schermo termina la presentazione."),
                QStringLiteral("Il pulsante con la graffetta permette di allegare alla scheda file di qualsiasi tipo, "
                               "ad esempio la copia del certificato di autenticità della banconota."),
                QStringLiteral("Le ricerche funzionano anche con chiavi parziali, cioè con una o più parole "
                               "consecutive contenute in un campo qualsiasi, e con uno o più filtri insieme: si "
                               "possono ad esempio elencare tutte le banconote di una certa provenienza, di un certo "
                               "tipo o emesse in un determinato anno."),
                QStringLiteral("I dati testuali di ogni archivio possono essere esportati in un foglio di Excel, per "
                               "condividerli con chi non possiede il programma; le singole schede, complete di foto, "
                               "si possono stampare o visualizzare in anteprima con gli appositi pulsanti."),
            }};
}

// Covers the Excel icon and the XLS file it makes; the CSV and XLSX buttons of the same window are
// left to exportFormats(). overview() does not include this topic, while the guide gives it a
// chapter of its own after the archive window.
HelpTopic exportWindow()
{
    return {QStringLiteral("Esportazione archivio banconote in Excel"),
            {
                QStringLiteral("Il pulsante \"Esporta archivio\" trasferisce i dati testuali dell'archivio delle "
                               "banconote in un foglio di lavoro di Microsoft Excel, che può essere aperto da "
                               "qualsiasi programma in grado di gestire i file XLS (ad esempio Open Office, Libre "
                               "Office o Microsoft Office)."),
                QStringLiteral("Nella finestra con la griglia dei dati fare clic sull'icona di Excel: viene creato "
                               "immediatamente un file XLS con le schede dell'archivio, che si apre subito se si "
                               "risponde di sì alla domanda successiva."),
                QStringLiteral("Il file può poi essere salvato sul disco con un nome qualsiasi."),
            }};
}

// Seven paragraphs in the order of the work: saving the sheet as CSV, choosing file and separator,
// matching columns to fields, running the import, how values are rewritten, which rows are
// reported, and how to carry on after a write failure. Later paragraphs build on earlier ones, so
// a new step belongs at its place in the sequence and not at the end.
HelpTopic importWindow()
{
    // The rules quoted here, such as 12,5 becoming 12,50, Sì, No, 1 or 0 for the sale column and
    // the reasons for reporting a row, are plain wording and not drawn from a constant. If the
    // import comes to read values differently, these sentences have to be changed by hand.
    return {
        QStringLiteral("Importazione di schede da un foglio di calcolo"),
        {
            QStringLiteral(
                "Chi tiene già l'elenco delle proprie banconote in un foglio di calcolo può portarlo "
                "in un archivio senza ricopiare le schede a mano. Salvare prima il foglio in formato "
                "CSV, scegliendolo tra i formati di \"Salva con nome\" del foglio di calcolo; poi, "
                "nella finestra che si apre con \"Apri archivio esistente\", selezionare l'archivio che deve ricevere le schede e "
                "premere \"Importa schede\"."),
            QStringLiteral("Con \"Scegli file…\" si indica il file. La prima riga deve contenere le intestazioni "
                           "delle colonne. La finestra riconosce da sola il carattere che separa le colonne "
                           "(virgola, punto e virgola o tabulazione); se nell'anteprima le colonne appaiono unite "
                           "o spezzate in modo sbagliato, scegliere un altro separatore nell'elenco "
                           "\"Separatore\". Un file vuoto, che non è di testo o che contiene soltanto le "
                           "intestazioni viene rifiutato con un messaggio."),
            QStringLiteral("Per ogni colonna la finestra propone il campo della scheda che la sua intestazione "
                           "nomina, ad esempio \"Paese\" o \"Paese di emissione\"; maiuscole, accenti e spazi non "
                           "contano, e sono riconosciuti anche i titoli delle colonne dei file esportati da "
                           "Nummoteca. Ogni proposta si può cambiare nell'elenco accanto all'intestazione, e una "
                           "colonna che non serve si esclude con \"(ignora)\". Ogni campo riceve una sola colonna. "
                           "Le foto e i file allegati non si importano: si aggiungono poi nella finestra "
                           "dell'archivio."),
            QStringLiteral("Il pulsante \"Importa\", dopo una conferma, aggiunge le schede in fondo all'archivio, "
                           "dopo l'ultima scheda presente; le schede aggiunte non potranno essere eliminate. La "
                           "barra mostra l'avanzamento e \"Annulla\" ferma l'importazione: le schede già aggiunte "
                           "restano in archivio. Alla fine il file viene tolto dalla finestra, perché importarlo "
                           "di nuovo aggiungerebbe le stesse schede una seconda volta."),
            QStringLiteral("I testi entrano nelle schede come li salva la finestra dell'archivio, senza spazi "
                           "all'inizio e alla fine e tagliati alla lunghezza del campo; un a capo dentro una cella "
                           "diventa uno spazio. Il valore stimato è scritto con due decimali (12,5 diventa 12,50; "
                           "si legge anche 12.50) e la colonna \"In vendita\" accetta Sì o No, oppure 1 o 0."),
            QStringLiteral("Nell'elenco \"Righe segnalate\" compaiono, con il numero di riga del file, le righe "
                           "che non sono entrate esattamente com'erano: un testo tagliato, caratteri che "
                           "l'archivio non può memorizzare e che sono stati sostituiti, un valore che non è un "
                           "importo, un \"In vendita\" che non vale Sì o No, più o meno colonne "
                           "dell'intestazione, una riga senza dati, che non viene importata. Conviene controllare "
                           "quelle schede nella finestra dell'archivio."),
            QStringLiteral("Se l'archivio non può essere scritto, ad esempio perché il disco è pieno, le schede "
                           "già scritte restano e il messaggio indica la prima riga del file che non è entrata: "
                           "liberato lo spazio, basta importare le righe da quella in poi, ad esempio togliendo "
                           "dal foglio di calcolo quelle già importate, e nessuna scheda entra due volte."),
        }};
}

// Starts with the copies made without the user's doing, then goes through the list, a copy on
// demand, restoring, and saving a copy to another disk. The paragraphs on the copy made before a
// restore and on an interrupted restore follow the one that explains restoring, because they make
// sense only after it.
HelpTopic backupsWindow()
{
    // Only the first paragraph goes through arg(), which replaces %1 with the number of copies
    // kept: a setting of 10 reads "le ultime 10 copie". The other paragraphs are used as written,
    // so a %1 added to one of them would appear on screen as it is. The sentence is worded in the
    // plural and suits a setting of two or more. The half second before the progress window, by
    // contrast, is fixed wording.
    return {QStringLiteral("Copie di sicurezza"),
            {
                QStringLiteral("Nummoteca fa da sé le copie di sicurezza della collezione: quando si chiude il "
                               "programma dopo esservi entrati con la password, se in quel giorno non ne è stata "
                               "ancora fatta una, archivi, foto, file allegati e password vengono salvati in una "
                               "copia nella cartella \"Backup\" del programma. Si conservano le ultime %1 copie; le "
                               "più vecchie vengono eliminate.")
                    .arg(NUMMOTECA_BACKUPS_KEPT),
                QStringLiteral("La finestra \"Copie di sicurezza\" si apre con l'icona omonima della finestra di "
                               "avvio. L'elenco mostra, a partire dalla più recente, la data e l'ora di ogni copia, "
                               "quanti archivi e quante banconote contiene e quanto spazio occupa; fermando il "
                               "puntatore su una riga si leggono i nomi degli archivi. La nota \"Prima del "
                               "ripristino\" segna le copie che il programma ha fatto da sé prima di un ripristino."),
                QStringLiteral("Il pulsante \"Crea copia ora\" fa subito una nuova copia, ad esempio prima di un "
                               "lavoro importante come un'importazione di schede. Se l'operazione dura più di mezzo "
                               "secondo compare una finestra di avanzamento con il pulsante \"Annulla\"."),
                QStringLiteral("Per tornare a una copia, selezionarla nell'elenco e premere \"Ripristina\". Archivi, "
                               "foto, allegati e password tornano come erano al momento della copia: gli archivi, le "
                               "foto e gli allegati aggiunti in seguito spariscono, e la domanda di conferma elenca "
                               "gli archivi che saranno tolti. Se la password era un'altra, la domanda indica il "
                               "giorno in cui era in uso: è quella da digitare al prossimo accesso. \"Ripristina da "
                               "file…\" fa lo stesso con una copia scelta in qualsiasi cartella, ad esempio su un "
                               "disco esterno."),
                QStringLiteral("Prima del ripristino il programma salva lo stato attuale in una nuova copia, che "
                               "diventa la prima dell'elenco: se il ripristino non era quello voluto, basta "
                               "ripristinare quella copia per tornare indietro."),
                QStringLiteral("Se il programma si chiude nel mezzo di un ripristino, ad esempio per un'interruzione "
                               "di corrente, all'avvio successivo il ripristino viene portato a termine oppure "
                               "annullato, e un messaggio dice come è andata."),
                QStringLiteral("Le copie stanno sullo stesso disco della collezione: per metterle al riparo da un "
                               "guasto del computer, selezionare di tanto in tanto una copia e premere \"Salva copia "
                               "su…\" per copiarla su un disco esterno o su una chiavetta USB. La copia salvata "
                               "viene riletta e confrontata con l'originale prima di essere data per fatta."),
            }};
}

// Complements exportWindow() with the two buttons that save to a chosen file. It treats each
// format first and then what they have in common: the file name, the contents and a failed write.
// The last paragraph points to "Importa schede", the command importWindow() explains, so the way
// from one archive to another is told by the two topics together.
HelpTopic exportFormats()
{
    // Accented letters and signs such as € stand in the literals as themselves, so the compiler
    // has to read this source in the encoding it is saved in, or the help would show wrong
    // characters. The proposed file names are typed out too and must be kept in step with the ones
    // the export offers.
    return {QStringLiteral("Esportazione in CSV e in Excel"),
            {
                QStringLiteral("Oltre all'icona di Excel, la finestra di esportazione offre i pulsanti \"Esporta "
                               "CSV\" ed \"Esporta Excel\", che salvano i dati della griglia in un file di cui si "
                               "scelgono la cartella e il nome."),
                QStringLiteral("\"Esporta CSV\" crea un file di testo con i campi separati da virgole, che si apre "
                               "con qualsiasi foglio di calcolo e con molti altri programmi; le lettere accentate e "
                               "simboli come € restano come sono."),
                QStringLiteral("\"Esporta Excel\" crea una cartella di lavoro di Excel (file XLSX), che si apre con "
                               "Microsoft Excel, LibreOffice e gli altri fogli di calcolo. Ogni cella è scritta come "
                               "testo: il foglio di calcolo non trasforma un valore come \"1.250,00\" in un numero, "
                               "non toglie gli zeri iniziali di un numero di serie come \"007\" e non calcola un testo "
                               "che comincia con \"=\"."),
                QStringLiteral("Dopo la conferma si sceglie dove salvare il file; il programma propone "
                               "\"Archivio_Banconote.csv\" o \"Archivio_Banconote.xlsx\" nella cartella del "
                               "programma. Un file che esiste già viene sostituito soltanto dopo una conferma. Alla "
                               "fine il programma chiede se aprire subito il file."),
                QStringLiteral("Il file contiene una riga con i titoli delle colonne e una riga per ogni scheda, con "
                               "i dati come appaiono nella griglia, tranne il numero della prima colonna: le celle "
                               "modificate nella griglia entrano nel file, ma l'archivio resta com'era. La colonna "
                               "\"In vendita\" riporta Sì o No."),
                QStringLiteral("Se il file non può essere scritto, ad esempio perché è aperto in un altro programma, "
                               "un messaggio lo segnala e il file salvato in precedenza resta com'era. Un file CSV "
                               "esportato si può importare in un altro archivio con \"Importa schede\", che ne "
                               "riconosce le colonne."),
            }};
}

// Leads from the button to the totals, the charts, the way entries are grouped, saving a chart and
// refreshing the figures. The counting rules are spelled out so that a reader can account for a
// total, for instance why a card with an unreadable value adds 0,00 to the sum and is still
// counted.
HelpTopic statisticsWindow()
{
    // archiveExtras() quotes this title to send the reader here, so both have to be renamed
    // together. The limit of fifteen bars is written as a word and does not come through arg() as
    // the backup count does. By this text, 18 countries give fifteen bars and one "Altri" bar for
    // the other three; a different limit means rewriting the sentence.
    return {QStringLiteral("Statistiche della collezione"),
            {
                QStringLiteral("Il pulsante \"Statistiche\", all'estremità destra della barra in fondo alla finestra "
                               "dell'archivio, mostra l'archivio aperto in un colpo d'occhio."),
                QStringLiteral("In alto compaiono il numero delle schede in archivio e di quelle in vendita, il "
                               "valore stimato totale e quello delle sole banconote in vendita. Le schede con il "
                               "valore stimato vuoto o che non si legge come numero contano come 0,00, e una riga in "
                               "corsivo dice quante sono."),
                QStringLiteral("Tre grafici a barre contano le schede per paese di emissione, per decennio di "
                               "emissione e per stato di conservazione. Paesi e stati di conservazione vanno dal più "
                               "numeroso al meno numeroso; oltre i primi quindici, i restanti sono riuniti nella barra "
                               "\"Altri\", e le schede che non li indicano compaiono come \"Non indicato\"."),
                QStringLiteral("Le scritte che differiscono solo per maiuscole e minuscole, come \"Italia\" e "
                               "\"ITALIA\", sono contate insieme, con la grafia usata più spesso. I decenni seguono "
                               "l'ordine degli anni; le schede il cui anno di emissione manca o non è scritto soltanto "
                               "in cifre, come \"1951\", sono contate come \"Sconosciuto\"."),
                QStringLiteral("Il pulsante \"Salva immagine...\" sotto ogni grafico lo salva come immagine PNG, da "
                               "stampare o da inserire in un documento; un file che esiste già viene sostituito "
                               "soltanto dopo una conferma."),
                QStringLiteral("Le statistiche contano le schede salvate in archivio, non le modifiche non ancora "
                               "salvate della scheda sullo schermo. Per aggiornarle, chiudere la finestra con "
                               "\"Chiudi\" e riaprirla."),
            }};
}

// Gathers what archiveWindow() does not mention: characters the archive cannot store, pasting and
// dropping photos, typing amounts, the statistics button and keyboard use. Being a topic of its
// own, it reaches the guide but not overview(), which takes in the paragraphs of archives() and
// archiveWindow() alone.
HelpTopic archiveExtras()
{
    // Two other topics are cited by title, archiveWindow() in the first paragraph and
    // statisticsWindow() in the sixth. These are references by wording and not links, so a reader
    // finds the topic only while the quoted title matches the real one.
    return {QStringLiteral("Altre funzioni dell'archivio"),
            {
                QStringLiteral("La finestra dell'archivio offre alcune funzioni in più rispetto a quelle descritte "
                               "in \"App Archivio Banconote\"."),
                QStringLiteral("L'archivio memorizza le lettere dell'italiano e delle principali lingue dell'Europa "
                               "occidentale, accentate comprese, e simboli come €. Se al salvataggio un campo o la "
                               "descrizione di un file allegato contiene altri caratteri, ad esempio lettere "
                               "cirilliche o greche, il programma elenca i campi e chiede se salvare comunque: quei "
                               "caratteri saranno sostituiti dalla stessa lettera senza accento o, dove questa manca, "
                               "da un punto interrogativo (\"złotych\" diventa \"zlotych\"). Rispondendo di no la "
                               "scheda non viene salvata e si può correggere il testo; rispondendo di sì la scheda "
                               "mostra il testo come è stato memorizzato."),
                QStringLiteral("Una foto si può incollare: fare clic sul riquadro della foto del fronte o del retro, "
                               "oppure raggiungerlo con il tasto Tab, e premere Ctrl+V. Si incolla sia un'immagine "
                               "copiata in un altro programma sia un file di immagine copiato da una cartella."),
                QStringLiteral("Si può anche trascinare con il mouse un file di immagine (JPEG, Bitmap o PNG) da una "
                               "cartella e rilasciarlo sul riquadro del fronte o del retro. Come per le foto caricate "
                               "con il pulsante, la foto entra in archivio quando si salva la scheda."),
                QStringLiteral("Nel campo \"Valore stimato\" si digitano soltanto cifre e la virgola. Un importo "
                               "copiato altrove si incolla con \"Incolla\" dal menu del tasto destro del mouse; "
                               "lasciato il campo, l'importo è riscritto con due decimali, e un testo che non è un "
                               "importo diventa 0,00."),
                QStringLiteral("Il pulsante \"Statistiche\", all'estremità destra della barra in fondo alla "
                               "finestra, apre le statistiche dell'archivio, descritte in \"Statistiche della "
                               "collezione\"."),
                QStringLiteral("Tutti i comandi a forma di immagine, in questa finestra come nelle altre, si "
                               "raggiungono con il tasto Tab e si eseguono con la barra spaziatrice o con Invio."),
            }};
}

// Separate from overview() because guideChapters() needs it as well: there the two paragraphs are
// the whole text of the first chapter, while in overview() they are followed by the sixteen of
// archives() and archiveWindow().
QStringList overviewIntroduction()
{
    // Paragraphs without a title; each caller supplies one. The text must not lean on what comes
    // next, since different material follows it in the two places.
    return {
        QStringLiteral("Nummoteca è uno strumento semplice, pensato per i collezionisti e gli studiosi di "
                       "cartamoneta che desiderano tenere in ordine i propri cataloghi, anche su una chiavetta USB, "
                       "descrivendo ogni esemplare nei minimi dettagli. Bastano pochi clic per ritrovare una "
                       "banconota, aggiornarne i dati o stamparne la scheda."),
        QStringLiteral("Si possono catalogare banconote di qualsiasi epoca e paese, completando ogni scheda con le "
                       "foto del fronte e del retro, e gestire un numero illimitato di archivi. I dati inseriti si "
                       "ritrovano nella finestra di ricerca, che interroga un archivio secondo più criteri e stampa "
                       "i riepiloghi su carta."),
    };
}

// These four paragraphs end overview() and also make up the last chapter of the guide, under a
// title that guideChapters() gives them. A paragraph added here therefore shows in both.
QStringList overviewClosing()
{
    // arg() applies to the second paragraph alone and puts firstPassword() in place of its %1. The
    // quotation marks around the value are already in the sentence, so the build setting's text
    // should not bring its own.
    return {
        QStringLiteral("Il programma può essere utilizzato anche in una rete locale, per condividere gli archivi tra "
                       "più postazioni di lavoro."),
        QStringLiteral("L'accesso al programma è protetto da una password, che l'utente può cambiare tutte le volte "
                       "che lo desidera. Per il primo accesso utilizzare la password \"%1\".")
            .arg(firstPassword()),
        QStringLiteral("Il programma funziona anche da una chiavetta USB: basta copiare la cartella del programma "
                       "sulla chiavetta e avviare l'applicazione da lì. Copiare la cartella su un dispositivo "
                       "esterno è anche il modo più rapido per fare una copia di sicurezza di tutti gli archivi."),
        QStringLiteral("Nummoteca è lo strumento ideale per costruire in poco tempo il catalogo della propria "
                       "collezione, da sfogliare con parenti, amici o possibili acquirenti, senza praticamente alcun "
                       "tempo di apprendimento."),
    };
}

// Makes one continuous text of 2 + 6 + 10 + 4 = 22 paragraphs. The titles of archives() and
// archiveWindow() are dropped, so the reader meets no headings on the way, and the wording of the
// joined parts has to carry the change of subject.
HelpTopic overview()
{
    // The order of the terms is the reading order. Adding the lists builds a new one, so the
    // topics returned by archives() and archiveWindow() can go once the expression is done.
    return {QStringLiteral("Uno sguardo a Nummoteca"),
            overviewIntroduction() + archives().paragraphs + archiveWindow().paragraphs + overviewClosing()};
}

// Lays out the guide in six chapters, each a topic of its own followed by a list of section
// topics. What overview() runs together is spread here over the first, second, third and last
// chapters; using overview() whole as a chapter would print those paragraphs twice. A new topic
// reaches the guide only when it is entered in this list, either as a chapter or as a section.
QList<GuideChapter> guideChapters()
{
    // The first chapter borrows just the title of overview() and pairs it with the introduction,
    // so the two always share one heading. The fifth is a title with no paragraphs and five
    // sections, so code that walks the guide has to cope with an empty paragraph list, for which
    // body() gives an empty string. The remaining chapters have text and no sections.
    return {GuideChapter{{overview().title, overviewIntroduction()}, {}},
            GuideChapter{archives(), {}},
            GuideChapter{archiveWindow(), {}},
            GuideChapter{exportWindow(), {}},
            GuideChapter{{QStringLiteral("Le altre finestre"), {}},
                         {importWindow(), backupsWindow(), exportFormats(), statisticsWindow(), archiveExtras()}},
            GuideChapter{{QStringLiteral("Informazioni utili"), overviewClosing()}, {}}};
}

}  // namespace HelpTopics
