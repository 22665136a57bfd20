/*
 * Registers the fonts and assets resources once per process.
 */
#include "ui/Resources.h"

#include <QtGlobal>

void ensureAppResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(fonts);
        Q_INIT_RESOURCE(assets);
        return true;
    }();
    Q_UNUSED(done);
}
