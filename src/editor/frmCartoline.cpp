/*
 * The card editor: builds the window, shows cards from the archive and writes them back. The
 * widgets themselves hold the card being edited, including hidden labels for the archive path and
 * the attachments, and the number label tells whether it is a new card or a stored one. Navigation
 * reads a record and spreads it over the widgets, while saving checks the widgets, packs them into
 * the record buffer and then writes record and photos. Commands that need other windows leave as
 * signals, and their receivers read the editor through its public accessors.
 */
#include "editor/frmCartoline.h"

#include "editor/EnterRing.h"
#include "editor/PhotoSlot.h"
#include "editor/ValueField.h"
#include "editor/frmAllegaCartella.h"
#include "storage/CardPhotos.h"
#include "storage/Cp1252.h"
#include "storage/TArchivio.h"
#include "storage/TextRules.h"
#include "ui/AccessibleNames.h"
#include "ui/Decoration.h"
#include "ui/Dialogs.h"
#include "ui/ElidedLabel.h"
#include "ui/FieldHighlight.h"
#include "ui/Palette.h"
#include "ui/PictureBox.h"
#include "ui/PictureButton.h"
#include "ui/SharedIcons.h"
#include "ui/StatusHints.h"
#include "ui/WaitCursor.h"
#include "ui/WindowBackground.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QStringList>

#include <array>
#include <optional>

namespace {
constexpr QSize PanelSize(995, 692);
constexpr QSize IconSize(37, 39);
constexpr QSize WidePictureSize(148, 32);
constexpr QSize StatisticsPictureSize(136, 26);
constexpr QSize GalleryPictureSize(112, 26);
constexpr QSize SlotSize(366, 260);
// Fields numbered below this have an edit on screen, and the tests against FieldCount further down
// rely on it. The for-sale flag and the attachments are numbered after them.
constexpr int FieldCount = TScheda::TextFieldCount;

// Attachment labels in record order: File01 .. Desc03.
constexpr int AttachmentCount = TScheda::Desc03 - TScheda::File01 + 1;

// The fields that saving demands, in the order they are checked.
struct RequiredField {
    TScheda::Field field;
    const char *message;
};
constexpr RequiredField RequiredFields[] = {
    {TScheda::Denominazione,
     "Attenzione: per salvare la scheda è necessario indicare la denominazione della banconota."},
    {TScheda::Tipologia, "Attenzione: per salvare la scheda è necessario indicare la tipologia di banconota."},
    {TScheda::Paese, "Attenzione: per salvare la scheda è necessario indicare il Paese di emissione della banconota."},
    {TScheda::Serie, "Attenzione: per salvare la scheda è necessario indicare la serie della banconota."},
    {TScheda::Anno, "Attenzione: per salvare la scheda è necessario indicare l'anno di emissione della banconota."},
};

// A field as the user knows it: its caption without the colon.
QString fieldName(TScheda::Field f)
{
    // Attachments take their caption from the attachments dialog. The section call keeps what
    // stands before the first colon, so "Nome 1° file allegato:" becomes "Nome 1° file allegato".
    const QString caption = f >= TScheda::File01 ? frmAllegaCartella::slotCaption(f) : TScheda::caption(f);
    return caption.section(QLatin1Char(':'), 0, 0);
}

// Needs at least one field, since takeLast fails on an empty list. Once the last name is taken
// out, an empty rest means there was a single field, which selects the singular wording. Three
// fields A, B and C are listed as "A", "B" e "C".
QString standInQuestion(const QList<TScheda::Field> &fields)
{
    QStringList names;
    for (TScheda::Field f : fields)
        names << QLatin1Char('"') + fieldName(f) + QLatin1Char('"');
    const QString last = names.takeLast();
    const QString listed = names.isEmpty() ? last : names.join(QStringLiteral(", ")) + QStringLiteral(" e ") + last;
    const QString opening =
        names.isEmpty()
            ? QStringLiteral("Attenzione: il campo %1 contiene caratteri che l'archivio non può memorizzare.")
            : QStringLiteral("Attenzione: i campi %1 contengono caratteri che l'archivio non può memorizzare.");
    return opening.arg(listed)
           + QStringLiteral("\r\n\r\nSalvando la scheda questi caratteri saranno sostituiti dalla stessa lettera senza "
                            "accento o, dove questa manca, da un punto interrogativo.\r\n\r\n"
                            "Si vuole salvare la scheda?");
}

// Where each field sits on the white area: rows from the top, left to right
// within a row, so that the screen reads in record order.
struct FieldPlace {
    TScheda::Field field;
    int row;
    int x;
    int width;
};
// The order of this table is also the order in which the edits are created and joined into the
// Enter ring. Neighbours are 8 pixels apart and a full row is 501 wide: in row 1, 181 + 8 = 189 is
// where Paese starts, 189 + 152 + 8 = 349 is where Serie starts, and 349 + 152 = 501.
constexpr FieldPlace FieldPlaces[FieldCount] = {
    {TScheda::Denominazione, 0, 0, 501}, {TScheda::Tipologia, 1, 0, 181},    {TScheda::Paese, 1, 189, 152},
    {TScheda::Serie, 1, 349, 152},       {TScheda::Fronte, 2, 0, 501},       {TScheda::Anno, 3, 0, 136},
    {TScheda::Valore, 3, 144, 140},      {TScheda::Dimensioni, 3, 292, 209}, {TScheda::Carta, 4, 0, 330},
    {TScheda::Rarita, 4, 338, 163},      {TScheda::Disegnatore, 5, 0, 200},  {TScheda::Sicurezza, 5, 208, 293},
    {TScheda::Catalogo, 6, 0, 246},      {TScheda::Periodo, 6, 254, 247},    {TScheda::Retro, 7, 0, 501},
    {TScheda::Provenienza, 8, 0, 363},   {TScheda::Data, 8, 371, 130},       {TScheda::Stato, 9, 0, 246},
    {TScheda::Luogo, 9, 254, 247},       {TScheda::Note, 10, 0, 0},  // label on its left, see placeNoteRow
};
constexpr int FieldsLeft = 10;
constexpr int FieldsTop = 8;
// A row holds a 16 pixel caption, 1 pixel of space and a 26 pixel edit, 43 in all, so 4 pixels
// separate it from the next. Row 3 starts at 8 + 3 * 47 = 149, its edit covers 166 to 192, and row
// 4 starts at 196.
constexpr int RowPitch = 47;
constexpr int LabelHeight = 16;
constexpr int EditHeight = 26;

struct Command {
    const char *name;
    const char *picture;  // icon name, or a wide picture's resource path
    const char *title;    // what a screen reader calls it; a photo command's "%1" is the side
    const char *hint;
};

enum class Move { First, Previous, Next, Last };

// What a navigation command does, from the card number on screen (0 for a
// new card) and the number of cards.
struct Step {
    enum Kind { Read, Nothing, EmptyArchive } kind;
    qint64 card = 0;
};

// Works on numbers alone, without touching archive or screen. With 5 cards and a new card on
// screen (0), First, Previous and Next read card 1 and Last reads card 5. From card 5 Next does
// nothing. Previous on card 1 is tested before the empty archive, so it stays silent even when the
// count is 0.
Step navigationStep(Move move, qint64 current, qint64 count)
{
    if (move == Move::Previous && current == 1)
        return {Step::Nothing};
    if (count == 0)
        return {Step::EmptyArchive};
    switch (move) {
    case Move::First: return {Step::Read, 1};
    case Move::Previous: return {Step::Read, current >= 2 ? current - 1 : 1};
    case Move::Next: return current < count ? Step{Step::Read, current + 1} : Step{Step::Nothing};
    case Move::Last: return {Step::Read, count};
    }
    return {Step::Nothing};
}

QImage placeholder(const char *resource, const QColor &fallback)
{
    QImage picture(QString::fromLatin1(resource));
    if (picture.isNull()) {
        // A slot always holds a picture, even in a build without the design pictures.
        picture = QImage(SlotSize, QImage::Format_RGB32);
        picture.fill(fallback);
    }
    return picture;
}

QFont fieldFont()
{
    return QFont(QStringLiteral("Verdana"), 12, QFont::Bold);
}

QFont captionFont()
{
    return QFont(QStringLiteral("Tahoma"), 9, QFont::Bold);
}

// Most rules find their widget by object name, the others by the role property. Renaming a widget
// in the build functions without changing it here silently drops its look.
constexpr char PanelStyle[] = R"(
#shpContainer { background: rgba(255, 255, 255, 60); border: 1px solid rgba(255, 255, 255, 170); border-radius: 12px; }
QFrame[role="group"] { background: white; border: 1px solid @PaleBlue; border-radius: 8px; }
#shpSezione01 { background: rgba(255, 255, 255, 110); border: 1px solid rgba(255, 255, 255, 200); border-radius: 10px; }
#shpSfondo { background: white; border: 1px solid @PaleBlue; border-radius: 8px; }
#shpFoto, #shpFoto02 { background: white; border: 1px solid @PaleBlue; border-radius: 3px; }
#shpInfo { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @MidBlue, stop:1 @DeepBlue); border-radius: 6px; }
#panInfo { color: white; }
#lblNome { color: @Yellow; border-radius: 5px; padding: 0 8px;
           background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @MidBlue, stop:1 @DeepBlue); }
