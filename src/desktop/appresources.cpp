#include "desktop/appresources.h"

// Q_INIT_RESOURCE must be used outside any namespace.
static void registerAppResources()
{
    Q_INIT_RESOURCE(app);
}

void initAppResources()
{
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

void useStandardIconTheme()
{
    // A desktop that names no icon theme (a bare X session) leaves Qt with
    // "hicolor", which has no message-box or arrow icons, and Qt then draws
    // dated ones of its own.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
}
