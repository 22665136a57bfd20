#pragma once

#include "ui/MirelDialog.h"

// The notice shown on the home page after the PC bridge stopped itself for inactivity: a tap
// outside does not close it; "다시 연결" starts the bridge again (not awaited), "닫기" closes.
class EnergySavingDialog : public MirelDialog
{
    Q_OBJECT
public:
    explicit EnergySavingDialog(QWidget *parent);

    // Shows the notice over `parent` unless one is already shown there.
    static void present(QWidget *parent);
};
