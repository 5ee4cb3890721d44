/*
 * Registers the editing windows' built-in pictures once and builds named icons from them.
 */
#include "desktop/editorresources.h"

// Q_INIT_RESOURCE must be used outside any namespace.
static void registerEditorResources()
{
    Q_INIT_RESOURCE(editor);
}

void initEditorResources()
{
    static const bool registered = (registerEditorResources(), true);
    Q_UNUSED(registered);
}

QIcon editorIcon(const QString &name, int size)
{
    initEditorResources();
    QIcon icon;
    // Two files per icon, so size 16 loads ":/editor/NAME-16.png" and ":/editor/NAME-32.png".
    for (int drawn : {size, 2 * size})
        icon.addFile(QStringLiteral(":/editor/%1-%2.png").arg(name).arg(drawn), QSize(drawn, drawn));
    return icon;
}
