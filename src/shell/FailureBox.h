#pragma once

#include <exception>

class Dialogs;
class QWidget;

// A failure that no window reports in its own words: its own text in a plain box.
namespace FailureBox {
void show(Dialogs *dialogs, QWidget *parent, const std::exception &failure);
}
