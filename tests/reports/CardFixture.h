#pragma once

#include "editor/frmCartoline.h"
#include "storage/TScheda.h"
#include "support/ScriptedDialogs.h"
#include "ui/AppContext.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include <memory>

// An editor on the archive "Europa" in a temporary program folder, for the card print tests.
struct CardFixture {
    CardFixture()
    {
        context.programFolder = dir.path() + QLatin1Char('/');
        context.dialogs = &dialogs;
        editor = std::make_unique<frmCartoline>(context);
        editor->setArchive(context.path(QStringLiteral("Europa.nmt")), QStringLiteral("Europa"));
        editor->ClearEditor();
    }

    QLineEdit *field(TScheda::Field f) const
    {
        return editor->findChild<QLineEdit *>(QLatin1String(TScheda::field(f).control));
    }
    void setField(TScheda::Field f, const QString &text) const { field(f)->setText(text); }

    // Every text field of the card with a text that names it: "Testo <field>".
    void fillEveryField() const
    {
        for (int f = 0; f < TScheda::TextFieldCount; ++f)
            setField(TScheda::Field(f), QStringLiteral("Testo %1").arg(QLatin1String(TScheda::Fields[f].name)));
    }

    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    AppContext context;
    std::unique_ptr<frmCartoline> editor;
};

// A picture of one colour.
inline QImage plainPicture(int width, int height, const QColor &colour)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}