#lblPosizione { color: @DeepBlue; background: @AliceBlue; border: 1px solid @SkyBlue; border-radius: 4px; }
QLabel[role="caption"] { color: @DeepBlue; }
QLabel[role="badge"] { color: white; background: @DeepBlue; border-radius: 4px; }
#chkInVendita { color: @DeepBlue; }
)";
}  // namespace

// Holds the widgets and the working logic, and reaches the public side through q. The editor owns
// this object through a unique_ptr, so q stays valid for as long as it exists.
struct frmCartoline::Private {
    explicit Private(frmCartoline *editor) : q(editor) {}

    frmCartoline *q;
    TScheda card;  // the one record buffer of the whole run: leftovers of earlier cards stay in it

    QWidget *panContainer = nullptr;
    QLabel *lblFile = nullptr;
    QLabel *lblNome = nullptr;
    QLabel *lblPosizione = nullptr;
    QLabel *panInfo = nullptr;
    // Indexed by TScheda::Field, not by position on screen. buildFields fills it.
    std::array<QLineEdit *, FieldCount> fields{};
    ValueField *txtValore = nullptr;
    QCheckBox *chkInVendita = nullptr;
    std::array<QLabel *, AttachmentCount> attachments{};
    PictureBox *imgFoto = nullptr;
    PictureBox *imgFoto02 = nullptr;
    PictureBox *imgBianco = nullptr;
    PictureBox *imgBianco02 = nullptr;
    PhotoSlot *frontSlot = nullptr;
    PhotoSlot *backSlot = nullptr;
    QPushButton *btnFocus = nullptr;
    StatusHints *hints = nullptr;

    void build();
    void buildBackground();
    void buildToolbar();
    QFrame *buildGroup(const char *name, const QList<QWidget *> &controls);
    PictureButton *buildCommand(QWidget *parent, const Command &command, QSize size);
    void buildWorkArea();
    void buildPhotoSlot(QWidget *area, int top, bool back);
    void buildPlaceholders();
    void connectSlotCommands(PhotoSide side, QWidget *area);
    void buildFields(QWidget *area);
    void placeNoteRow(QWidget *sfondo, QLineEdit *note);
    void buildStatusLine();
    void buildHiddenControls();
    QLabel *hiddenLabel(const QString &name, const QString &designText);

    // Neither this accessor nor attachment checks its range. Callers must first make sure the
    // field is below FieldCount here, or between File01 and Desc03 there.
    QLineEdit *edit(TScheda::Field f) const { return fields[f]; }
    QLabel *attachment(TScheda::Field f) const { return attachments[f - TScheda::File01]; }
    PhotoSlot *slot(PhotoSide side) const { return side == PhotoSide::Front ? frontSlot : backSlot; }

