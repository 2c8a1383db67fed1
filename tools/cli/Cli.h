#pragma once
// Command registry of glykodo-cli. Each command file registers itself with a static CliCommand.
#include <QString>
#include <QStringList>
#include <functional>

struct CliContext {
    QStringList args; // arguments after the command name, global options removed
    QString patient;  // --patient NAME (empty: the selected / single patient)
    QString out;      // text to print on success
    QString error;    // one-line message on bad use or failure
    QString note;     // message for standard error on success (e.g. "nothing to list")
};

// Returns the exit code: 0 success, 2 bad use (ctx.error set), 1 other failure.
using CliHandler = std::function<int(CliContext &)>;

struct CliCommand {
    CliCommand(const char *name, const char *usage, CliHandler handler);
};

// Runs one command line (the arguments after the program name): global options --home,
// --patient and --now, then the command. Returns the exit code; `out` is what goes to standard
// output, `err` the message for standard error.
int RunCli(const QStringList &args, QString &out, QString &err);

// Helpers for commands.
bool CliTakeFlag(QStringList &args, const QString &flag);                     // removes "--flag"
bool CliTakeOption(QStringList &args, const QString &option, QString &value); // removes "--opt VALUE"
// Selects the data directory of ctx.patient (or the settings' choice). False with ctx.error on failure.
bool CliSelectPatient(CliContext &ctx);
