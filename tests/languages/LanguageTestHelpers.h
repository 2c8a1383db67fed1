#pragma once
// A private program folder per test, with language files written in a chosen code page.
#include "store/CodePage.h"
#include "store/Settings.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>
#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

class ProgramFolderFixture
{
  public:
    ProgramFolderFixture()
    {
        Paths::SetProgramFolder(dir.path() + QStringLiteral("/"));
        ResetSettingsStore();
    }
    ~ProgramFolderFixture() { ResetSettingsStore(); }

    QString path(const QString &name) const { return dir.path() + QStringLiteral("/") + name; }

    void writeBytes(const QString &name, const QByteArray &bytes) const
    {
        QFile f(path(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    // An INI text (lines joined with CR LF) encoded in `codePage`.
    void writeIni(const QString &name, const QStringList &lines, int codePage = 1252) const
    {
        writeBytes(name,
                   CodePage::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), codePage));
    }
    QByteArray readBytes(const QString &name) const
    {
        QFile f(path(name));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    QTemporaryDir dir;
};