    void navigate(Move move);
    qint64 currentNumber() const;
    void showNumber(const QString &number);
    void showCard(const TScheda &shown, qint64 number);
    void save();
    bool requiredFieldsFilled();
    QList<TScheda::Field> fieldsWithStandIns() const;
    bool standInsAccepted(const QList<TScheda::Field> &fields);
    void showStandIns(const QList<TScheda::Field> &fields);
    void pack();
    void writePhotos();
    void loadPhotos();
    PhotoPair shownPhotos() const { return {frontSlot->photo(), backSlot->photo()}; }
    PhotoPair placeholders() const { return {imgBianco->picture(), imgBianco02->picture()}; }
    void setSlots(const PhotoPair &pair);
    void reportArchiveFailure(const ArchiveAccessError &error);
};

// ---- building the window ----

void frmCartoline::Private::build()
{
    q->setObjectName(QStringLiteral("frmCartoline"));
    q->setWindowTitle(QStringLiteral(" Nummoteca - Archivio Banconote"));
    buildBackground();
    buildPlaceholders();
    buildToolbar();
    buildWorkArea();
    buildStatusLine();
    buildHiddenControls();
    showNumber(QString());
    hints->addBackground(q);
    hints->addBackground(panContainer);
}

void frmCartoline::Private::buildBackground()
{
    WindowBackground::apply(q);

    panContainer = new QWidget(q);
    panContainer->setObjectName(QStringLiteral("panContainer"));
    panContainer->setFixedSize(PanelSize);
    panContainer->setStyleSheet(Palette::styleSheet(PanelStyle));
    // The panel has a fixed size and the layout centres it, so a larger window gains border rather
    // than stretched controls. The minimum size below keeps the panel from being cut off.
    auto *centre = new QGridLayout(q);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(panContainer, 0, 0, Qt::AlignCenter);
    q->setMinimumSize(PanelSize);

    auto *frame = new QFrame(panContainer);
    frame->setObjectName(QStringLiteral("shpContainer"));
    frame->setGeometry(QRect(QPoint(0, 0), PanelSize));
    Decoration::hide(frame);

    // Created without a parent because StatusHints needs the label now, while the bar it sits in
    // is built later. buildStatusLine gives it its parent, and its text stands until a hint
    // replaces it.
    panInfo = new QLabel(QStringLiteral("Pronto per archiviare una nuova scheda..."));
    hints = new StatusHints(panInfo, q);
    hints->addBackground(frame);
}

PictureButton *frmCartoline::Private::buildCommand(QWidget *parent, const Command &command, QSize size)
{
    // The size decides how the picture text is read: at IconSize it is the name of a shared icon,
    // at any other size a resource path. A wide picture must therefore not be given IconSize.
    const QString picture =
        size == IconSize ? SharedIcons::path(command.picture) : QString::fromLatin1(command.picture);
    auto *button = new PictureButton(picture, size, QString::fromUtf8(command.title), parent);
    button->setObjectName(QString::fromLatin1(command.name));
    hints->setHint(button, QString::fromUtf8(command.hint));
    return button;
}

// Takes controls that were created on the panel and moves them into a new frame, left to right in
// list order.
QFrame *frmCartoline::Private::buildGroup(const char *name, const QList<QWidget *> &controls)
{
    auto *group = new QFrame(panContainer);
    group->setObjectName(QString::fromLatin1(name));
    group->setProperty("role", QStringLiteral("group"));
    auto *row = new QHBoxLayout(group);
    row->setContentsMargins(6, 5, 6, 5);
    row->setSpacing(4);
    for (QWidget *control : controls) {
        control->setParent(group);
        row->addWidget(control, 0, Qt::AlignVCenter);
    }
    // The size is fixed from the layout's hint at once, because buildToolbar adds up the group
    // widths long before the window is shown.
    group->setFixedSize(group->sizeHint());
    hints->addBackground(group);
    return group;
}

