#include "shell/HelpTopics.h"

#ifndef NUMMOTECA_FIRST_PASSWORD
#error "NUMMOTECA_FIRST_PASSWORD must be set by the build"
#endif

QString HelpTopic::body() const
{
    return paragraphs.join(QStringLiteral("\r\n\r\n"));
}

namespace HelpTopics {

QString firstPassword()
{
    return QStringLiteral(NUMMOTECA_FIRST_PASSWORD);
}

HelpTopic archives()
{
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

HelpTopic archiveWindow()
{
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

QStringList overviewIntroduction()
{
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

QStringList overviewClosing()
{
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

HelpTopic overview()
{
    return {QStringLiteral("Uno sguardo a Nummoteca"),
            overviewIntroduction() + archives().paragraphs + archiveWindow().paragraphs + overviewClosing()};
}

QList<HelpTopic> guideChapters()
{
    return {{overview().title, overviewIntroduction()},
            archives(),
            archiveWindow(),
            exportWindow(),
            {QStringLiteral("Informazioni utili"), overviewClosing()}};
}

}  // namespace HelpTopics
