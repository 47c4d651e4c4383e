#pragma once

#include "storage/Photo.h"

#include <QString>

class QWidget;
struct AppContext;

// Writes a picture to a file the user chooses: the save dialog offers
// "Foto.jpg", an existing file is replaced only after a Yes, and the format
// follows the chosen name's extension. Shows no message of its own.
namespace SavePictureDialog {

enum class Outcome {
    NotWritten,  // cancelled, refused to replace, or an extension that names no format
    Written,
    Failed,  // the file could not be created or written
};

Outcome run(const AppContext &context, QWidget *parent, const Photo &photo);

}  // namespace SavePictureDialog