void frmCartoline::Private::buildToolbar()
{
    auto command = [this](const Command &c) { return buildCommand(panContainer, c, IconSize); };
    auto wide = [this](const Command &c) { return buildCommand(panContainer, c, WidePictureSize); };

    PictureButton *cmdNuovo =
        command({"cmdNuovo", "new", "Nuova scheda", "Prepara la schermata per l'inserimento di una nuova scheda."});
    PictureButton *cmdSalva = command({"cmdSalva", "save", "Salva scheda", "Salva la scheda in archivio."});
    PictureButton *cmdTrova = command({"cmdTrova", "search", "Trova schede", "Trova schede in archivio."});
    PictureButton *cmdCercaDisponibili = command({"cmdCercaDisponibili", "for-sale", "Banconote in vendita",
                                                  "Visualizza il riepilogo delle banconote in vendita."});
    PictureButton *cmdFile =
        wide({"cmdFile", ":/pictures/attach-wide.png", "Allega file", "Allega file alla scheda corrente."});
    PictureButton *cmdAnteprima = command(
        {"cmdAnteprima", "preview", "Anteprima di stampa", "Visualizza l'anteprima di stampa della scheda corrente."});
    PictureButton *cmdStampa =
        wide({"cmdStampa", ":/pictures/print-wide.png", "Stampa scheda", "Stampa la scheda corrente."});
    PictureButton *cmdPrimo = command({"cmdPrimo", "first", "Prima scheda", "Visualizza la prima scheda in archivio."});
    PictureButton *cmdIndietro =
        command({"cmdIndietro", "previous", "Scheda precedente", "Visualizza la scheda precedente in archivio."});
    PictureButton *cmdAvanti =
        command({"cmdAvanti", "next", "Scheda successiva", "Visualizza la scheda successiva in archivio."});
    PictureButton *cmdUltimo =
        command({"cmdUltimo", "last", "Ultima scheda", "Visualizza l'ultima scheda in archivio."});
    PictureButton *cmdEsporta =
        command({"cmdEsporta", "export", "Esporta archivio", "Esporta l'archivio in un file di Excel."});
    PictureButton *cmdSlideShow =
        command({"cmdSlideShow", "slideshow", "Slide show", "Esegui lo slide show delle banconote in archivio."});
    PictureButton *cmdGuida =
        command({"cmdGuida", "help", "Guida", "Visualizza la pagina della guida sensibile al contesto."});
    PictureButton *cmdEsci = command({"cmdEsci", "exit", "Esci", "Esci da questa schermata."});

    lblPosizione = new QLabel(panContainer);
    lblPosizione->setObjectName(QStringLiteral("lblPosizione"));
    lblPosizione->setAlignment(Qt::AlignCenter);
    lblPosizione->setFont(QFont(QStringLiteral("Verdana"), 11, QFont::Bold));
    lblPosizione->setFixedSize(80, 28);  // room for a six-digit number

    const QList<QFrame *> groups = {
        buildGroup("shpPulsanti01", {cmdNuovo, cmdSalva, cmdTrova, cmdCercaDisponibili}),
        buildGroup("shpPulsanti02", {cmdFile}),
        buildGroup("shpPulsanti03", {cmdAnteprima, cmdStampa}),
        buildGroup("shpPulsanti04", {cmdPrimo, cmdIndietro, lblPosizione, cmdAvanti, cmdUltimo}),
        buildGroup("shpPulsanti05", {cmdEsporta, cmdSlideShow}),
        buildGroup("shpPulsanti06", {cmdGuida, cmdEsci}),
    };
    // The groups share the width of the panel, with equal gaps between them.
    const int margin = 8;
    int used = 0;
    for (QFrame *g : groups)
        used += g->width();
    // What the groups leave free is divided by the number of gaps. If six groups took 879 pixels
    // together, (995 - 16 - 879) / 5 = 20 would lie between neighbours. The division drops the
    // remainder, so up to 4 spare pixels end up at the right. Groups wider than the panel would
    // give a negative gap and overlap.
    const int gap = (PanelSize.width() - 2 * margin - used) / int(groups.size() - 1);
    int x = margin;
    for (QFrame *g : groups) {
        g->move(x, 8);
        x += g->width() + gap;
    }

    // The editor is the context object of the connections below, so they end with it. The lambdas
    // that capture this use the private part, which the editor owns.
    frmCartoline *editor = q;
    QObject::connect(cmdNuovo, &QAbstractButton::clicked, editor, [editor] { editor->ClearEditor(); });
    QObject::connect(cmdSalva, &QAbstractButton::clicked, editor, [this] { save(); });
    QObject::connect(cmdPrimo, &QAbstractButton::clicked, editor, [this] { navigate(Move::First); });
    QObject::connect(cmdIndietro, &QAbstractButton::clicked, editor, [this] { navigate(Move::Previous); });
    QObject::connect(cmdAvanti, &QAbstractButton::clicked, editor, [this] { navigate(Move::Next); });
    QObject::connect(cmdUltimo, &QAbstractButton::clicked, editor, [this] { navigate(Move::Last); });
    QObject::connect(cmdEsci, &QAbstractButton::clicked, editor, &QWidget::close);
    // From here down to the help button the clicks are passed on as signals. The editor does not
    // know which windows answer them, and a signal without a receiver has no effect.
    QObject::connect(cmdTrova, &QAbstractButton::clicked, editor, &frmCartoline::searchRequested);
    QObject::connect(cmdCercaDisponibili, &QAbstractButton::clicked, editor, &frmCartoline::forSaleRequested);
    QObject::connect(cmdFile, &QAbstractButton::clicked, editor, &frmCartoline::attachmentsRequested);
    QObject::connect(cmdAnteprima, &QAbstractButton::clicked, editor, &frmCartoline::previewRequested);
    QObject::connect(cmdStampa, &QAbstractButton::clicked, editor, &frmCartoline::printRequested);
    QObject::connect(cmdEsporta, &QAbstractButton::clicked, editor, &frmCartoline::exportRequested);
    QObject::connect(cmdSlideShow, &QAbstractButton::clicked, editor, &frmCartoline::slideshowRequested);
    QObject::connect(cmdGuida, &QAbstractButton::clicked, editor, &frmCartoline::helpRequested);
}

void frmCartoline::Private::buildWorkArea()
{
    auto *area = new QFrame(panContainer);
    area->setObjectName(QStringLiteral("shpSezione01"));
    area->setGeometry(8, 68, 979, 578);
    hints->addBackground(area);

    buildPhotoSlot(area, 12, false);
    buildPhotoSlot(area, 300, true);

    lblNome = new ElidedLabel(QStringLiteral("NOME ARCHIVIO BANCONOTE"), area);
    lblNome->setObjectName(QStringLiteral("lblNome"));
    lblNome->setAlignment(Qt::AlignCenter);
    lblNome->setFont(QFont(QStringLiteral("Verdana"), 11, QFont::Bold));
    lblNome->setGeometry(457, 12, 500, 22);
    hints->addBackground(lblNome);

    buildFields(area);
}

