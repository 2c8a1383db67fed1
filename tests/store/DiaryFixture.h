#pragma once
// A program folder in a temporary directory, the clock fixed at 7 April 2004 13:45:10 and the
// value settings at their defaults: the base of the month-file, day-grid and profile tests.
#include "common/TestSeams.h"
#include "store/Clock.h"
#include "store/CodePage.h"
#include "store/Settings.h"
#include "store/cIniFile.h"
#include "store/mGlobSub.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

// Readable QString values in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

class DiaryFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        Paths::SetProgramFolder(tmp.path());
        QDir().mkpath(Paths::GetDataRoot());
        Paths::SetDataDirectory(Paths::GetDataRoot());
        ValueSettings() = GlobalValueSettings();
        Settings().defaultTimes.clear();
    }
    void TearDown() override { ValueSettings() = GlobalValueSettings(); }
    ScopedClock clock{QDateTime(QDate(2004, 4, 7), QTime(13, 45, 10))};
    QString dataPath(const QString &name) const { return Paths::DataDirectory() + name; }
    static QByteArray readBytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void writeBytes(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // cp1252 text with "\n" turned into CR LF.
    static QByteArray crlf(const QString &text)
    {
        return CodePage::encode(QString(text).replace(QLatin1Char('\n'), QLatin1String("\r\n")));
    }
    QTemporaryDir tmp;
};
