#pragma once

#include "storage/AttachmentFolder.h"
#include "storage/TScheda.h"
#include "ui/AppContext.h"

#include <QDialog>

#include <array>

class QAbstractButton;
class QFrame;
class QLabel;
class QLineEdit;
class frmCartoline;

// Edits the three attachment slots of the card on screen. Browsing copies
// the chosen file into the attachments folder at once; the names and
// descriptions go back to the editor only through "Applica e chiudi".
class frmAllegaCartella : public QDialog {
    Q_OBJECT
public:
    static constexpr int SlotCount = 3;

    frmAllegaCartella(const AppContext &context, frmCartoline &editor, QWidget *parent = nullptr);

    // Opens a new window owned by the editor, filled with the card's slots,
    // and waits until it closes.
    static void showFor(const AppContext &context, frmCartoline &editor);

    // The caption of an attachment field's edit ("Nome 1° file allegato:").
    static QString slotCaption(TScheda::Field field);

    // The caller tag (hidden lblMemory); only "cartoline" lets the values reach the editor.
    void setCallerTag(const QString &tag);
    QString callerTag() const;
    // Fills the three slots from the editor's attachment labels, trimmed.
    void takeSlotsFromEditor();

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Slot {
        QLineEdit *txtFile = nullptr;
        QLineEdit *txtDesc = nullptr;
        QAbstractButton *btnApri = nullptr;
    };

    QFrame *buildSlot(int n);
    void buildButtons();
    QString slotName(int n) const;
    void txtFileChange(int n);
    void btnSfogliaClick(int n);
    void btnApriClick(int n);
    void imgCancellaClick(int n);
    void btnApplicaClick();

    AppContext m_context;
    frmCartoline &m_editor;
    AttachmentFolder m_folder;
    std::array<Slot, SlotCount> m_slots;
    QLabel *m_lblMemory = nullptr;
};