// Builds one side's frame, view, number badge and five buttons. The back side repeats the front's
// object names with "02" appended, and connectSlotCommands relies on that suffix to find the
// buttons.
void frmCartoline::Private::buildPhotoSlot(QWidget *area, int top, bool back)
{
    const QString twin = back ? QStringLiteral("02") : QString();
    auto named = [&twin](const char *name) { return QString::fromLatin1(name) + twin; };

    auto *frame = new QFrame(area);
    frame->setObjectName(named("shpFoto"));
    frame->setGeometry(12, top, 374, 268);
    Decoration::hide(frame);

    auto *picture = new PictureBox(area);
    picture->setObjectName(named("imgFoto"));
    // The view sits 4 pixels inside its frame on each side: 374 - 2 * 4 = 366 and 268 - 2 * 4 =
    // 260, which is SlotSize.
    picture->setGeometry(16, top + 4, SlotSize.width(), SlotSize.height());
    hints->addBackground(picture);
    (back ? imgFoto02 : imgFoto) = picture;
    (back ? backSlot : frontSlot) = new PhotoSlot(q->m_context, picture, back ? imgBianco02 : imgBianco, q);

    auto *badge = new QLabel(back ? QStringLiteral("2") : QStringLiteral("1"), area);
    badge->setObjectName(back ? QStringLiteral("ico02") : QStringLiteral("ico01"));
    badge->setProperty("role", QStringLiteral("badge"));
    badge->setAlignment(Qt::AlignCenter);
    badge->setFont(QFont(QStringLiteral("Verdana"), 10, QFont::Bold));
    badge->setGeometry(396, top + 4, 33, 22);
    // The buttons beside it name their side: the number only repeats it.
    Decoration::hide(badge);

    const Command buttons[] = {
        {"btnCaricaFoto", "photo-load", "Carica foto del %1", "Carica una foto esistente."},
        {"btnAcquisisciFoto", "photo-webcam", "Acquisisci foto del %1 da WebCam", "Acquisisci la foto da WebCam."},
        {"btnSalvaFoto", "photo-save", "Salva foto del %1", "Salva la foto su disco."},
        {"btnCancFoto", "photo-delete", "Cancella foto del %1", "Cancella la foto."},
        {"btnZoomFoto", "photo-zoom", "Ingrandisci foto del %1", "Visualizza la foto nelle sue dimensioni reali."},
    };
    const PhotoSide side = back ? PhotoSide::Back : PhotoSide::Front;
    // Buttons follow each other every 39 + 8 = 47 pixels. For the front slot, with top 12, they
    // start at 46, 93, 140, 187 and 234, and the last ends at 273, above the frame's lower edge at
    // 280.
    int y = top + 34;
    for (const Command &c : buttons) {
        PictureButton *button = buildCommand(area, c, IconSize);
        // Replaces the plain name set by buildCommand with the side's own. The accessible name
        // below likewise replaces the title, whose "%1" still has to be filled with the side.
        button->setObjectName(named(c.name));
        button->setAccessibleName(QString::fromUtf8(c.title).arg(AccessibleNames::side(side)));
        button->move(394, y);
        y += IconSize.height() + 8;
    }
    // Has to come last, since it looks up the buttons created in the loop and the slot created
    // above.
    connectSlotCommands(side, area);
}

void frmCartoline::Private::buildFields(QWidget *area)
{
    auto *sfondo = new QFrame(area);
    sfondo->setObjectName(QStringLiteral("shpSfondo"));
    sfondo->setGeometry(446, 42, 521, 524);
    hints->addBackground(sfondo);

    QList<QWidget *> ring;
    for (const FieldPlace &place : FieldPlaces) {
        const FieldDef &def = TScheda::field(place.field);
        QLineEdit *field = nullptr;
        // The value field receives its capacity in the constructor instead of through
        // setMaxLength, which would also cut the normalised amounts the program sets. The separate
        // pointer lets ClearEditor put "0,00" back.
        if (place.field == TScheda::Valore) {
            txtValore = new ValueField(def.capacity, sfondo);
            txtValore->setText(QStringLiteral("0,00"));
            field = txtValore;
        } else {
            field = new QLineEdit(sfondo);
            field->setMaxLength(def.capacity);
        }
        field->setObjectName(QString::fromLatin1(def.control));
        field->setFont(fieldFont());
        FieldHighlight::apply(field);
        if (place.field == TScheda::Anno || place.field == TScheda::Data)
            field->setAlignment(Qt::AlignCenter);
        fields[place.field] = field;
        ring << field;

        // The note row has its caption at the left instead of above, so it gets its own layout and
        // skips the common one. It is already in the field array and the ring by now.
        if (place.field == TScheda::Note) {
            placeNoteRow(sfondo, field);
            continue;
        }
        const int y = FieldsTop + place.row * RowPitch;
        auto *caption = new QLabel(TScheda::caption(place.field), sfondo);
        caption->setProperty("role", QStringLiteral("caption"));
        caption->setFont(captionFont());
        caption->setGeometry(FieldsLeft + place.x, y, place.width, LabelHeight);
        AccessibleNames::nameByCaption(caption, field);
        field->setGeometry(FieldsLeft + place.x, y + LabelHeight + 1, place.width, EditHeight);
    }
    // The editor owns the ring as its QObject parent. The for-sale box is not part of it: Enter in
    // the note goes back to the first field, and Tab reaches the box.
    new EnterRing(ring, q);
}

void frmCartoline::Private::placeNoteRow(QWidget *sfondo, QLineEdit *note)
{
    // Row 10 plus 6 pixels: 8 + 470 + 6 = 484. The edit ends at 510, inside the white area's
    // height of 524. The x and width of the note's table entry are not used.
    const int y = FieldsTop + 10 * RowPitch + 6;
    auto *caption = new QLabel(TScheda::caption(TScheda::Note), sfondo);
    caption->setProperty("role", QStringLiteral("caption"));
    caption->setFont(captionFont());
    caption->setGeometry(FieldsLeft, y, 44, EditHeight);
    caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    AccessibleNames::nameByCaption(caption, note);
    // Measured from FieldsLeft, the edit covers 46 to 361, the icon 375 to 399 and the check box
    // 403 to 503. Widening one means moving those to its right.
    note->setGeometry(FieldsLeft + 46, y, 315, EditHeight);

    auto *forSaleIcon = new QLabel(sfondo);
    forSaleIcon->setObjectName(QStringLiteral("icoInVendita"));
    forSaleIcon->setPixmap(SharedIcons::named("for-sale").pixmap(24, 24));
    forSaleIcon->setGeometry(FieldsLeft + 375, y + 1, 24, 24);
    Decoration::hide(forSaleIcon);

    chkInVendita = new QCheckBox(TScheda::caption(TScheda::InVendita), sfondo);
    chkInVendita->setObjectName(QStringLiteral("chkInVendita"));
    chkInVendita->setFont(QFont(QStringLiteral("Verdana"), 10, QFont::Bold));
    chkInVendita->setGeometry(FieldsLeft + 403, y, 100, EditHeight);
    hints->setHint(chkInVendita, QStringLiteral("Spunta questa casella per annotare che la banconota è in vendita."));
}

