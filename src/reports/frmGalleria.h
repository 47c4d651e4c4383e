#pragma once

#include "ui/AppContext.h"

#include <QWidget>

#include <vector>

class CardOnScreen;
class GalleryDelegate;
class GalleryModel;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QSlider;

// The gallery: the photos of an archive's cards (or of a list's) in a grid,
// front or back, in three sizes, with a filter over denomination, year and
// country, and their illustrated catalogue. Double-click or Enter recalls a card into the editor as the lists
// do, and the selection follows the card the editor shows. Modeless.
class frmGalleria : public QWidget {
    Q_OBJECT
public:
    frmGalleria(const AppContext &context, CardOnScreen &editor, QWidget *parent = nullptr);
    ~frmGalleria() override;

    // A gallery window of `owner`, deleted when closed, shown with its cards.
    static frmGalleria *open(const AppContext &context, CardOnScreen &editor, QWidget *owner,
                             const std::vector<qint64> *only = nullptr, bool deliver = true);

    // Reads the editor's archive: every card, or just those numbered in `only`;
    // the first block at once, the rest appended as it is read. A failure is
    // shown with the archive-access message.
    void showCards(const std::vector<qint64> *only = nullptr);
    // False only scans on a recall, as a list opened for another caller does.
    void setRecallDelivers(bool deliver) { m_deliver = deliver; }

    GalleryModel &model() const { return *m_model; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void recallRow(int row);
    // "Stampa catalogo": the cards the grid shows, in its order.
    void printCatalogue();
    void followEditor();
    void applySize(int step);
    void scheduleVisible();
    void updateVisible();
    void updateCount();

    AppContext m_context;
    CardOnScreen &m_editor;
    GalleryModel *m_model;
    GalleryDelegate *m_delegate;
    QListView *m_lstGalleria;
    QLineEdit *m_txtFiltro;
    QCheckBox *m_chkRetro;
    QSlider *m_sldDimensione;
    QLabel *m_lblConteggio;
    bool m_deliver = true;
    bool m_visiblePending = false;
};
