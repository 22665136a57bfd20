#pragma once

#include "ui/MirelDialog.h"

struct UpdateOffer;

// Offers a newer release: its version, notes and a button to its download page. Only the buttons
// close it.
class UpdateDialog : public MirelDialog
{
    Q_OBJECT
public:
    // Notes taller than this scroll inside their box.
    static constexpr int NotesMaxHeight = 240;

    UpdateDialog(const UpdateOffer &offer, QWidget *parent);

    static void present(const UpdateOffer &offer, QWidget *parent);
};