void frmCartoline::Private::buildStatusLine()
{
    auto *bar = new QFrame(panContainer);
    bar->setObjectName(QStringLiteral("shpInfo"));
    bar->setGeometry(8, 652, 979, 32);
    hints->addBackground(bar);

    panInfo->setParent(bar);
    panInfo->setObjectName(QStringLiteral("panInfo"));
    panInfo->setFont(QFont(QStringLiteral("Tahoma"), 12));
    // The width is 955 - 136 - 12 = 807, so the hint line ends at x = 819, short of the statistics
    // button, which starts at 979 - 136 - 3 = 840.
    panInfo->setGeometry(12, 0, 955 - StatisticsPictureSize.width() - 12, 32);
    panInfo->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);

    // The toolbar is full: the statistics of the archive sit at the bar's end.
    PictureButton *cmdStatistiche = buildCommand(
        bar,
        {"cmdStatistiche", ":/pictures/statistics-wide.png", "Statistiche", "Visualizza le statistiche dell'archivio."},
        StatisticsPictureSize);
    cmdStatistiche->move(bar->width() - StatisticsPictureSize.width() - 3,
                         (bar->height() - StatisticsPictureSize.height()) / 2);
    QObject::connect(cmdStatistiche, &QAbstractButton::clicked, q, &frmCartoline::statisticsRequested);

    // The gallery sits to its left, over the end of the hint line, which
    // stays as it was: the longest hint ends well before it.
    PictureButton *cmdGalleria = buildCommand(bar,
                                              {"cmdGalleria", ":/pictures/gallery-wide.png", "Galleria",
                                               "Mostra le foto delle schede dell'archivio in una griglia."},
                                              GalleryPictureSize);
    cmdGalleria->move(cmdStatistiche->x() - GalleryPictureSize.width() - 6, cmdStatistiche->y());
    // The gallery button starts at 840 - 112 - 6 = 722 and overlaps the hint label up to 819.
    // Raising it keeps it above the label, so that it is visible and receives the clicks there.
    cmdGalleria->raise();
    QObject::connect(cmdGalleria, &QAbstractButton::clicked, q, &frmCartoline::galleryRequested);
}

// These labels are never seen: they store text that other methods read back, such as the archive
// path and the attachment names.
QLabel *frmCartoline::Private::hiddenLabel(const QString &name, const QString &designText)
{
    auto *label = new QLabel(designText, panContainer);
    label->setObjectName(name);
    label->hide();
    return label;
}

void frmCartoline::Private::buildHiddenControls()
{
    lblFile = hiddenLabel(QStringLiteral("lblFile"), QString());
    for (int i = 0; i < AttachmentCount; ++i) {
        // Each label starts with its field's name as text. That is not card data, and ClearEditor
        // removes it when the window is first shown.
        const QString name = QString::fromLatin1(TScheda::Fields[TScheda::File01 + i].name);
        attachments[i] = hiddenLabel(QStringLiteral("lbl") + name, name);
    }

    // Saving takes the focus here, so the field being edited is left first.
    // A hidden widget cannot take the focus: this one is shown at no size
    // instead, and Tab never reaches it.
    btnFocus = new QPushButton(panContainer);
    btnFocus->setObjectName(QStringLiteral("btnFocus"));
    btnFocus->setFocusPolicy(Qt::NoFocus);
    btnFocus->setGeometry(0, 0, 0, 0);
    // No control for the user: a screen reader would list a button nobody can see.
    btnFocus->setAccessibleName(QStringLiteral("Salva scheda"));
    Decoration::hide(btnFocus);
}

// Two hidden boxes hold the placeholder pictures. The slots copy from them to show an empty side,
// and the pair is also handed to CardPhotos on loading and writing.
void frmCartoline::Private::buildPlaceholders()
{
    imgBianco = new PictureBox(panContainer);
    imgBianco->setObjectName(QStringLiteral("imgBianco"));
    imgBianco->setPicture(placeholder(":/pictures/placeholder-front.png", QColor(Palette::SkyBlue)));
    imgBianco->hide();
    imgBianco02 = new PictureBox(panContainer);
    imgBianco02->setObjectName(QStringLiteral("imgBianco02"));
    imgBianco02->setPicture(placeholder(":/pictures/placeholder-back.png", QColor(0xB0, 0xE0, 0xE6)));
    imgBianco02->hide();
}

// Loading, writing and deleting a photo act on the slot directly. The webcam and zoom buttons emit
// a signal with the side, since those windows are opened outside the editor.
void frmCartoline::Private::connectSlotCommands(PhotoSide side, QWidget *area)
{
    const QString twin = side == PhotoSide::Back ? QStringLiteral("02") : QString();
    // Finds a button by name among the area's direct children. A misspelt name gives a null
    // pointer, and the connection then fails at run time with no more than a Qt warning.
    auto button = [area, &twin](const char *name) {
        return area->findChild<QAbstractButton *>(QString::fromLatin1(name) + twin, Qt::FindDirectChildrenOnly);
    };
    PhotoSlot *photoSlot = slot(side);
    frmCartoline *editor = q;
    QObject::connect(button("btnCaricaFoto"), &QAbstractButton::clicked, photoSlot, &PhotoSlot::load);
    QObject::connect(button("btnSalvaFoto"), &QAbstractButton::clicked, photoSlot, &PhotoSlot::writeToFile);
    QObject::connect(button("btnCancFoto"), &QAbstractButton::clicked, photoSlot, &PhotoSlot::showPlaceholder);
    QObject::connect(button("btnAcquisisciFoto"), &QAbstractButton::clicked, editor,
                     [editor, side] { emit editor->webcamRequested(side); });
    QObject::connect(button("btnZoomFoto"), &QAbstractButton::clicked, editor,
                     [editor, side] { emit editor->zoomRequested(side); });
}

// ---- showing cards ----

qint64 frmCartoline::Private::currentNumber() const
{
    const QString text = q->cardNumber();
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    if (!ok || number < 1)
        throw ArchiveAccessError();
    return number;
}

// The photos are named after the card they belong to.
void frmCartoline::Private::showNumber(const QString &number)
{
    // Compared before the label changes, so that the signal goes out for a real change alone:
    // pressing First while card 1 is shown stays quiet. The label is set before the signal, and a
    // receiver calling cardNumber() already gets the new number.
    const bool changed = lblPosizione->text() != number;
    lblPosizione->setText(number);
    if (changed)
        emit q->cardNumberChanged();
    imgFoto->setAccessibleName(AccessibleNames::photo(PhotoSide::Front, number));
    imgFoto02->setAccessibleName(AccessibleNames::photo(PhotoSide::Back, number));
}

