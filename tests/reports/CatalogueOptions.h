/*
 * Drives a modal dialog from a test without a user: a queued callback finds the window and clicks
 * its controls.
 */
#pragma once

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

// Answers the catalogue's options window once it shows: `cardsPerPage` and "Stampa", or "Annulla" for 0.
inline void answerCatalogueOptions(int cardsPerPage)
{
    // Call this before opening the window; the zero timer then fires inside the window's own event
    // loop.
    QTimer::singleShot(0, [cardsPerPage] {
        QWidget *options = QApplication::activeModalWidget();
        QVERIFY(options && options->objectName() == QLatin1String("frmStampaCatalogo"));
        if (cardsPerPage > 0)
            options->findChild<QRadioButton *>(QStringLiteral("optSchede%1").arg(cardsPerPage))->click();
        const char *button = cardsPerPage > 0 ? "btnStampa" : "btnAnnulla";
        QTest::mouseClick(options->findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
    });
}
