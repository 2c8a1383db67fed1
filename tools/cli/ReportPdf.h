#pragma once
// report --pdf, for the report command's dispatcher.
#include "Cli.h"

// ctx.args as given to "report" (with --pdf). Exit codes as every command.
int RunReportPdf(CliContext &ctx);