// Opens the archive for this one command, works out the target from the number on screen and the
// current card count, and reads the record if there is one to show. The screen is touched after
// the archive is closed, so an error on the way leaves the displayed card as it was and the file
// is not held open behind a message.
void frmCartoline::Private::navigate(Move move)
{
    const WaitCursor busy;
    try {
        TArchivio archive;
        archive.OpenOrCreate(q->archivePath());
        const Step step = navigationStep(move, currentNumber(), archive.Count());
        if (step.kind == Step::Read)
            card.assign(archive.ReadCard(step.card));
        archive.Close();

        switch (step.kind) {
        case Step::Read: showCard(card, step.card); break;
        case Step::EmptyArchive:
            // On an empty archive Next also drops the card number, which makes the contents a new
            // card: the next save appends it. The other moves leave the number alone.
            if (move == Move::Next)
                showNumber(QString());
            q->m_context.dialogs->notice(q, Dialogs::Icon::Information,
                                         QStringLiteral("L'archivio non contiene nessuna scheda."));
            break;
        case Step::Nothing: break;
        }
    } catch (const ArchiveAccessError &error) {
        reportArchiveFailure(error);
    }
}

void frmCartoline::Private::showCard(const TScheda &shown, qint64 number)
{
    for (int f = 0; f < FieldCount; ++f) {
        fields[f]->setText(shown.text(TScheda::Field(f)));
        fields[f]->setCursorPosition(0);  // a long text shows its beginning
    }
    // A flag that is neither yes nor no has no tick of its own, so the box keeps its present
    // state.
    switch (shown.forSale()) {
    case TScheda::Flag::Yes: chkInVendita->setChecked(true); break;
    case TScheda::Flag::No: chkInVendita->setChecked(false); break;
    case TScheda::Flag::Other: break;
    }
    for (int i = 0; i < AttachmentCount; ++i)
        attachments[i]->setText(shown.text(TScheda::Field(TScheda::File01 + i)));
    // The number must be set before the photos are loaded, because loadPhotos looks them up by the
    // number it reads back from the label.
    showNumber(QString::number(number));
    loadPhotos();
}

void frmCartoline::Private::setSlots(const PhotoPair &pair)
{
    frontSlot->setPhoto(pair.front);
    backSlot->setPhoto(pair.back);
}

void frmCartoline::Private::loadPhotos()
{
    // The pair goes into the call holding the photos now on screen, and the slots take it as the
    // call leaves it. One target size serves both sides because the two views have the same
    // dimensions.
    PhotoPair pair = shownPhotos();
    CardPhotos::LoadCardPhotos(q->m_context.programFolder, q->archiveName(), q->cardNumber(), pair, placeholders(),
                               frontSlot->shownSize());
    setSlots(pair);
}

void frmCartoline::Private::reportArchiveFailure(const ArchiveAccessError &error)
{
    q->m_context.dialogs->notice(q, Dialogs::Icon::Error, error.text());
}

// ---- saving ----

