#pragma once

#include "storage/TScheda.h"
#include "ui/AppContext.h"
#include "ui/CardOnScreen.h"

#include <QImage>
#include <QWidget>

#include <memory>

class QLabel;

// The record editor: one card of the open archive at a time. Its state lives
// in its controls (lblFile, lblNome, lblPosizione, the twenty edits, the
// check box, the attachment labels and the two photo slots).
class frmCartoline : public QWidget, public CardOnScreen {
    Q_OBJECT
public:
    explicit frmCartoline(const AppContext &context, QWidget *parent = nullptr);
    ~frmCartoline() override;

    // Hand-over from the archive catalogue: lblFile and lblNome.
    void setArchive(const QString &archivePath, const QString &archiveName);
    QString archivePath() const override;  // lblFile, trimmed
    QString archiveName() const override;  // lblNome, trimmed
    QString cardNumber() const override;   // lblPosizione, trimmed; empty for a new card

    void ClearEditor();
    // Writes a card into the controls as showing a card does (fields, flag,
    // attachment labels, number) and loads its photos.
    void showRecord(const TScheda &card, qint64 number) override;
    void watchCardNumber(QObject *receiver, std::function<void()> changed) override;

    // The card on screen as the controls hold it (untrimmed): one of the twenty
    // edits or one of the six attachment labels (File01 .. Desc03).
    QString fieldText(TScheda::Field field) const override;
    bool forSale() const;
    // The attachments window writes the six attachment labels back.
    void setAttachmentText(TScheda::Field field, const QString &text);

    // The pictures of the two photo slots; the webcam import writes one.
    // A picture set here has no file behind it: saving encodes it once.
    QImage photo(PhotoSide side) const override;
    void setPhoto(PhotoSide side, const QImage &picture) override;

signals:
    // The editor was closed (cmdEsci or the title bar); the shell shows the launcher.
    void closed();
    // Toolbar commands whose windows live in other layers; the shell opens them
    // modally with the editor as owner.
    void searchRequested();       // cmdTrova
    void forSaleRequested();      // cmdCercaDisponibili
    void attachmentsRequested();  // cmdFile
    void previewRequested();      // cmdAnteprima
    void printRequested();        // cmdStampa
    void exportRequested();       // cmdEsporta
    void slideshowRequested();    // cmdSlideShow
    void galleryRequested();      // cmdGalleria, beside cmdStatistiche
    void statisticsRequested();   // cmdStatistiche, at the end of the status bar
    // lblPosizione took another number (or none).
    void cardNumberChanged();
    // Photo slot commands whose windows live in the media layer.
    void zoomRequested(frmCartoline::PhotoSide side);    // btnZoomFoto, btnZoomFoto02
    void webcamRequested(frmCartoline::PhotoSide side);  // btnAcquisisciFoto, btnAcquisisciFoto02
    void helpRequested();                                // cmdGuida

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
    AppContext m_context;
};
