#pragma once

#include <QString>
#include <QByteArray>
#include <exception>

// The one error type of the core. Its message is complete and meant for the
// user as it stands (it names the file concerned); the windows show it, the
// command-line tool prints it.
class StampelError : public std::exception
{
public:
    explicit StampelError(QString message)
        : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