bool frmCartoline::Private::requiredFieldsFilled()
{
    // Stops at the first gap, so the user gets one message at a time and lands in the field it is
    // about. The text is trimmed first, and a field of blanks counts as empty.
    for (const RequiredField &required : RequiredFields) {
        QLineEdit *field = edit(required.field);
        if (TextRules::trimmed(field->text()).isEmpty()) {
            q->m_context.dialogs->notice(q, Dialogs::Icon::Warning, QString::fromUtf8(required.message));
            field->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    return true;
}

// The edits and attachment labels whose text the code page cannot hold as it is.
QList<TScheda::Field> frmCartoline::Private::fieldsWithStandIns() const
{
    QList<TScheda::Field> found;
    // Runs over edits and attachments in field order and skips the flag, which has no text.
    // Because of that order the first entry found is an edit whenever any edit is affected, which
    // standInsAccepted uses.
    for (int f = 0; f <= TScheda::Desc03; ++f) {
        if (f == TScheda::InVendita)
            continue;
        const QString text = q->fieldText(TScheda::Field(f));
        if (Cp1252::storedForm(text) != text)
            found << TScheda::Field(f);
    }
    return found;
}

// Nothing is lost without a word: the user agrees to the stand-ins first.
bool frmCartoline::Private::standInsAccepted(const QList<TScheda::Field> &fields)
{
    if (fields.isEmpty())
        return true;
    if (q->m_context.dialogs->question(q, standInQuestion(fields)))
        return true;
    // After a refusal the focus goes to the first affected edit. If only attachments are affected
    // there is no visible edit for them here, so the focus is not moved.
    if (fields.front() < FieldCount)
        edit(fields.front())->setFocus(Qt::OtherFocusReason);
    return false;
}

// What is on screen is then what the archive holds.
void frmCartoline::Private::showStandIns(const QList<TScheda::Field> &fields)
{
    for (TScheda::Field f : fields) {
        if (f < FieldCount)
            edit(f)->setText(Cp1252::storedForm(edit(f)->text()));
        else
            attachment(f)->setText(Cp1252::storedForm(attachment(f)->text()));
    }
}

// Copies the screen into the shared record buffer: the text edits, the flag, then the attachment
// labels. Whatever setText and setForSale do not overwrite stays from the card that was in the
// buffer before.
void frmCartoline::Private::pack()
{
    for (int f = 0; f < FieldCount; ++f)
        card.setText(TScheda::Field(f), fields[f]->text());
    card.setForSale(chkInVendita->isChecked());
    for (int i = 0; i < AttachmentCount; ++i)
        card.setText(TScheda::Field(TScheda::File01 + i), attachments[i]->text());
}

void frmCartoline::Private::writePhotos()
{
    PhotoPair pair = shownPhotos();
    // Archive name and card number identify the photos, so a new card must already have its number
    // on screen. The slots afterwards show the pair as the call leaves it.
    CardPhotos::WriteCardPhotos(q->m_context.programFolder, q->archiveName(), q->cardNumber(), pair, placeholders());
    setSlots(pair);
}

// Runs the checks before the archive is opened, so a refusal by the user changes nothing on disk.
// Then the record is written, the number and stored texts are shown, the archive is closed, and
// the photos follow last. If the archive fails, the jump to the handler skips the photos and the
// success message.
void frmCartoline::Private::save()
{
    // Leaving the value field triggers its normalising to two decimals, so the checks and pack
    // below see the final amount. OtherFocusReason matters here: the field ignores popup and
    // window-activation reasons.
    btnFocus->setFocus(Qt::OtherFocusReason);
    if (!requiredFieldsFilled())
        return;
    // Collected before writing and kept, since the same list is needed twice: for the question now
    // and for updating the screen once the card is stored.
    const QList<TScheda::Field> replaced = fieldsWithStandIns();
    if (!standInsAccepted(replaced))
        return;
    const WaitCursor busy;
    try {
        TArchivio archive;
        archive.OpenOrCreate(q->archivePath());
        // Read before showNumber changes the label. This value decides between rewriting and
        // appending, and later which message is shown. With card 12 on screen, record 12 is
        // overwritten; with an empty label, 0 leads to an append.
        const qint64 shown = currentNumber();
        pack();
        if (shown > 0)
            archive.WriteCard(shown, card.bytes());
        else
            archive.AppendCard(card.bytes());
        // An appended card gets its number here, taken from the archive's position after the
        // write. writePhotos depends on it, and a second save then rewrites this card instead of
        // adding another.
        showNumber(QString::number(archive.position()));
        showStandIns(replaced);
        // Closed before the photos and the message, so the archive file is not kept open while the
        // message waits for an answer.
        archive.Close();
        writePhotos();
        q->m_context.dialogs->notice(
            q, Dialogs::Icon::Information,
            shown > 0 ? QStringLiteral("Le modifiche apportate alla scheda corrente sono state salvate in archivio.")
                      : QStringLiteral("La scheda corrente è stata inserita in archivio."));
    } catch (const ArchiveAccessError &error) {
        reportArchiveFailure(error);
    }
}

// ---- the window ----

frmCartoline::frmCartoline(const AppContext &context, QWidget *parent)
    : QWidget(parent), d(std::make_unique<Private>(this)), m_context(context)
{
    // Called from the body, when d and m_context are both set: the photo slots copy the context
    // while they are being built.
    d->build();
    setWindowState(Qt::WindowMaximized);
}

// Out of line: Private is complete only here.
frmCartoline::~frmCartoline() = default;

// Stores path and name in their labels and does nothing else. No file is opened here, since
// navigating and saving open the archive themselves, and the card on screen with its number stays
// as it is.
void frmCartoline::setArchive(const QString &archivePath, const QString &archiveName)
{
    d->lblFile->setText(archivePath);
    d->lblNome->setText(archiveName);
}

QString frmCartoline::archivePath() const
{
    return TextRules::trimmed(d->lblFile->text());
}

QString frmCartoline::archiveName() const
{
    return TextRules::trimmed(d->lblNome->text());
}

// Empty for a new card. The label is the one place the number is kept, so what the user sees and
// what saving uses cannot differ.
QString frmCartoline::cardNumber() const
{
    return TextRules::trimmed(d->lblPosizione->text());
}

void frmCartoline::ClearEditor()
{
    for (QLineEdit *field : d->fields)
        field->clear();
    // The loop above has emptied this field too, so the starting amount has to be put back after
    // it.
    d->txtValore->setText(QStringLiteral("0,00"));
    d->chkInVendita->setChecked(false);
    for (QLabel *label : d->attachments)
        label->clear();
    d->setSlots(d->placeholders());
    // Without a number the next save appends a card. The record buffer is not cleared here.
    d->showNumber(QString());
    d->edit(TScheda::Denominazione)->setFocus(Qt::OtherFocusReason);
}

// The receiver is the connection's context, so the callback stops when the receiver is destroyed.
// It gets no argument and can ask cardNumber() for the new value.
void frmCartoline::watchCardNumber(QObject *receiver, std::function<void()> changed)
{
    connect(this, &frmCartoline::cardNumberChanged, receiver, std::move(changed));
}

// Shows a card the caller has already read, without opening the archive. The number must be that
// card's number in the archive set here, because the photos are looked up by it and the next save
// overwrites the record with that number.
void frmCartoline::showRecord(const TScheda &card, qint64 number)
{
    const WaitCursor busy;
    d->showCard(card, number);
}

// Returns the text as it stands on screen, unsaved edits included. The for-sale flag has no text
// and gives an empty string; forSale() reports it instead.
QString frmCartoline::fieldText(TScheda::Field field) const
{
    if (field < FieldCount)
        return d->edit(field)->text();
    if (field >= TScheda::File01 && field <= TScheda::Desc03)
        return d->attachment(field)->text();
    return {};
}

bool frmCartoline::forSale() const
{
    return d->chkInVendita->isChecked();
}

void frmCartoline::setAttachmentText(TScheda::Field field, const QString &text)
{
    // Other fields are ignored, so this call cannot alter the visible edits. The text reaches the
    // archive at the next save.
    if (field >= TScheda::File01 && field <= TScheda::Desc03)
        d->attachment(field)->setText(text);
}

QImage frmCartoline::photo(PhotoSide side) const
{
    return d->slot(side)->photo().picture();
}

// Changes the slot on screen; the picture is written with the card at the next save.
void frmCartoline::setPhoto(PhotoSide side, const QImage &picture)
{
    d->slot(side)->setPhoto(picture);
}

void frmCartoline::closeEvent(QCloseEvent *event)
{
    // Sent while the editor still exists and before the close is accepted, so receivers can still
    // read the card from it. The close then goes ahead whatever they do.
    emit closed();
    event->accept();
}

void frmCartoline::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A show requested by the program starts with an empty new card, so showRecord has to be
    // called after show() or its card is wiped. Spontaneous events, such as restoring a minimised
    // window, keep the card being edited.
    if (!event->spontaneous())
        ClearEditor();
}
