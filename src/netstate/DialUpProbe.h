#pragma once
// The dial-up state through the probe program GlykodoW: the main program writes "200" into
// [UpdateCheck] AsyncRAS, starts the probe and waits, with the window responsive, until the probe
// wrote its answer or "AsyncTimeout" seconds passed; a probe that does not answer is ended.
#include <QString>

namespace NetState
{
struct ProbeOptions {
    QString programFolder; // holds Glykodo.ini; the probe gets it with --home
    QString probeProgram;  // a given probe program; empty: looked for (LocateProbeProgram)
    bool traced = false;   // the traced twin: steps go to Glykodo.log in the program folder
};

struct ProbeOutcome {
    int dialUp = 0;
    bool viaProbe = false; // the probe program was asked (else the direct probe)
    bool started = false;  // the probe program could be started
    bool answered = false; // it wrote an answer in time
    qint64 waitedMs = 0;
};

// GetDialUpState: with `useProbe` and "Async" on, asks through the probe program; otherwise
// directly.
ProbeOutcome GetDialUpState(bool useProbe, const ProbeOptions &options);

// "<folder>Bin/GlykodoW", then "<folder>GlykodoW", then GlykodoW beside the running program;
// empty when there is none.
QString LocateProbeProgram(const QString &programFolder);
// "AsyncTimeout" in seconds: 1..60, anything else 5.
int AsyncTimeoutSeconds(const QString &text);
// The dial-up state of an answered cell: 0..255 as it is, anything else 0.
int AnswerOfCell(const QString &cell);
} // namespace NetState
