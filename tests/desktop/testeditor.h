#pragma once

#include "desktop/editorwindow.h"
#include "desktop/stampelwatch.h"
#include "model/brandmerk.h"

#include <QStringList>

// The smallest editor window a test can put into the main window's frame: it
// owns a stampel and answers close requests as the test says, noting each
// request in a log shared by the editors of one test.
class TestEditor : public TEditorWindow
{
public:
    explicit TestEditor(const QString &name, QStringList *closeLog = nullptr, bool refuse = false)
        : m_closeLog(closeLog)
        , m_refuse(refuse)
    {
        setWindowTitle(QStringLiteral("Stampel - ") + name);
        m_brandmerk.SetFileName(QStringLiteral("/stampels/") + name + QStringLiteral(".bmk"));
        m_brandmerk.Changed(0);  // as if just loaded
    }

    TBrandmerk *Brandmerk() const override { return &m_brandmerk; }
    StampelWatch *Watch() const override { return &m_watch; }
    void setRefuse(bool refuse) { m_refuse = refuse; }
    int closeRequests() const { return m_closeRequests; }

protected:
    bool queryClose() override
    {
        ++m_closeRequests;
        if (m_closeLog)
            m_closeLog->append(windowTitle() + (m_refuse ? QStringLiteral(": refused") : QStringLiteral(": closed")));
        return !m_refuse;
    }

private:
    mutable TBrandmerk m_brandmerk;
    mutable StampelWatch m_watch{&m_brandmerk}; // after the stampel: goes first
    QStringList *m_closeLog;
    bool m_refuse;
    int m_closeRequests = 0;
};
