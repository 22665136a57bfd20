#pragma once

#include <qcoro/qcorotask.h>

class QDialog;

// Opens a dialog without a nested event loop and completes with its result; Rejected when the dialog
// is destroyed before it finished. The dialog is deleted afterwards.
QCoro::Task<int> runDialog(QDialog *dialog);
