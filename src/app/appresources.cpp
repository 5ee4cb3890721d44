/*
 * Registers the compiled-in "app" resources once and builds the program icon from them in eight
 * sizes.
 */
#include "app/appresources.h"

// Q_INIT_RESOURCE must be used outside any namespace.
static void registerAppResources()
{
    Q_INIT_RESOURCE(app);
}

void initAppResources()
{
    // A function-local static runs the registration on the first call only.
    static const bool registered = (registerAppResources(), true);
    Q_UNUSED(registered);
}

QIcon programIcon()
{
    initAppResources();
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/app/icon-%1.png").arg(size), QSize(size, size));
    return icon;
}
