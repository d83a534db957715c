#include "resources/Resources.h"

#include <QtCore/qglobal.h>

// Q_INIT_RESOURCE declares the generated registration function at the point of use,
// so it has to run outside the project namespace.
static bool registerImages()
{
    Q_INIT_RESOURCE(images);
    return true;
}

namespace norvalis {

void norvalisInitResources()
{
    static const bool registered = registerImages();
    (void)registered;
}

} // namespace norvalis
