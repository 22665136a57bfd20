#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class QDialog;
class QFileDialog;

// Opens a dialog without a nested event loop and completes with its result; Rejected when the dialog
// is destroyed before it finished. The dialog is deleted afterwards.
QCoro::Task<int> runDialog(QDialog *dialog);

// runDialog for a file dialog: the first selected path when it was accepted with one, otherwise
// nothing.
QCoro::Task<std::optional<QString>> runFileDialog(QFileDialog *dialog);
