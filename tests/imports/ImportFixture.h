#pragma once
// A program folder in a temporary directory (clock fixed at 7 April 2004 13:45:10), the
// registry stand-in inside it, and helpers to write input files and read month-file keys.
#include "imports/FileImport.h"
#include "store/DiaryFixture.h"
#include "store/MonthFile.h"
#include "store/Settings.h"

// A stored row from its first cells ("" for an empty cell), each followed by "#".
inline QString row(std::initializer_list<const char *> cells)
{
    DayRow r;
    int i = 0;
    for (const char *c : cells)
        r[i++] = QString::fromUtf8(c);
    return JoinRow(r);
}

class ImportFixture : public DiaryFixture
{
  protected:
    void SetUp() override
    {
        DiaryFixture::SetUp();
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(tmp.path() + QStringLiteral("/config")));
        ResetSettingsStore();
        Settings().bolusFormula = QStringLiteral("*");
    }
    void TearDown() override
    {
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
        DiaryFixture::TearDown();
    }
    // A file in the temporary folder with the given bytes.
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = tmp.path() + QStringLiteral("/in/") + name;
        writeBytes(path, bytes);
        return path;
    }
    QString monthValue(const QDate &d, const QString &key) const
    {
        const MonthFileLocation loc = MonthFileOf(d);
        return MonthFileReader(loc.path, loc.section).value(key);
    }
    QString monthPath(int year, int month) const { return MonthFileOf(QDate(year, month, 1)).path; }
    // Imports answering every question with OK; the insulin choice from `choice` when given.
    ImportOutcome importText(const QString &path, const InsulinChoice *choice = nullptr)
    {
        ImportCallbacks cb;
        cb.confirm = [this](qint64 n) {
            asked = n;
            return true;
        };
        cb.chooseInsulin = [this, choice](const QVector<InsulinType> &types, InsulinChoice &c, bool) {
            offeredTypes = types;
            if (!choice)
                return false;
            c = *choice;
            return true;
        };
        return ImportTextFile(path, Paths::DataDirectory(), cb);
    }
    qint64 asked = -1;
    QVector<InsulinType> offeredTypes;

  private:
    QByteArray m_oldConfig;
};
