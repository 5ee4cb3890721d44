#include "desktop/appresources.h"

#include <QApplication>
#include <QProxyStyle>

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

namespace {

// Buttons of message boxes and dialogs carry icons only where the desktop's
// theme has them; Qt's own stand-ins are dated bullets that no current
// desktop shows.
class ThemeButtonIcons : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons && !QIcon::hasThemeIcon(QStringLiteral("dialog-ok")))
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

void useStandardIconTheme()
{
    if (!dynamic_cast<ThemeButtonIcons *>(QApplication::style()))
        QApplication::setStyle(new ThemeButtonIcons);
    // A desktop that names no icon theme (a bare X session) leaves Qt with
    // "hicolor", which has no message-box or arrow icons, and Qt then draws
    // dated ones of its own.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
}
